#!/usr/bin/env bash
# Runs the end-to-end tests of the default build against the Windows build
# (the `windows` preset) under wine, through ctest's `wine` preset, then
# shows that the Windows build writes exactly what the Linux build writes
# (tests/samebytes.sh). The wine prefix is build-windows/wineprefix; it is
# set up first, and one wine server serves every run, so that no run races
# a server that is starting or stopping. The tests that need the host's
# links, permission bits, limits or devices skip themselves there.
#
#   tests/wine.sh [MORE CTEST ARGUMENTS]
set -euo pipefail
cd "$(dirname "$0")/.."
export WINEPREFIX="$PWD/build-windows/wineprefix" WINEDEBUG=-all
# Wine starts the tool more slowly: the tests' bound on a run is stretched.
export TRAKSORT_TEST_TIMEOUT_SCALE=${TRAKSORT_TEST_TIMEOUT_SCALE:-5}
# The wine server is killed however the run ends.
trap 'wineserver --kill 2>/dev/null || true' EXIT
wineboot --init
wineserver --wait
wineserver --persistent
wine build-windows/traksort.exe --version
ctest --preset wine "$@"
tests/samebytes.sh build/traksort build-windows/traksort.exe wine build/bench/gensnippet
