# Shared by the packaging tests (sourced): checks on the desktop files and on an installed tree.
app_id=io.github.sorvane.Sorvane

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

need() {
    for tool in "$@"; do
        command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps.sh test installs it)"
    done
}

# The width and height of a PNG file, from its header.
png_size() {
    [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || { echo "not-a-png"; return; }
    od -An -tu4 --endian=big -j16 -N8 "$1" | awk '{ print $1 "x" $2 }'
}

# A value of a desktop entry's main group: desktop_value FILE KEY
desktop_value() {
    awk -F= -v key="$2" '/^\[/ { main = ($0 == "[Desktop Entry]") } main && $1 == key { sub(/^[^=]*=/, ""); print; exit }' "$1"
}

# desktop-file-validate with nothing at all to say (it leaves errors and warnings in its output only).
validate_desktop_file() {
    local report
    report=$(desktop-file-validate "$1" 2>&1) || fail "desktop-file-validate failed on $1: $report"
    [ -z "$report" ] || fail "desktop-file-validate has remarks on $1: $report"
}

# Checks a tree installed under ROOT/usr: exactly the files listed in EXPECTED, in the hicolor sizes their
# folders name, a runnable executable that finds its libraries without a search path of its own, and a
# desktop entry and metainfo that validate against each other.
check_installed_tree() {
    local root=$1 expected=$2
    local actual
    actual=$(cd "$root" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort)
    diff <(LC_ALL=C sort "$expected") <(echo "$actual") >&2 ||
        fail "the installed files differ from $expected (< missing, > unexpected)"

    local exe=$root/usr/bin/sorvane
    [ -x "$exe" ] || fail "usr/bin/sorvane is not executable"
    [ "$(head -c 4 "$exe" | od -An -tx1 | tr -d ' ')" = 7f454c46 ] || fail "usr/bin/sorvane is not an ELF file"
    ! readelf -d "$exe" | grep -E '\((RPATH|RUNPATH)\)' >&2 ||
        fail "usr/bin/sorvane carries a library search path of its own"
    local unresolved
    unresolved=$(ldd "$exe" | grep 'not found' || true)
    [ -z "$unresolved" ] || fail "usr/bin/sorvane needs libraries that are not found: $unresolved"

    local icon size folder want
    for icon in "$root"/usr/share/icons/hicolor/*/apps/$app_id.png; do
        folder=${icon#"$root"/usr/share/icons/hicolor/}
        folder=${folder%%/*}
        size=${folder%@2}
        want=$size
        if [ "$folder" != "$size" ]; then # NxN@2: twice as many pixels each way
            want=$((2 * ${size%x*}))x$((2 * ${size#*x}))
        fi
        [ "$(png_size "$icon")" = "$want" ] || fail "hicolor/$folder holds a $(png_size "$icon") icon, not $want"
    done
    grep -q '<svg' "$root/usr/share/icons/hicolor/scalable/apps/$app_id.svg" || fail "the scalable icon is no SVG"

    local desktop=$root/usr/share/applications/$app_id.desktop
    validate_desktop_file "$desktop"
    [ "$(desktop_value "$desktop" Exec | cut -d' ' -f1)" = sorvane ] || fail "the desktop entry does not start sorvane"
    [ "$(desktop_value "$desktop" Icon)" = $app_id ] || fail "the desktop entry names another icon than $app_id"
    # The whole tree: the metainfo, and the desktop entry it names as launchable.
    appstreamcli validate-tree --no-net --strict "$root" >&2 || fail "appstreamcli validate-tree failed on the tree"
}
