#!/usr/bin/env bash
# The snippet run on one core, one build against another: 1,000,000 random
# statements (gensnippet's "random"), both builds held to the same CPU with
# taskset. Prints, for each build:
#   - the instructions of the whole run (valgrind --tool=callgrind, all its
#     threads counted; the same on every run, so the figure to compare on a
#     busy machine);
#   - the time: hyperfine runs both, one after the other, in ROUNDS rounds
#     of RUNS runs each after a warm-up, so that the machine's other work
#     weighs on both alike; each round's median wall-clock time and mean CPU
#     time (user and system), and the medians over the rounds of the ratios
#     NEW / BASE;
#   - the peak memory (GNU time's maximum resident set, the least of 3
#     runs) in bytes a statement.
# The two outputs are compared first: they must be the same bytes.
#
#   bench/onecore.sh BASE_BUILD [NEW_BUILD] [COUNT]   (default NEW: build-release; COUNT 1000000)
#
# CPU=N chooses the CPU (default: the last this shell may run on); ROUNDS=N
# and RUNS=N the rounds and the runs of each in a round (default 15 and 4).
# Build both with the release preset, the base in a worktree of its own,
# e.g.
#   git worktree add ../base c6cac8a && (cd ../base && cmake --preset release && cmake --build --preset release)
# Needs hyperfine, GNU time (/usr/bin/time) and taskset; valgrind if present.
# Not run in CI.
set -euo pipefail
base=${1:?usage: bench/onecore.sh BASE_BUILD [NEW_BUILD] [COUNT]}
new=${2:-build-release}
count=${3:-1000000}
rounds=${ROUNDS:-15}
runs=${RUNS:-4}
for b in "$base" "$new"; do
  [ -x "$b/traksort" ] || { echo "build $b first" >&2; exit 2; }
done
gen="$new/bench/gensnippet"
[ -x "$gen" ] || { echo "build $new with its benchmarks first" >&2; exit 2; }
command -v hyperfine >/dev/null || { echo "install hyperfine (Debian package hyperfine) first" >&2; exit 2; }
command -v taskset >/dev/null || { echo "taskset (util-linux) holds the runs to one CPU" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "GNU time (/usr/bin/time) measures the peak memory: install it (Debian package time)" >&2; exit 2; }
cpu=${CPU:-$(taskset -cp $$ | sed 's/.*: //; s/.*[,-]//')}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$base/traksort" "$work/base"
cp "$new/traksort" "$work/new"
"$gen" "$count" random > "$work/in.qc"
cd "$work"

./base -q -o base.out in.qc 2>/dev/null
./new -q -o new.out in.qc 2>/dev/null
cmp -s base.out new.out || { echo "the two builds write different bytes" >&2; exit 1; }
rm -f base.out new.out
echo "$count random statements, held to CPU $cpu"

if command -v valgrind >/dev/null; then
  for b in base new; do
    n=$(taskset -c "$cpu" valgrind --tool=callgrind --callgrind-out-file=/dev/null "./$b" -q -o out in.qc 2>&1 |
      awk '/Collected/ { print $4 }')
    printf '%-5s instructions %15s\n' "$b" "$n"
    echo "$n" > "$b.instructions"
  done
  awk 'BEGIN { getline b < "base.instructions"; getline n < "new.instructions"; printf "new / base instructions: %.3f\n", n / b }'
fi

for ((r = 1; r <= rounds; r++)); do
  hyperfine -N --warmup 1 --runs "$runs" --export-csv "round$r.csv" --style none \
    "taskset -c $cpu ./base -q -o out in.qc" "taskset -c $cpu ./new -q -o out in.qc" > /dev/null 2>&1
  awk -F, -v r="$r" 'NR == 2 { b = $4; bc = $5 + $6 } NR == 3 { n = $4; nc = $5 + $6 } END {
    printf "round %d: median base %.1f ms, new %.1f ms, new / base %.3f; CPU time (mean) %.1f ms, %.1f ms, %.3f\n",
      r, b * 1000, n * 1000, n / b, bc * 1000, nc * 1000, nc / bc }' "round$r.csv"
done
cat round*.csv | awk -F, '$1 ~ /base/ { b[++i] = $4; bc[i] = $5 + $6 } $1 ~ /new/ { n[++j] = $4; nc[j] = $5 + $6 } END {
  for (k = 1; k <= i; ++k) { q[k] = n[k] / b[k]; c[k] = nc[k] / bc[k] }
  for (x = 1; x <= i; ++x) for (y = x + 1; y <= i; ++y) {
    if (q[y] < q[x]) { t = q[x]; q[x] = q[y]; q[y] = t }
    if (c[y] < c[x]) { t = c[x]; c[x] = c[y]; c[y] = t }
  }
  printf "median over the rounds of new / base: wall-clock %.3f, CPU time %.3f\n", q[int((i + 1) / 2)], c[int((i + 1) / 2)] }'

for b in base new; do
  best=""
  for i in 1 2 3; do
    kb=$(taskset -c "$cpu" /usr/bin/time -v "./$b" -q -o out in.qc 2>&1 >/dev/null | awk '/Maximum resident/ { print $6 }')
    if [ -z "$best" ] || [ "$kb" -lt "$best" ]; then best=$kb; fi
  done
  awk -v b="$b" -v kb="$best" -v n="$count" 'BEGIN { printf "%-5s peak %d kB, %.1f bytes a statement\n", b, kb, kb * 1024 / n }'
done
