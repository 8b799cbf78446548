#!/usr/bin/env bash
# Times -i on a whole script against the snippet run on the same file: a
# generated snippet of COUNT statements (one block between its preamble and
# its closing lines), tidied as a snippet into NAME.out, and tidied in place
# in a fresh copy (the copy's own time, measured alone, is taken off). Prints
# the best of several runs of each and their ratio.
#
#   bench/inplace.sh [BUILD_DIR] [COUNT]     (default: build-release 1000000)
#
# Build first with: cmake --preset release && cmake --build --preset release
set -euo pipefail
build=${1:-build-release}
count=${2:-1000000}
tool="$build/traksort"
gen="$build/bench/gensnippet"
[ -x "$tool" ] && [ -x "$gen" ] || { echo "build $build first" >&2; exit 2; }
tool=$(realpath "$tool")
gen=$(realpath "$gen")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$gen" "$count" random > script.qc

# best SECONDS of 5 runs of a shell command
best() {
  local best=""
  for ((i = 0; i < 5; i++)); do
    local t0 t1
    t0=$(date +%s%N)
    bash -c "$1" >/dev/null 2>&1
    t1=$(date +%s%N)
    local t=$((t1 - t0))
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  echo "$best"
}

t_snippet=$(best "'$tool' script.qc")
t_copy=$(best "cp script.qc copy.qc")
t_inplace=$(best "cp script.qc copy.qc && '$tool' -i copy.qc")
cmp -s copy.qc script.qc && { echo "-i changed nothing: the benchmark measures no write" >&2; exit 1; }
awk -v n="$count" -v s="$t_snippet" -v c="$t_copy" -v i="$t_inplace" 'BEGIN {
  printf "%d statements: snippet run %.3f s, -i %.3f s (copy %.3f s taken off), -i / snippet %.2f\n",
    n, s / 1e9, (i - c) / 1e9, c / 1e9, (i - c) / s }'
