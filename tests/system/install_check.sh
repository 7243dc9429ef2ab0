#!/bin/sh
# Installs the build into a staging folder, moves it away from the build tree and runs it from
# there: it must find its assets, and carry its icons, man page, licence and valid metadata.
# Usage: install_check.sh BUILD_DIR WORK_DIR SOURCE_DIR SANITIZED BINDIR DATADIR DATAROOTDIR MANDIR
# The four folders are the build's install settings (CMAKE_INSTALL_BINDIR, the game's data folder,
# CMAKE_INSTALL_DATAROOTDIR, CMAKE_INSTALL_MANDIR), relative to the prefix.
set -eu
build=$1
work=$2
source=$3
sanitized=$4
fail() {
  echo "install: $*"
  exit 1
}
for dir in "$5" "$6" "$7" "$8"; do
  case $dir in /*) fail "install folders must be relative to the prefix to be checked: $dir" ;; esac
done
rm -rf "$work"
mkdir -p "$work"

DESTDIR="$work/stage" cmake --install "$build" --prefix /usr >"$work/install.log"
# Somewhere else entirely: nothing can lean on the stage's or the build's folders.
mv "$work/stage/usr" "$work/moved"
root=$work/moved
bin=$root/$5/bramblekin
data=$root/$6/assets
share=$root/$7
man=$root/$8/man6/bramblekin.6

[ -x "$bin" ] || fail "no binary in $5/"
# Debug information names the sources wherever they were built, as it should; the program's own
# data must not.
code=$bin
if command -v objcopy >/dev/null; then
  code=$work/code-only
  objcopy --strip-debug "$bin" "$code"
fi
# A sanitizer build keeps source paths for its reports; such a build is never shipped.
if [ "$sanitized" != 1 ]; then
  for path in "$source" "$build"; do
    if grep -a -q -F "$path" "$code"; then fail "the binary names $path"; fi
  done
fi

[ -f "$data/Scenes/SceneGame.json" ] || fail "no shipped scenes"
[ ! -e "$data/Scenes/SceneSandbox.json" ] || fail "the development sandbox is installed"
[ ! -e "$data/Resources/Prefabs/Dev" ] || fail "development templates are installed"

icons=$share/icons/hicolor
[ -f "$icons/scalable/apps/bramblekin.svg" ] || fail "no scalable icon"
for size in 16 32 48 64 128 256 512; do
  png=$icons/${size}x${size}/apps/bramblekin.png
  [ -f "$png" ] || fail "no ${size}px icon"
  # PNG header: the width is the big-endian word at byte 16.
  width=$(od -An -tu1 -j16 -N4 "$png" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }')
  [ "$width" -eq "$size" ] || fail "the ${size}px icon is $width px wide"
done

[ -f "$man" ] || fail "no man page"
grep -q 'data\\-dir' "$man" || fail "the man page lacks the options of --help"
# The written parts around --help, and a date in the title line.
for section in DESCRIPTION '"EXIT STATUS"' '"FILES"' '"ENVIRONMENT"' BUGS '"SEE ALSO"'; do
  grep -q -x ".SH $section" "$man" || fail "the man page has no $section section"
done
grep -q '^\.TH [^ ]* 6 "[0-9]' "$man" || fail "the man page has no date"
if command -v groff >/dev/null; then
  warnings=$(groff -man -ww -z "$man" 2>&1)
  [ -z "$warnings" ] || fail "man page: $warnings"
fi
for licence in LICENSE LICENSES/CC-BY-4.0.txt LICENSES/CC0-1.0.txt; do
  [ -f "$share/doc/bramblekin/$licence" ] || fail "no $licence"
done

desktop-file-validate "$share/applications/bramblekin.desktop" || fail "desktop file"
appstreamcli validate --no-net --pedantic \
  "$share/metainfo/example.dusktoy.bramblekin.metainfo.xml" || fail "metainfo"

cd "$work"
env -u BRAMBLEKIN_ASSETS "$bin" --headless --scene SceneGame --frames 30 --data-dir "$work/data" \
  --screenshots "$work/shots" >/dev/null || fail "the installed game does not run"
[ -s "$work/shots/last_frame.png" ] || fail "no frame drawn"
rc=0
env -u BRAMBLEKIN_ASSETS "$bin" --headless --scene SceneSandbox --frames 1 \
  --data-dir "$work/data" 2>/dev/null || rc=$?
[ "$rc" -eq 2 ] || fail "the sandbox scene still starts (exit $rc)"
echo "install: ok"
