#!/usr/bin/env bash
# Installs the Debian packages a step needs; skips what is already there. Sourced by ./play,
# ./test and the tools, each of which installs only the lists its steps use, so that each works
# on a fresh Debian 12 machine.

# The game: compiler, libraries, the font it draws with and the icon renderer of the install.
BK_BUILD_PACKAGES=(
  cmake ninja-build g++ pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libpng-dev libjpeg-dev
  libbox2d-dev nlohmann-json3-dev libcurl4-openssl-dev
  fonts-nanum librsvg2-bin
)
# The presets' configure (build/release is shared by ./play and ./test): GoogleTest and Google
# Benchmark.
BK_PRESET_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev)
# The tests: python3 and openssl run the local HTTPS server of the web tests; appstream,
# desktop-file-utils and groff-base check the install's metadata and man page.
BK_TEST_PACKAGES=(python3 openssl appstream desktop-file-utils groff-base)
# The fuzz step: clang 14 and its libFuzzer runtime (about 240 MB).
BK_FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev)
# The benchmarks' window figures: a virtual X server.
BK_BENCH_PACKAGES=(python3 xvfb xauth)
# tools/make_sounds.sh: sox and its OGG Vorbis format.
BK_SOUND_PACKAGES=(sox libsox-fmt-all)

# Another apt (an unattended upgrade, a second session) may hold a lock for a while: wait for
# it, up to BK_APT_LOCK_WAIT seconds, rather than fail. DPkg::Lock::Timeout covers dpkg's lock;
# "apt-get update" ignores it for the package lists' lock, so that one is retried.
BK_APT_LOCK_WAIT=${BK_APT_LOCK_WAIT:-600}

bk_apt_update() {
  local waited=0 log
  while ! log=$("$@" update -qq 2>&1); do
    if [[ $log != *"Could not get lock"* ]] || [ "$waited" -ge "$BK_APT_LOCK_WAIT" ]; then
      echo "$log" >&2
      return 1
    fi
    [ "$waited" -eq 0 ] && echo "deps: another apt is updating the package lists; waiting"
    sleep 5
    waited=$((waited + 5))
  done
}

# The browser target (./play --web, ./test --web): emscripten, dpkg-dev to unpack Debian's
# sources of its libraries, fonttools to cut the font down for the page, rsvg-convert for the
# page's icons.
BK_WEB_PACKAGES=(emscripten dpkg-dev python3-fonttools fonts-nanum librsvg2-bin)
# Its tests: Debian's Chromium and Firefox ESR, driven from node; npm (which brings
# puppeteer-core) is installed only when no npm is there (a node from elsewhere brings its own).
BK_WEB_TEST_PACKAGES=(chromium firefox-esr)
command -v npm >/dev/null 2>&1 || BK_WEB_TEST_PACKAGES+=(npm)

bk_install_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "deps: installing ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  local apt=("${sudo[@]}" apt-get -o "DPkg::Lock::Timeout=$BK_APT_LOCK_WAIT")
  bk_apt_update "${apt[@]}" || return 1
  DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y -qq --no-install-recommends \
    "${missing[@]}" || return 1
}
