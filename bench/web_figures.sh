#!/usr/bin/env bash
# The browser build's figures as ratios (web/driver/figures.mjs says how each is measured):
# download size against 3 MB gzip, first drawn pixel against a one-canvas page, idle title CPU
# against a page that only runs requestAnimationFrame (silent as loaded, and with its sound
# playing). Builds the page first.
set -euo pipefail
cd "$(dirname "$0")/.."
web/build.sh >/dev/null
web/driver/install.sh
exec node build/web/driver/figures.mjs --site build/web/web/site "$@"
