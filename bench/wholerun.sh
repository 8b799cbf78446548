#!/usr/bin/env bash
# Times whole runs side by side on the same generated snippets: traksort,
# `cat FILE > OUT` (the cost of copying the bytes at all) and the pipeline a
# user would write instead, `grep SpawnWaypointNum FILE | sort ... > OUT`.
# Prints the best of several runs, the ratios and traksort's peak memory.
#
#   bench/wholerun.sh [BUILD_DIR]     (default: build-release)
#
# Build first with: cmake --preset release && cmake --build --preset release
# Needs GNU time as /usr/bin/time (Debian package time).
set -euo pipefail
build=${1:-build-release}
tool="$build/traksort"
gen="$build/bench/gensnippet"
[ -x "$tool" ] && [ -x "$gen" ] || { echo "build $build first" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "GNU time (/usr/bin/time) measures the peak memory: install it (Debian package time)" >&2; exit 2; }
tool=$(realpath "$tool")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# best SECONDS of RUNS runs of a shell command, each run repeating it REPS
# times in one shell so that the shell's own start-up is not counted
best() {
  local runs=$1 reps=$2 cmd=$3 best=""
  for ((i = 0; i < runs; i++)); do
    local t0 t1
    t0=$(date +%s%N)
    bash -c "for ((r = 0; r < $reps; r++)); do $cmd; done" >/dev/null 2>&1
    t1=$(date +%s%N)
    local t=$((t1 - t0))
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  awk -v ns="$best" -v reps="$reps" 'BEGIN { printf "%.5f", ns / reps / 1e9 }'
}

printf '%-8s %9s %9s %9s %9s %10s %10s %11s\n' kind count traksort cat pipeline "vs cat" "vs pipe" "peak B/stmt"
for kind in random twokeys sqrt; do
  for count in 256 10000 100000 1000000; do
    f="$work/$kind-$count.qc"
    "$gen" "$count" "$kind" > "$f"
    runs=$(( count <= 100000 ? 5 : 3 ))
    reps=$(( count <= 256 ? 200 : (count <= 10000 ? 50 : (count <= 100000 ? 5 : 1)) ))
    t_tool=$(best "$runs" "$reps" "cd '$work' && '$tool' '$kind-$count.qc'")
    t_cat=$(best "$runs" "$reps" "cat '$f' > '$work/cat.out'")
    t_pipe=$(best "$runs" "$reps" "grep SpawnWaypointNum '$f' | sort -t, -k2,2n -k3,3n > '$work/pipe.out'")
    peak_kb=$(cd "$work" && /usr/bin/time -v "$tool" "$kind-$count.qc" 2>&1 >/dev/null | awk '/Maximum resident/ { print $6 }')
    awk -v k="$kind" -v n="$count" -v a="$t_tool" -v c="$t_cat" -v p="$t_pipe" -v m="$peak_kb" 'BEGIN {
      printf "%-8s %9d %9.5f %9.5f %9.5f %10.2f %10.3f %11.1f\n", k, n, a, c, p, a / c, a / p, m * 1024 / n }'
  done
done
