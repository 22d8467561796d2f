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

# The MIME types a desktop entry opens (its MimeType key), sorted, one a line.
desktop_mime_types() {
    desktop_value "$1" MimeType | tr ';' '\n' | sed '/^$/d' | LC_ALL=C sort -u
}

# Checks that the desktop entry opens files as "Open with" needs (Exec=sorvane %F) and exactly the picture
# types Qt's readers read here, as the program READER_TYPES prints them.
check_desktop_opens_pictures() {
    local desktop=$1 reader_types=$2
    [ "$(desktop_value "$desktop" Exec)" = "sorvane %F" ] ||
        fail "the desktop entry starts '$(desktop_value "$desktop" Exec)', not 'sorvane %F'"
    local readable listed
    readable=$("$reader_types" | LC_ALL=C sort -u) || fail "$reader_types failed"
    [ -n "$readable" ] || fail "$reader_types names no picture type"
    listed=$(desktop_mime_types "$desktop")
    diff <(echo "$readable") <(echo "$listed") >&2 ||
        fail "the desktop entry's MimeType differs from the types Qt reads here (< not listed, > not readable)"
}

# A manual page that man renders without a warning.
check_manual_page() {
    local page=$1 report
    report=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) ||
        fail "man cannot render $page: $report"
    [ -z "$report" ] || fail "man has remarks on $page: $report"
}

# The copyright file in Debian's machine-readable format: its Format line, and a stand-alone paragraph with
# the text of every license that a paragraph names without giving it (one name to a License field).
check_copyright_file() {
    local file=$1
    [ "$(head -n 1 "$file")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
        fail "$file does not start with the Format line of Debian's copyright format"
    awk '
        function flush() {
            if (license != "") {
                if (standalone && text) given[license] = 1
                else if (!text) used[license] = 1
            }
            license = ""; text = 0; standalone = 0; first = 1; inlicense = 0
        }
        BEGIN { first = 1 }
        /^[ \t]*$/ { flush(); next }
        /^[^ \t]/ {
            if (first) standalone = ($1 == "License:")
            first = 0
            inlicense = ($1 == "License:")
            if (inlicense) { license = $0; sub(/^License:[ \t]*/, "", license) }
            next
        }
        inlicense { text = 1 }
        END {
            flush()
            for (l in used) if (!(l in given)) { print "no text for the license " l; bad = 1 }
            exit bad
        }
    ' "$file" >&2 || fail "$file names a license without giving its text"
}

# Checks a tree installed under ROOT/usr: exactly the files listed in EXPECTED, in the hicolor sizes their
# folders name, a runnable executable that finds its libraries without a search path of its own, a
# desktop entry and metainfo that validate against each other, the desktop entry opening every picture type
# READER_TYPES prints, the manual page covering every option of --help, the copyright file, and the About
# link compiled into the executable being the metainfo's homepage.
check_installed_tree() {
    local root=$1 expected=$2 reader_types=$3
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
    check_desktop_opens_pictures "$desktop" "$reader_types"
    # The whole tree: the metainfo, and the desktop entry it names as launchable.
    appstreamcli validate-tree --no-net --strict "$root" >&2 || fail "appstreamcli validate-tree failed on the tree"

    local page=$root/usr/share/man/man1/sorvane.1.gz option help manual
    gzip -t "$page" || fail "the manual page is no gzip file"
    check_manual_page "$page"
    manual=$(zcat "$page")
    help=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$exe" --help) || fail "sorvane --help failed"
    for option in $(echo "$help" | grep -oE -- '--[a-z][a-z-]+' | sort -u); do
        [[ $manual == *"${option//-/\\-}"* ]] || fail "the manual page does not tell of $option"
    done

    check_copyright_file "$root/usr/share/doc/sorvane/copyright"
    local homepage
    homepage=$(xmllint --xpath "string(/component/url[@type='homepage'])" "$root/usr/share/metainfo/$app_id.metainfo.xml")
    [ -n "$homepage" ] || fail "the installed metainfo has no homepage"
    # The About dialog's link is a UTF-16 literal in the executable.
    strings -a -el "$exe" | grep -F "$homepage" >/dev/null || fail "the About link in usr/bin/sorvane is not $homepage"
}
