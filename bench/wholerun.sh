#!/usr/bin/env bash
# Times whole runs side by side on the same generated snippets: traksort,
# `cat FILE > OUT` (the cost of copying the bytes at all) and the pipeline a
# user would write instead, `LC_ALL=C grep SpawnWaypointNum FILE | sort ...
# > OUT`. Prints the best of several runs, the ratios and traksort's peak
# memory, then a summary of the ratios that matter most: 1M random
# statements against cat and the pipeline, the shapes of ties against
# random keys, 4M against 1M statements, the peak bytes per statement, and
# a 256-statement run (start-up) against cat.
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

# one row of the table: the kind and count, then the times, the ratios and
# the peak memory; the figures are kept in $results for the summary
results="$work/results"
measure() {
  local kind=$1 count=$2
  local f="$work/$kind-$count.qc"
  "$gen" "$count" "$kind" > "$f"
  local runs=$(( count <= 100000 ? 5 : 3 ))
  local reps=$(( count <= 256 ? 200 : (count <= 10000 ? 50 : (count <= 100000 ? 5 : 1)) ))
  local t_tool t_cat t_pipe peak_kb
  t_tool=$(best "$runs" "$reps" "cd '$work' && '$tool' '$kind-$count.qc'")
  t_cat=$(best "$runs" "$reps" "cat '$f' > '$work/cat.out'")
  t_pipe=$(best "$runs" "$reps" "LC_ALL=C grep SpawnWaypointNum '$f' | sort -t, -k2,2n -k3,3n > '$work/pipe.out'")
  peak_kb=$(cd "$work" && /usr/bin/time -v "$tool" "$kind-$count.qc" 2>&1 >/dev/null | awk '/Maximum resident/ { print $6 }')
  rm -f "$f"
  echo "$kind $count $t_tool $t_cat $t_pipe $peak_kb" >> "$results"
  awk -v k="$kind" -v n="$count" -v a="$t_tool" -v c="$t_cat" -v p="$t_pipe" -v m="$peak_kb" 'BEGIN {
    printf "%-8s %9d %9.5f %9.5f %9.5f %10.2f %10.3f %11.1f\n", k, n, a, c, p, a / c, a / p, m * 1024 / n }'
}

printf '%-8s %9s %9s %9s %9s %10s %10s %11s\n' kind count traksort cat pipeline "vs cat" "vs pipe" "peak B/stmt"
for kind in random twokeys sqrt; do
  for count in 256 10000 100000 1000000; do
    measure "$kind" "$count"
  done
done
measure random 4000000

# The summary, from the rows above.
echo
awk '
  { tool[$1 " " $2] = $3; cat[$1 " " $2] = $4; pipe[$1 " " $2] = $5; peak[$1 " " $2] = $6 * 1024 / $2 }
  END {
    r = "random 1000000"
    printf "1M random:           %6.2f x cat, %6.3f x the grep | sort pipeline\n", tool[r] / cat[r], tool[r] / pipe[r]
    printf "1M twokeys / random: %6.2f\n", tool["twokeys 1000000"] / tool[r]
    printf "1M sqrt / random:    %6.2f\n", tool["sqrt 1000000"] / tool[r]
    printf "4M / 1M random:      %6.2f\n", tool["random 4000000"] / tool[r]
    printf "peak bytes a statement: %.1f at 1M random, %.1f at 4M random\n", peak[r], peak["random 4000000"]
    printf "256 random:          %6.2f x cat (start-up)\n", tool["random 256"] / cat["random 256"]
  }' "$results"
