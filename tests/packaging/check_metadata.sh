#!/usr/bin/env bash
# The desktop entry and the AppStream metainfo as committed: both validate, they agree with each other and
# with the program (its executable, its icon, its version), and the screenshot they show is in the source.
# Usage: check_metadata.sh SOURCE_DIR VERSION
set -euo pipefail
source "$(dirname "$0")/common.sh"
src=$1 version=$2
need desktop-file-validate appstreamcli xmllint

desktop=$src/packaging/$app_id.desktop
metainfo=$src/packaging/$app_id.metainfo.xml
validate_desktop_file "$desktop"
appstreamcli validate --no-net --strict "$metainfo" >&2 || fail "appstreamcli validate failed on $metainfo"

value() { xmllint --xpath "string($1)" "$metainfo"; }
[ "$(desktop_value "$desktop" Type)" = Application ] || fail "the desktop entry is no application"
[ "$(desktop_value "$desktop" Name)" = Sorvane ] || fail "the desktop entry is not named Sorvane"
[ "$(desktop_value "$desktop" Exec)" = sorvane ] || fail "the desktop entry does not start sorvane"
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
echo "desktop entry and metainfo of $app_id $version: valid"
