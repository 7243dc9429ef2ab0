#!/usr/bin/env bash
# Builds the browser target into build/web: the libraries first (cached, see build_libs.sh),
# then the game for node (build/web/game/bramblekin.js, which the tests run) and the page
# (build/web/web/site/). Prints nothing else on success beyond what the builds say.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh
bk_install_packages "${BK_BUILD_PACKAGES[@]}" "${BK_WEB_PACKAGES[@]}"
BK_WEB_LIBS="$(web/build_libs.sh)"
export BK_WEB_LIBS NODE_PATH=/usr/share/nodejs
cmake --preset web -DBK_WEB_LIBS="$BK_WEB_LIBS" >/dev/null
cmake --build --preset web -j "${BK_WEB_JOBS:-$(nproc)}"
