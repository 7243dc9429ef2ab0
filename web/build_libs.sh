#!/usr/bin/env bash
# Builds the libraries the browser target links (SDL2, SDL2_image, freetype, SDL2_ttf,
# SDL2_mixer, Box2D) from Debian's own source packages with Debian's emscripten, and prints the
# folder they were installed into.
#
# The result is kept outside the clone, under ${XDG_CACHE_HOME:-$HOME/.cache}/bramblekin-web,
# in a folder named after the source package versions, the emscripten version and this script,
# so another clone on the same machine reuses it and a changed recipe builds afresh.
#   web/build_libs.sh            build when missing, print the prefix
#   web/build_libs.sh --check    print the prefix and exit 0 when it is built, else exit 1
#   BK_WEB_LIBS_ROOT=DIR         keep the cache elsewhere; BK_WEB_JOBS=N jobs (default nproc)
# Sources come through apt-get source with a private list of deb-src entries made from the
# system's own deb entries; no file outside the cache folder is changed.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="${BK_WEB_LIBS_ROOT:-${XDG_CACHE_HOME:-$HOME/.cache}/bramblekin-web}"
jobs="${BK_WEB_JOBS:-$(nproc)}"
packages=(libsdl2 libsdl2-image freetype libsdl2-ttf libsdl2-mixer box2d)
# emcc's JavaScript optimiser needs Debian's node modules (acorn) when it links, try-compiles
# included.
export NODE_PATH=/usr/share/nodejs

apt_dir="$root/apt"
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=-"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
  -o "Debug::NoLocking=1" -o "APT::Sandbox::User=root")

# deb-src twins of the archives the machine installs from.
write_source_list() {
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  {
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [ -f "$f" ] && sed -n 's/^deb \(.*\)$/deb-src \1/p' "$f"
    done
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] || continue
      # One-line entries from deb822 stanzas whose Types include deb.
      python3 - "$f" <<'PY'
import sys
for stanza in open(sys.argv[1]).read().split("\n\n"):
    fields = {}
    for line in stanza.splitlines():
        if line.startswith("#") or ":" not in line:
            continue
        key, value = line.split(":", 1)
        fields[key.strip()] = value.strip()
    if "deb" not in fields.get("Types", "").split():
        continue
    opts = f" [signed-by={fields['Signed-By']}]" if "Signed-By" in fields else ""
    for uri in fields.get("URIs", "").split():
        for suite in fields.get("Suites", "").split():
            print(f"deb-src{opts} {uri} {suite} {fields.get('Components', '')}")
PY
    done
  } | sort -u >"$apt_dir/sources.list"
}

source_versions() {
  local p
  for p in "${packages[@]}"; do
    apt-cache "${apt_opts[@]}" showsrc "$p" 2>/dev/null |
      awk -v p="$p" '$1=="Package:"{ok=($2==p)} ok&&$1=="Version:"{print p"="$2; exit}'
  done
}

emcc_version="$(emcc -dumpversion 2>/dev/null || true)"
[ -n "$emcc_version" ] || { echo "web: emcc not found (apt-get install emscripten)" >&2; exit 1; }

write_source_list
if [ ! -s "$apt_dir/stamp" ] || [ "$(cat "$apt_dir/stamp")" != "$(sha256sum <"$apt_dir/sources.list")" ]; then
  if [ "${1:-}" = --check ]; then exit 1; fi
  apt-get "${apt_opts[@]}" update -qq >&2
  sha256sum <"$apt_dir/sources.list" >"$apt_dir/stamp"
fi
versions="$(source_versions)"
[ "$(echo "$versions" | grep -c =)" -eq ${#packages[@]} ] ||
  { echo "web: cannot find every source package: $versions" >&2; exit 1; }
key="$( (echo "$versions"; echo "emcc=$emcc_version"; cat "$0") | sha256sum | cut -c1-16)"
prefix="$root/libs-$key"
if [ -f "$prefix/.done" ]; then
  echo "$prefix"
  exit 0
fi
[ "${1:-}" = --check ] && exit 1

work="$root/work-$key.$$"
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix"
start=$(date +%s)
echo "web: building the browser libraries into $prefix ($jobs jobs)" >&2
echo "$versions" | sed 's/^/web:   /' >&2

# The downloaded sources are kept (they are named by version); each build unpacks afresh.
mkdir -p "$root/sources"
cd "$root/sources"
for p in "${packages[@]}"; do
  v="$(echo "$versions" | sed -n "s/^$p=//p")"
  apt-get "${apt_opts[@]}" source --download-only -qq "$p=$v" >/dev/null 2>&1 ||
    apt-get "${apt_opts[@]}" source --download-only "$p=$v" >&2
  dsc="$(ls "${p}_${v#*:}.dsc")"
  dpkg-source -x "$dsc" "$work/$p" >/dev/null 2>&1 ||
    { echo "web: cannot unpack $dsc" >&2; exit 1; }
done
cd "$work"

# Every library static, no threads (the page runs without SharedArrayBuffer), optimised for
# size like the game. USE_SDL=0 keeps emscripten's own SDL 1 headers off the include path,
# where they would stand in for these SDL2 headers.
common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF
  "-DCMAKE_INSTALL_PREFIX=$prefix" "-DCMAKE_PREFIX_PATH=$prefix" "-DCMAKE_FIND_ROOT_PATH=$prefix"
  "-DCMAKE_C_FLAGS=-Os -sUSE_SDL=0" "-DCMAKE_CXX_FLAGS=-Os -sUSE_SDL=0")
build() {  # build PACKAGE CMAKE_ARGS...  (a failure leaves the work folder and its logs)
  local src="$work/$1"
  shift
  emcmake cmake -S "$src" -B "$src/_build" "${common[@]}" "$@" >"$src.log" 2>&1 ||
    { tail -40 "$src.log" >&2; exit 1; }
  cmake --build "$src/_build" -j "$jobs" >>"$src.log" 2>&1 || { tail -40 "$src.log" >&2; exit 1; }
  cmake --install "$src/_build" >>"$src.log" 2>&1 || { tail -40 "$src.log" >&2; exit 1; }
}

build libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF
build freetype -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
build libsdl2-ttf -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
build libsdl2-image -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_BACKEND_STB=ON \
  -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF \
  -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF
build libsdl2-mixer -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
  -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
  -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_WAVPACK=OFF
build box2d -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF

# nlohmann-json is headers only: the system's copy, under the prefix so nothing else of
# /usr/include comes along.
mkdir -p "$prefix/include"
cp -r /usr/include/nlohmann "$prefix/include/"

echo "$versions" >"$prefix/versions.txt"
echo "emcc=$emcc_version" >>"$prefix/versions.txt"
touch "$prefix/.done"
rm -rf "$work"
echo "web: libraries built in $(( $(date +%s) - start )) s" >&2
echo "$prefix"
