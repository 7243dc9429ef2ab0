#!/usr/bin/env bash
# Installs the Debian packages the build and the game need; skips what is already there.
# Sourced by ./play and ./test so that both work on a fresh Debian 12 machine.

BK_BUILD_PACKAGES=(
  cmake ninja-build g++ pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libpng-dev libjpeg-dev
  libbox2d-dev nlohmann-json3-dev libcurl4-openssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-nanum librsvg2-bin
)
# clang and its runtime build the fuzz targets that ./test runs briefly; python3 and openssl run
# the local HTTPS server of the web tests; appstream, desktop-file-utils and groff-base check the
# install's metadata and man page.
BK_TEST_PACKAGES=(sox libsox-fmt-all xvfb xauth clang-14 libclang-rt-14-dev
  python3 openssl appstream desktop-file-utils groff-base)

# The browser target (./play --web, ./test --web): emscripten, dpkg-dev to unpack Debian's
# sources of its libraries, fonttools to cut the font down for the page.
BK_WEB_PACKAGES=(emscripten dpkg-dev python3-fonttools)
# Its tests: Debian's Chromium, driven from node; npm (which brings puppeteer-core) is
# installed only when no npm is there (a node from elsewhere brings its own).
BK_WEB_TEST_PACKAGES=(chromium)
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
  "${sudo[@]}" apt-get update -qq || return 1
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" || return 1
}
