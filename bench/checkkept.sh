#!/usr/bin/env bash
# Times --check -i against --check on a script of COUNT statement lines that
# are kept as written (a vector of two numbers, which the careful reading
# cannot read whole), all in one function: the shape whose cost once grew
# with a question to the system for every line. hyperfine (Debian package
# hyperfine) runs each 10 times after 2 warm-up runs and prints the means,
# their spread and the ratio (the aim: --check -i within twice --check).
#
#   bench/checkkept.sh [BUILD_DIR] [COUNT]     (default: build-release 1000000)
#
# Build first with: cmake --preset release && cmake --build --preset release
set -euo pipefail
build=${1:-build-release}
count=${2:-1000000}
tool="$build/traksort"
[ -x "$tool" ] || { echo "build $build first" >&2; exit 2; }
command -v hyperfine >/dev/null || { echo "install hyperfine (Debian package hyperfine) first" >&2; exit 2; }
tool=$(realpath "$tool")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
awk -v n="$count" 'BEGIN {
  print "void() spawn_waypoints = {"
  for (i = 0; i < n; ++i) printf "\tSpawnWaypointNum(\047%d 2\047, 1, %d, 0);\n", i, i
  print "};"
}' > kept.qc
ln -s "$tool" traksort

echo "$count statement lines kept as written:"
# Both find a warning on every line: status 1 is what they answer.
hyperfine --warmup 2 --runs 10 --shell=none --style basic --ignore-failure \
  --output=null "./traksort --check -i kept.qc" "./traksort --check kept.qc" 2>&1 |
  grep -E 'Benchmark|Time|faster|±'
