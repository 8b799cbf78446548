#!/usr/bin/env bash
# Times --check -i 1 on scripts of COUNT statements in shapes that once cost
# the square of their size, against a plain script of as many statements:
#   nested: one function of blocks kept as written, each followed by a
#           braced pair of its own that holds a statement (every inner pair
#           asks for its enclosing map's first statement);
#   oneline: one line of code holding every statement, none of them closed
#           (every statement was read on to the line's end).
# hyperfine (Debian package hyperfine) runs each 10 times after 2 warm-up
# runs and prints the means and their spread: the aim is that the shapes
# cost what the plain script costs, within a small factor.
#
#   bench/checkshapes.sh [BUILD_DIR] [COUNT]     (default: build-release 100000)
#
# Build first with: cmake --preset release && cmake --build --preset release
set -euo pipefail
build=${1:-build-release}
count=${2:-100000}
tool="$build/traksort"
[ -x "$tool" ] || { echo "build $build first" >&2; exit 2; }
command -v hyperfine >/dev/null || { echo "install hyperfine (Debian package hyperfine) first" >&2; exit 2; }
tool=$(realpath "$tool")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
awk -v n="$count" 'BEGIN {
  print "void() spawn_waypoints = {"
  for (i = 0; i < n; ++i) printf "\tSpawnWaypointNum(\047%d 2 3\047, 1, %d, 0);\n", i, n - i
  print "};"
}' > plain.qc
awk -v n="$count" 'BEGIN {
  print "void() spawn_waypoints = {"
  for (i = 0; i < n; ++i) {
    printf "\tSpawnWaypointNum(\047%d 2\047, 1, %d, 0);\n\tx = 1;\n", i, i
    printf "\t{ {\n\tSpawnWaypointNum(\047%d 2 3\047, 2, %d, 0);\n\t} }\n", i, i
  }
  print "};"
}' > nested.qc
awk -v n="$count" 'BEGIN {
  printf "void() spawn_waypoints = {\n\tx = 1;"
  for (i = 0; i < n; ++i) printf " SpawnWaypointNum(\047%d 2 3\047, 1,", i
  print "\n};"
}' > oneline.qc
ln -s "$tool" traksort

echo "$count statements in each shape:"
# Each finds a warning: status 1 is what it answers.
hyperfine --warmup 2 --runs 10 --shell=none --style basic --ignore-failure --output=null \
  "./traksort --check -i plain.qc 1" "./traksort --check -i nested.qc 1" "./traksort --check -i oneline.qc 1" 2>&1 |
  grep -E 'Benchmark|Time|faster|±'
