#!/usr/bin/env bash
# Times --fix against the run without it on 1,000,000 random statements of
# which every tenth is damaged in one of the ways --fix mends (tabs in the
# vector, double quotes, a blank before the comma, a flag expression with
# blanks, a comment after the statement). Prints the best of several runs
# of each and their ratio.
#
#   bench/fix.sh [BUILD_DIR]     (default: build-release)
#
# Build first with: cmake --preset release && cmake --build --preset release
set -euo pipefail
build=${1:-build-release}
tool="$build/traksort"
gen="$build/bench/gensnippet"
[ -x "$tool" ] && [ -x "$gen" ] || { echo "build $build first" >&2; exit 2; }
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

best() {
  local cmd=$1 best=""
  for ((i = 0; i < 7; i++)); do
    local t0 t1
    t0=$(date +%s%N)
    bash -c "$cmd" >/dev/null 2>&1
    t1=$(date +%s%N)
    local t=$((t1 - t0))
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  echo "$best"
}

plain=$(best "cd '$work' && '$tool' damaged.qc")
fixed=$(best "cd '$work' && '$tool' --fix damaged.qc")
awk -v p="$plain" -v f="$fixed" 'BEGIN {
  printf "1M statements, a tenth damaged: %.1f ms without --fix, %.1f ms with it: %.2f x\n", p / 1e6, f / 1e6, f / p }'
