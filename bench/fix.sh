#!/usr/bin/env bash
# Times --fix against the run without it on 1,000,000 random statements of
# which every tenth is damaged in one of the ways --fix mends (tabs in the
# vector, double quotes, a blank before the comma, a flag expression with
# blanks, a comment after the statement). hyperfine (Debian package
# hyperfine) runs each 20 times after 2 warm-up runs, each after a sync, and
# prints the means, their spread and the ratio.
#
#   bench/fix.sh [BUILD_DIR]     (default: build-release)
#
# Build first with: cmake --preset release && cmake --build --preset release
set -euo pipefail
build=${1:-build-release}
tool="$build/traksort"
gen="$build/bench/gensnippet"
[ -x "$tool" ] && [ -x "$gen" ] || { echo "build $build first" >&2; exit 2; }
command -v hyperfine >/dev/null || { echo "install hyperfine (Debian package hyperfine) first" >&2; exit 2; }
tool=$(realpath "$tool")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$gen" 1000000 random | awk '
  /SpawnWaypointNum/ && ++n % 10 == 0 {
    k = (n / 10) % 5
    if (k == 0) { sub(/\047[^ ]* /, "&\t"); gsub(/ /, "\t", $0) }
    else if (k == 1) { gsub(/\047/, "\"") }
    else if (k == 2) { sub(/\047, /, "\047 , ") }
    else if (k == 3) { sub(/, 0\);/, ", CAMP | DUCK);") }
    else { sub(/;$/, "; // a note") }
  }
  { print }' > "$work/damaged.qc"

cd "$work"
ln -s "$tool" traksort
hyperfine --warmup 2 --runs 20 --shell=none --style basic --prepare sync --prepare sync \
  "./traksort damaged.qc" "./traksort --fix damaged.qc" 2>&1 | grep -E 'Benchmark|Time|faster|±'
