#!/usr/bin/env bash
# Runs the unit tests, the end-to-end tests (the tool too, as a traced
# child) and the corpus replay under valgrind's memcheck. Each program runs
# in shards side by side (GoogleTest's GTEST_TOTAL_SHARDS), the end-to-end
# tests in the most, so that the whole takes about as long as its slowest
# test. Fails on any memcheck error, leak or failed test, and shows the logs
# of the shards that failed.
#
#   tests/valgrind.sh [BUILD_FOLDER [JOBS]]      (default: build, nproc)
set -euo pipefail
build=${1:-build}
jobs=${2:-$(nproc)}

# The tool replaces operator new (to name the size of a failed request) and
# uses the shared C++ runtime: memcheck takes the runtime's own calls of
# operator new for its own allocator, and every delete of such a block, by
# the tool's free(), for a mismatch. Those reports are left out for the tool.
# The programs the tests start through the shell (patch, git, pre-commit)
# are not the project's: they are not traced.
# Valgrind runs the tool many times slower: the tests' bound on a run is
# stretched to match.
export TRAKSORT_TEST_ANYNAME=1 TRAKSORT_TEST_NOLIMITS=1 TRAKSORT_TEST_TIMEOUT_SCALE=30
end2end=$((jobs > 4 ? jobs - 3 : 1))
pids=()
logs=()
for t in unit_tests run_test corpus_test; do
  mismatched=yes
  shards=1
  case $t in
    run_test) mismatched=no shards=$end2end ;;
    unit_tests) [ "$jobs" -gt 4 ] && shards=2 ;;
  esac
  for ((i = 0; i < shards; ++i)); do
    log="$build/valgrind-$t-$i.log"
    GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$i valgrind -q --vgdb=no --error-exitcode=99 --trace-children=yes \
      --trace-children-skip='*/sh,*/bash,*/patch,*/git,*/pre-commit' \
      --leak-check=full --show-mismatched-frees="$mismatched" "$build/tests/$t" > "$log" 2>&1 &
    pids+=($!)
    logs+=("$log")
  done
done
failed=()
for k in "${!pids[@]}"; do
  if ! wait "${pids[$k]}"; then failed+=("${logs[$k]}"); fi
done
for log in "${logs[@]}"; do
  summary=$(grep -E '^\[  (PASSED|FAILED)  \] [0-9]+ tests?' "$log" | head -n 1 || true)
  echo "$(basename "$log" .log): ${summary:-$(tail -n 1 "$log")}"
done
if [ "${#failed[@]}" != 0 ]; then
  for log in "${failed[@]}"; do
    echo "== $log"
    cat "$log"
  done
  echo "valgrind: errors or failed tests in ${failed[*]}"
  exit 1
fi
echo "valgrind: no errors, no leaks, every test passed"
