#!/usr/bin/env bash
# CPack makes the Debian package: its control fields, a Depends line that covers every library the
# executable links and the plugins and font it needs at run time, files owned by root with the usual modes,
# and the same tree as cmake --install.
# Usage: check_deb.sh BUILD_DIR CONFIG EXPECTED_FILES VERSION READER_TYPES
set -euo pipefail
source "$(dirname "$0")/common.sh"
build=$1 config=$2 expected=$3 version=$4 reader_types=$5
need cpack dpkg-deb dpkg-query desktop-file-validate appstreamcli readelf man gzip zcat strings xmllint

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" ${config:+-C "$config"} -B "$tmp/out" >"$tmp/cpack.log" 2>&1 ||
    { cat "$tmp/cpack.log"; fail "cpack failed"; }
arch=$(dpkg --print-architecture)
deb=$tmp/out/sorvane_${version}_$arch.deb
[ -f "$deb" ] || { ls -l "$tmp/out"; fail "cpack made no sorvane_${version}_$arch.deb"; }
dpkg-deb --info "$deb"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = sorvane ] || fail "the package is called $(field Package)"
[ "$(field Version)" = "$version" ] || fail "the package has version $(field Version), not $version"
[ "$(field Architecture)" = "$arch" ] || fail "the package is for $(field Architecture), not $arch"
[ "$(field Section)" = graphics ] || fail "the package is in section $(field Section)"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "the maintainer is no 'name <address>'"
[ -n "$(field Description | head -n 1)" ] || fail "the package has no summary"

# Depends: "name (>= version), name, ..." (no alternatives are used).
depends=$(field Depends)
[ -n "$depends" ] || fail "the package depends on nothing"
declare -A required=()
while read -r entry; do
    [ -n "$entry" ] || continue
    [[ "$entry" =~ ^([a-z0-9][a-z0-9.+-]+)(\ \(([<>=]+)\ ([^\)]+)\))?$ ]] || fail "unreadable dependency: '$entry'"
    name=${BASH_REMATCH[1]} relation=${BASH_REMATCH[3]} wanted=${BASH_REMATCH[4]}
    required[$name]=1
    # Every dependency names a real package, and the one installed here (the program runs here) fits it.
    installed=$(dpkg-query -W -f='${Status} ${Version}' "$name" 2>/dev/null || true)
    [[ "$installed" == "install ok installed "* ]] || fail "dependency $name is no package installed here"
    if [ -n "$relation" ]; then
        dpkg --compare-versions "${installed##* }" "$relation" "$wanted" ||
            fail "dependency $name ($relation $wanted) is not met by the installed ${installed##* }"
    fi
done < <(echo "$depends" | tr ',' '\n' | sed 's/^ *//; s/ *$//')

for name in libqt6widgets6 libqt6gui6 libqt6core6 qt6-qpa-plugins qt6-image-formats-plugins fonts-ipafont-gothic \
            qt6-translations-l10n; do
    [ -n "${required[$name]:-}" ] || fail "the package does not depend on $name: $depends"
done

dpkg-deb -x "$deb" "$tmp/root"
check_installed_tree "$tmp/root" "$expected" "$reader_types"
# The package's Homepage is the address the metainfo and the About link give.
homepage=$(xmllint --xpath "string(/component/url[@type='homepage'])" "$tmp/root/usr/share/metainfo/$app_id.metainfo.xml")
[ "$(field Homepage)" = "$homepage" ] || fail "the package's Homepage is '$(field Homepage)', not $homepage"

# Every library the packaged executable links comes from a package it depends on.
exe=$tmp/root/usr/bin/sorvane
while read -r library; do
    path=$(ldd "$exe" | awk -v lib="$library" '$1 == lib { print $3 }')
    [ -n "$path" ] || fail "$library is not found"
    owner=
    for candidate in "$path" "$(readlink -f "$path")" "${path#/usr}" "/usr$path"; do
        owner=$(dpkg-query -S "$candidate" 2>/dev/null | head -n 1 | cut -d: -f1) && [ -n "$owner" ] && break
    done
    [ -n "$owner" ] || fail "no package holds $path"
    [ -n "${required[$owner]:-}" ] || fail "the executable links $library from $owner, which the package does not depend on"
done < <(readelf -d "$exe" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
readelf -S "$exe" | grep -q '\.symtab' && fail "the packaged executable is not stripped"

# Ownership and modes: everything root's; directories and the executable 755, the rest 644.
while read -r mode owner _ _ _ path; do
    [ "$owner" = root/root ] || fail "$path is owned by $owner"
    case $mode:$path in
        d*:*) want=drwxr-xr-x ;;
        *:./usr/bin/sorvane) want=-rwxr-xr-x ;;
        *) want=-rw-r--r-- ;;
    esac
    [ "$mode" = "$want" ] || fail "$path has mode $mode, not $want"
done < <(dpkg-deb -c "$deb")
echo "$(basename "$deb"): Depends: $depends"
