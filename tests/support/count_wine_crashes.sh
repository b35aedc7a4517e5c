#!/usr/bin/env bash
# Runs the whole test suite of the Windows tree (ctest --test-dir BUILD, nothing left
# out) RUNS times in a row and counts the test programs that crashed: those that CTest
# saw ended by a signal (SEGFAULT and the like: Wine itself died, which a fault in the
# program never does, since Wine turns that into an exception and an exit code), and
# those that cmake/wine_run.sh ran a second time because the first run died of Wine's
# own crash at process end (which the second run hides). Other failures are listed apart.
#
# Prints each run's crashed and failed tests and, at the end, the totals and the names
# of the first run's crashed tests. Keeps each run's CTest output and log in OUT. The
# test programs may write core files (ulimit -c unlimited): where they land depends on
# the system's core_pattern; with "core" they land in the test's working folder, where
# wine_run.sh reads and removes those of Wine's own crash and keeps any other as
# wine-crash-PID.core. Each core left during a run is moved to OUT as run-N-FOLDER-NAME.
#
# Hold the build lock around it: flock /tmp/signmaker-build.lock tests/support/count_wine_crashes.sh
#   tests/support/count_wine_crashes.sh [RUNS] [BUILD] [OUT]
#   defaults: 20, build/win32, BUILD/crash-count
set -uo pipefail
runs=${1:-20}
build=${2:-build/win32}
out=${3:-$build/crash-count}
[ -f "$build/CTestTestfile.cmake" ] || { echo "count_wine_crashes: no CTest tree in $build" >&2; exit 2; }
mkdir -p "$out"
ulimit -c unlimited 2>/dev/null || true

# The tests of a CTest summary ("  12 - Name (STATUS)") whose status is a signal's.
signalled() {
  sed -n 's/^[[:space:]]*[0-9]\+ - \(.*\) (\(.*\))$/\1\t\2/p' "$1" |
    awk -F'\t' '$2 != "Failed" && $2 != "Not Run" && $2 != "Timeout" && $2 != "Disabled" { print $1 }'
}
# The tests of a CTest summary that failed without a signal.
failed() {
  sed -n 's/^[[:space:]]*[0-9]\+ - \(.*\) (\(.*\))$/\1\t\2/p' "$1" |
    awk -F'\t' '$2 == "Failed" || $2 == "Not Run" || $2 == "Timeout" { print $1 " (" $2 ")" }'
}
# The tests whose output in a CTest log holds wine_run.sh's note of a second run.
run_again() {
  awk '/^[0-9]+\/[0-9]+ Test: / { name = $3 } /wine_run.sh: Wine itself crashed/ { print name }' "$1"
}

crashes=0 failures=0 first_run_crashes=""
for ((run = 1; run <= runs; ++run)); do
  touch "$out/run-$run.start"
  ctest --test-dir "$build" --output-on-failure -j2 --timeout 600 >"$out/run-$run.txt" 2>&1
  cp "$build/Testing/Temporary/LastTest.log" "$out/run-$run.log" 2>/dev/null
  find "$build" -path "$out" -prune -o -type f \( -name core -o -name 'wine-crash-*.core' \) \
    -newer "$out/run-$run.start" -print |
    while read -r core; do mv "$core" "$out/run-$run-$(basename "$(dirname "$core")")-$(basename "$core")"; done
  crashed=$( (signalled "$out/run-$run.txt"; run_again "$out/run-$run.log") | sort -u)
  failing=$(failed "$out/run-$run.txt")
  count=$(grep -c . <<<"$crashed")
  failing_count=$(grep -c . <<<"$failing")
  crashes=$((crashes + count))
  failures=$((failures + failing_count))
  ((run == 1)) && first_run_crashes=$crashed
  echo "run $run: $count crashed, $failing_count failed otherwise" \
    "$(tr '\n' ' ' <<<"$crashed")$(tr '\n' ' ' <<<"$failing")"
done
echo "$runs runs: $crashes test programs crashed, $failures failed otherwise"
echo "crashed in the first run: $(tr '\n' ' ' <<<"${first_run_crashes:-none}")"
((crashes == 0 && failures == 0))
