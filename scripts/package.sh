#!/usr/bin/env bash
# Builds the Debian package (build/veskor_VERSION_ARCH.deb), checks the menu entry, the
# AppStream file and the package, then unpacks it into a temporary root and runs the
# unpacked program headless on a read-only program folder: the journal must land in the
# user's data folder and nothing may be written beside the program. Not part of CI.
# Needs desktop-file-utils, appstream and lintian.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VESKOR_BUILD_DIR:-$root/build}"
desktop="$root/data/desktop"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target veskor veskor_docs -j"$(nproc)"
version="$(sed -n 's/^project(veskor VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
deb="$build/veskor_${version}_$(dpkg --print-architecture).deb"
rm -f "$deb"
(cd "$build" && cpack -G DEB >/dev/null)
echo "package: $deb"

desktop-file-validate "$desktop/ru.ormelin.veskor.desktop"
appstreamcli validate --no-net "$desktop/ru.ormelin.veskor.metainfo.xml"
lintian --fail-on error "$deb"

tmp="$(mktemp -d)"
trap 'chmod -R u+w "$tmp"; rm -rf "$tmp"' EXIT
dpkg -x "$deb" "$tmp/root"
chmod -R a-w "$tmp/root"
(cd "$tmp/root" && find . | sort) >"$tmp/before"
mkdir -p "$tmp/home"
veskor="$tmp/root/usr/bin/veskor"
(
    export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" QT_QPA_PLATFORM=offscreen
    unset XDG_DATA_HOME
    "$veskor" --create-demo 20
    "$veskor" --list >"$tmp/list.txt"
    "$veskor" --report "$tmp/report.pdf"
)
data="$tmp/home/.local/share/veskor"
for f in vsk-msk.db template-msk.db; do
    [[ -f "$data/$f" ]] || { echo "missing $data/$f" >&2; exit 1; }
done
[[ "$(grep -c . "$tmp/list.txt")" -gt 20 ]] || { echo "the list is short" >&2; exit 1; }
[[ -s "$tmp/report.pdf" ]] || { echo "no report" >&2; exit 1; }
(cd "$tmp/root" && find . | sort) >"$tmp/after"
diff -u "$tmp/before" "$tmp/after" || { echo "written beside the program" >&2; exit 1; }
echo "the unpacked program keeps its journal in the user's data folder"
