#!/usr/bin/env bash
# Times -i on a whole script against the snippet run on the same file: a
# generated snippet of COUNT statements (one block between its preamble and
# its closing lines), tidied as a snippet into NAME.out, and tidied in place
# in a fresh copy. Before each timed run the copy is made and everything
# written so far is flushed (sync), untimed, so that neither run pays for
# the other's writing. hyperfine (Debian package hyperfine) runs each 20
# times after 2 warm-up runs and prints the means, their spread and the
# ratio.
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
command -v hyperfine >/dev/null || { echo "install hyperfine (Debian package hyperfine) first" >&2; exit 2; }
tool=$(realpath "$tool")
gen=$(realpath "$gen")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$gen" "$count" random > script.qc
ln -s "$tool" traksort

echo "$count statements:"
hyperfine --warmup 2 --runs 20 --shell=none --style basic \
  --prepare 'sh -c "cp script.qc copy.qc && sync"' --prepare sync \
  "./traksort -i copy.qc" "./traksort script.qc" 2>&1 |
  grep -E 'Benchmark|Time|faster|±'
cmp -s copy.qc script.qc && { echo "-i changed nothing: the benchmark measures no write" >&2; exit 1; }
exit 0
