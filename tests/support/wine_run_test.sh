#!/usr/bin/env bash
# cmake/wine_run.sh runs a program a second time only for Wine's own crash at process
# end. Here a stand-in for wine ends each way that is not that crash, and the script must
# end as the program ended, after one run: an exit code, SIGSEGV with a core whose stack
# is someone else's (the core kept for the developer), SIGSEGV without a core.
#   tests/support/wine_run_test.sh WINE_RUN_SH
set -u
wine_run=$(realpath "$1")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/bin" "$scratch/work"
# The stand-in counts its runs and ends as $ENDING says.
cat >"$scratch/bin/wine" <<'WINE'
#!/usr/bin/env bash
echo run >>"$RUNS"
case $ENDING in
  exit3) exit 3 ;;
  segv) exec bash -c 'kill -SEGV $$' ;;
  segv-no-core) ulimit -c 0; exec bash -c 'kill -SEGV $$' ;;
esac
WINE
chmod +x "$scratch/bin/wine"

failures=0
check() {  # ENDING EXPECTED_STATUS EXPECTED_NOTE
  local ending=$1 expected=$2 note=$3
  rm -f "$scratch/runs" "$scratch/work"/*
  (cd "$scratch/work" && PATH="$scratch/bin:$PATH" RUNS="$scratch/runs" ENDING=$ending \
    bash "$wine_run" "$scratch/work/program.exe" --flag >/dev/null 2>"$scratch/stderr")
  local status=$? runs
  runs=$(wc -l <"$scratch/runs")
  if ((status != expected || runs != 1)) || { [ -n "$note" ] && ! grep -q -- "$note" "$scratch/stderr"; }; then
    echo "FAIL $ending: status $status (expected $expected), $runs runs (expected 1), stderr:"
    cat "$scratch/stderr"
    failures=$((failures + 1))
  fi
  if [ "$ending" = segv ] && grep -q "its core is" "$scratch/stderr" && ! ls "$scratch/work"/wine-crash-*.core >/dev/null 2>&1; then
    echo "FAIL $ending: the core was not kept"
    failures=$((failures + 1))
  fi
}

check exit3 3 ''
# With the system's core pattern "core" the core is read and kept; with another pattern
# there is no core here to read. Either way the crash stands.
check segv 139 'ended by SIGSEGV'
check segv-no-core 139 'left no core'
((failures == 0)) && echo "wine_run.sh: every ending but Wine's own crash ends the script after one run"
((failures == 0))
