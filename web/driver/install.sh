#!/usr/bin/env bash
# Puts the page driver and puppeteer-core (from the npm registry, the version package.json
# pins) into build/web/driver, where ctest's web_page test runs it. Skips npm when installed.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
dest="$here/../../build/web/driver"
mkdir -p "$dest"
cp "$here/package.json" "$here"/*.mjs "$dest/"
if [ ! -f "$dest/node_modules/puppeteer-core/package.json" ] ||
  ! grep -q "\"version\": \"$(sed -n 's/.*"puppeteer-core": "\(.*\)".*/\1/p' "$here/package.json")\"" \
    "$dest/node_modules/puppeteer-core/package.json"; then
  (cd "$dest" && npm install --no-audit --no-fund --silent)
fi
