#!/usr/bin/env bash
# The web page's tests: the module against the command line in node, the
# page's own helpers in node, then the page in headless Chromium.
# puppeteer-core (no browser of its own; it drives the system's chromium)
# is installed from tests/web's lock file into BUILD_WASM/web-test the
# first time, and again when the lock changes.
#
#   tests/web/run.sh BUILD BUILD_WASM
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "$1")
wasm=$(realpath "$2")

node "$here/module.test.mjs" "$build" "$wasm"
node "$here/tools.test.mjs" "$build"

deps="$wasm/web-test"
if [ ! -d "$deps/node_modules/puppeteer-core" ] || ! cmp -s "$here/package-lock.json" "$deps/package-lock.json"; then
  rm -rf "$deps" && mkdir -p "$deps"
  cp "$here/package.json" "$here/package-lock.json" "$deps/"
  (cd "$deps" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
fi
timeout 300 node "$here/page.test.mjs" "$build" "$wasm" "$deps/node_modules"
