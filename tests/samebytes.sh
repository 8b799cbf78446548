#!/usr/bin/env bash
# Runs two builds of the tool on the same inputs and compares what they
# write, byte for byte: the output files, the exit status, the console and
# the warnings (with the echoed invocation name and the console's own line
# ends set aside, as they are the platform's). Used to show that the
# Windows build under wine writes exactly what the Linux build writes.
#
#   tests/samebytes.sh REFERENCE_EXE OTHER_EXE [RUNNER] [GENSNIPPET]
set -euo pipefail
ref=$(realpath "$1")
other=$(realpath "$2")
runner=${3:-}
gen=${4:-}
src=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

inputs=("$src"/examples/*.qc "$src"/fuzz/corpus/*/*)

# Coordinates that C libraries are apt to read or write differently.
odd="$work/odd-numbers.qc"
tokens=(- -x -into + -. . inf -inf INFINITY nan -nan "nan(12)" 0x1p3 -0x1.8p1 0x 0x.8 1e39 -1e39 1e-46 7e-46
  1.4e-45 3.4028235e38 3.40282356e38 340282356779733661637539395458142568448 1e 2.5e- 0x1p-149 0x1p-150
  -0 -0x 0.15 24.05 -0.04 2.25 1e30 123456789012345678901234567890 0.000000000000000000000000000000000000001
  16777217 1677721.75 99999999999999999999e-20)
for ((i = 0; i < ${#tokens[@]}; i++)); do
  for ((j = 0; j < ${#tokens[@]}; j += 7)); do
    printf "\t\tSpawnWaypointNum('%s %s %s', %d, %d, 0);\n" "${tokens[$i]}" "${tokens[$j]}" "${tokens[$(((i + j) % ${#tokens[@]}))]}" \
      $((i % 3)) "$j"
  done
done > "$odd"
inputs+=("$odd")
if [ -n "$gen" ]; then
  for kind in random twokeys sqrt; do
    "$gen" 20000 "$kind" > "$work/gen-$kind.qc"
    inputs+=("$work/gen-$kind.qc")
  done
  # Large enough to be formatted on several threads where there are cores.
  "$gen" 100000 sqrt > "$work/gen-large.qc"
  inputs+=("$work/gen-large.qc")
fi

console() { tr -d '\r' | sed '4s/^[^ ]* /traksort /'; }

# Runs one side on one input: its output file, status, console and
# warnings, in $work/SIDE.
runside() {
  local side=$1 input=$2 inc=$3 dir="$work/$1"
  rm -rf "$dir" && mkdir -p "$dir"
  cp "$input" "$dir/in.qc"
  if [ "$side" = ref ]; then
    (cd "$dir" && "$ref" in.qc $inc > console 2> errors; echo $? > status) || true
  else
    (cd "$dir" && $runner "$other" in.qc $inc > console 2> errors; echo $? > status) || true
  fi
  console < "$dir/console" > "$dir/console.txt"
  tr -d '\r' < "$dir/errors" > "$dir/errors.txt"
}

# The first file in which the two sides differ, or nothing.
difference() {
  for f in in.out status console.txt errors.txt; do
    if ! cmp -s "$work/ref/$f" "$work/other/$f"; then
      echo "$f"
      return
    fi
  done
}

runs=0
for input in "${inputs[@]}"; do
  for inc in "" 0 1 5 9 12; do
    runside ref "$input" "$inc"
    runside other "$input" "$inc"
    diff=$(difference)
    if [ -n "$diff" ] && [ -n "$runner" ]; then
      # An emulator can fail to start a program now and then; such a run
      # is tried once more, and said so.
      echo "samebytes: $diff differs for $input with increment '${inc}'; trying it once more. Its standard error:"
      cat "$work/other/errors"
      runside other "$input" "$inc"
      diff=$(difference)
    fi
    if [ -n "$diff" ]; then
      echo "DIFFERENT: $diff for $input with increment '${inc}'"
      for side in ref other; do
        echo "-- $side: status $(cat "$work/$side/status"), console:"
        cat "$work/$side/console.txt"
        echo "-- $side: standard error:"
        cat "$work/$side/errors.txt"
        [ -f "$work/$side/in.out" ] && { echo "-- $side: output"; od -c "$work/$side/in.out" | head -20; }
      done
      exit 1
    fi
    runs=$((runs + 1))
  done
done
echo "samebytes: $runs runs on ${#inputs[@]} inputs, output files, status, console and warnings identical"
