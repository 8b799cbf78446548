#!/usr/bin/env bash
# Runs two builds of the tool on the same inputs and compares what they
# write, byte for byte: the output files, the exit status and the console
# (with the echoed invocation name and the console's own line ends set
# aside, as they are the platform's). Used to show that the Windows build
# under wine writes exactly what the Linux build writes.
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
if [ -n "$gen" ]; then
  for kind in random twokeys sqrt; do
    "$gen" 20000 "$kind" > "$work/gen-$kind.qc"
    inputs+=("$work/gen-$kind.qc")
  done
fi

console() { tr -d '\r' | sed '4s/^[^ ]* /traksort /'; }

runs=0
for input in "${inputs[@]}"; do
  for inc in "" 0 1 5 9 12; do
    for side in ref other; do
      dir="$work/$side"
      rm -rf "$dir" && mkdir -p "$dir"
      cp "$input" "$dir/in.qc"
      if [ "$side" = ref ]; then
        (cd "$dir" && "$ref" in.qc $inc > console 2>/dev/null; echo $? > status) || true
      else
        (cd "$dir" && $runner "$other" in.qc $inc > console 2>/dev/null; echo $? > status) || true
      fi
      console < "$dir/console" > "$dir/console.txt"
    done
    for f in in.out status console.txt; do
      if ! cmp -s "$work/ref/$f" "$work/other/$f"; then
        echo "DIFFERENT: $f for $(basename "$input") with increment '${inc}'"
        exit 1
      fi
    done
    runs=$((runs + 1))
  done
done
echo "samebytes: $runs runs on ${#inputs[@]} inputs, output files, status and console identical"
