#!/usr/bin/env bash
# Times the page's core against the command line on the same generated
# snippets of 1,000,000 statements: traksort.mjs's tidy() in node (the
# WebAssembly the page runs; the module made and compiled beforehand, as a
# page does it once) against the native tool held to one CPU with
# `taskset -c 0` (its threads, if it starts any, all share that CPU; the
# module has no threads). Best of several runs each; prints the ratio.
# Not run in CI.
#
#   bench/page.sh [BUILD_DIR] [BUILD_WASM]   (default: build-release build-wasm)
#
# Build first with: cmake --preset release && cmake --build --preset release
# and: cmake --preset wasm && cmake --build --preset wasm
set -euo pipefail
build=${1:-build-release}
wasm=${2:-build-wasm}
tool="$build/traksort"
gen="$build/bench/gensnippet"
module="$wasm/web/traksort.mjs"
[ -x "$tool" ] && [ -x "$gen" ] || { echo "build $build first" >&2; exit 2; }
[ -f "$module" ] || { echo "build $wasm first (cmake --preset wasm && cmake --build --preset wasm)" >&2; exit 2; }
command -v taskset >/dev/null || { echo "taskset (util-linux) holds the tool to one CPU" >&2; exit 2; }
tool=$(realpath "$tool")
module=$(realpath "$module")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
runs=5

printf '%-8s %9s %10s %10s %7s\n' kind count native wasm ratio
for kind in random twokeys sqrt; do
  f="$work/$kind.qc"
  "$gen" 1000000 "$kind" > "$f"
  best=""
  for ((i = 0; i < runs; i++)); do
    t0=$(date +%s%N)
    (cd "$work" && taskset -c 0 "$tool" "$kind.qc" > /dev/null 2>&1)
    t1=$(date +%s%N)
    t=$((t1 - t0))
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  # The same run in node: the best of as many runs, each checked against
  # the native output.
  wasm_s=$(node --input-type=module -e "
    import { readFileSync } from 'node:fs';
    const { tidy } = await import('file://$module');
    const bytes = new Uint8Array(readFileSync('$f'));
    const want = readFileSync('$work/$kind.out');
    await tidy(new Uint8Array(0), {});  // makes and compiles the module
    let best = Infinity;
    for (let i = 0; i < $runs; ++i) {
      const t0 = performance.now();
      const r = await tidy(bytes, { name: '$kind.qc' });
      best = Math.min(best, performance.now() - t0);
      if (Buffer.compare(Buffer.from(r.output), want) !== 0) throw new Error('the output differs from the native run');
    }
    console.log((best / 1000).toFixed(4));
  ")
  awk -v k="$kind" -v n=1000000 -v a="$best" -v w="$wasm_s" 'BEGIN {
    printf "%-8s %9d %10.4f %10.4f %7.2f\n", k, n, a / 1e9, w, w / (a / 1e9) }'
  rm -f "$f" "$work/$kind.out"
done
