#!/usr/bin/env bash
# The desktop entry and the AppStream metainfo: both validate, they agree with each other and with the
# program (its executable, its icon, its version, the picture types it opens), and the screenshot they show
# is in the source. The license, the manual page and the one project address the build configures into the
# About link, the metainfo, the package and the copyright file.
# Usage: check_metadata.sh SOURCE_DIR BUILD_DIR VERSION READER_TYPES
set -euo pipefail
source "$(dirname "$0")/common.sh"
src=$1 build=$2 version=$3 reader_types=$4
need desktop-file-validate appstreamcli xmllint groff

desktop=$src/packaging/$app_id.desktop
metainfo=$build/packaging/$app_id.metainfo.xml # configured from $app_id.metainfo.xml.in
[ -f "$metainfo" ] || fail "$metainfo is missing: the build configures it"
validate_desktop_file "$desktop"
appstreamcli validate --no-net --strict "$metainfo" >&2 || fail "appstreamcli validate failed on $metainfo"

value() { xmllint --xpath "string($1)" "$metainfo"; }
[ "$(desktop_value "$desktop" Type)" = Application ] || fail "the desktop entry is no application"
[ "$(desktop_value "$desktop" Name)" = Sorvane ] || fail "the desktop entry is not named Sorvane"
check_desktop_opens_pictures "$desktop" "$reader_types"
[ "$(desktop_value "$desktop" Icon)" = "$app_id" ] || fail "the desktop entry names another icon than $app_id"
[ "$(value /component/@type)" = desktop-application ] || fail "the metainfo is not a desktop application's"
[ "$(value /component/id)" = "$app_id" ] || fail "the metainfo's id is not $app_id"
[ "$(value /component/name)" = Sorvane ] || fail "the metainfo's name is not Sorvane"
[ -n "$(value /component/summary)" ] || fail "the metainfo has no summary"
[ -n "$(value /component/description)" ] || fail "the metainfo has no description"
[ "$(value "/component/launchable[@type='desktop-id']")" = "$app_id.desktop" ] ||
    fail "the metainfo's launchable is not $app_id.desktop"
[ "$(value /component/icon)" = "$app_id" ] || fail "the metainfo names another icon than $app_id"
[ "$(value "/component/provides/binary")" = sorvane ] || fail "the metainfo does not provide the binary sorvane"

# The newest release (listed first) is the version the build makes.
released=$(value "/component/releases/release[1]/@version")
[ "$released" = "$version" ] || fail "the newest release in the metainfo is $released, the program is $version"

# The default screenshot is docs/screenshot.png of this source tree, at the size the metainfo gives.
url=$(value "/component/screenshots/screenshot[@type='default']/image[@type='source']")
case $url in
    https://*/docs/screenshot.png) ;;
    *) fail "the default screenshot is not docs/screenshot.png: $url" ;;
esac
shot=$src/docs/screenshot.png
[ -f "$shot" ] || fail "docs/screenshot.png is missing"
shot_w=$(value "/component/screenshots/screenshot[@type='default']/image/@width")
shot_h=$(value "/component/screenshots/screenshot[@type='default']/image/@height")
[ "$(png_size "$shot")" = "${shot_w}x${shot_h}" ] ||
    fail "docs/screenshot.png is $(png_size "$shot"), the metainfo says ${shot_w}x${shot_h}"
# The license: MIT, in LICENSE and in the metainfo.
[ "$(value /component/project_license)" = MIT ] || fail "the metainfo's project_license is not MIT"
head -n 1 "$src/LICENSE" | grep -qx 'MIT License' || fail "LICENSE is not the MIT license"
grep -qx 'Copyright (c) 2026 The Sorvane developers' "$src/LICENSE" || fail "LICENSE has another copyright line"
check_copyright_file "$build/packaging/copyright"

# One project address, SORVANE_PROJECT_URL, wherever the project is named.
url=$(sed -n 's/^SORVANE_PROJECT_URL:STRING=//p' "$build/CMakeCache.txt")
[ -n "$url" ] || fail "the build has no SORVANE_PROJECT_URL"
[ "$(value "/component/url[@type='homepage']")" = "$url" ] || fail "the metainfo's homepage is not $url"
about=$(sed -n 's/^inline constexpr QStringView AuthorUrl = u"\(.*\)";$/\1/p' "$build/src/about/include/about/aboutsettings.h")
[ "$about" = "$url" ] || fail "the About link is '$about', not $url"
grep -qxF "set(CPACK_PACKAGE_HOMEPAGE_URL \"$url\")" "$build/CPackConfig.cmake" || fail "the package's homepage is not $url"
[ "$(sed -n 's/^Source: //p' "$build/packaging/copyright")" = "$url" ] || fail "the copyright file's Source is not $url"

# The manual page: groff has nothing to say about it, and it is this version's.
page=$build/packaging/sorvane.1
report=$(groff -man -ww -z "$page" 2>&1) || fail "groff cannot read $page: $report"
[ -z "$report" ] || fail "groff has remarks on $page: $report"
grep -q "^\.TH SORVANE 1 [0-9-]* \"Sorvane $version\"" "$page" || fail "the manual page is not of Sorvane $version"
grep -qF ".UR $url" "$page" || fail "the manual page does not name $url"
echo "desktop entry, metainfo, license and manual page of $app_id $version: valid; project address $url"
