#!/usr/bin/env bash
# One end-to-end case of the Windows program: signmaker.exe under Wine against the
# stand-in services (the Linux build's) on a private Xvfb display, with Wine's own
# desktop, in a Wine prefix kept for these tests.
#   e2e_win32_test.sh CASE SIGNMAKER.EXE SIGNMAKER-SERVICES WINDOW_PROBE.EXE WINEPREFIX
# CASE: same_version  the published version is the program's: make and save a sign
#       other_version another version is published: notice, update window, package
#       offline       no network at all: notice, exit code 0, no request
# Exits 0 on success, 1 on failure, 77 when the case cannot run on this machine.
#
# The program reaches the stand-in services through its own routing option,
# SIGNMAKER_CONNECT_TO, which the WinInet backend honours as the Linux one does: it
# needs no root and no change to name resolution, and it routes exactly the three host
# names the program uses. Only the offline case needs a namespace, a network namespace
# with nothing but a loopback interface (root), where the system reports no connection.
# Wine's server, Xvfb and the services all start inside it.
set -uo pipefail
case=$1 program=$2 services=$3 probe=$4 prefix=$5
root=$(cd "$(dirname "$0")/../.." && pwd)

if [ ! -x "$services" ]; then
  echo "skipped: no stand-in services at $services (the Linux tree builds them)"
  exit 77
fi
if [ "$case" = offline ] && [ -z "${E2E_IN_NETWORK_NAMESPACE:-}" ]; then
  if [ "$(id -u)" != 0 ] || ! unshare --net true 2>/dev/null; then
    echo "skipped: a network namespace needs root"
    exit 77
  fi
  exec unshare --net -- env E2E_IN_NETWORK_NAMESPACE=1 bash "$0" "$@"
fi
if [ -n "${E2E_IN_NETWORK_NAMESPACE:-}" ]; then ip link set lo up || exit 1; fi

SESSION_DIR=$(mktemp -d "${TMPDIR:-/tmp}/signmaker-e2e-win32-$case.XXXXXX")
source "$root/scripts/lib/stand_in_session.sh"
source "$root/scripts/lib/wine_prefix.sh"
source "$root/scripts/lib/wine_session.sh"
WINDOW_PROBE=$probe
passed=0
finish() {
  wine_prefix_stop
  session_stop
  if ((passed)); then rm -rf "$SESSION_DIR"; else echo "kept for a look: $SESSION_DIR" >&2; fi
}
trap finish EXIT

fail() {
  echo "FAIL: $*" >&2
  session_screenshot "$SESSION_DIR/failure.png" 2>/dev/null || true
  echo "--- windows" >&2
  wine_session_windows >&2 || true
  echo "--- program log" >&2
  tail -n 20 "$SESSION_DIR/program.log" >&2 2>/dev/null || true
  echo "--- services log" >&2
  tail -n 20 "${SERVICES_LOG:-/dev/null}" >&2 || true
  exit 1
}

same_bytes() { [ -e "$1" ] && cmp -s "$1" "$2"; }

expect_skin_files() {
  local file
  for file in jedata.dll 皮肤.she; do
    session_wait_for 10 test -s "$SESSION_DIR/run/$file" || fail "skin file $file not written"
  done
}

expect_clean_exit() {
  session_wait_for 60 session_program_ended || fail "the program did not end"
  ((PROGRAM_STATUS == 0)) || fail "the program ended with exit code $PROGRAM_STATUS"
}

wine_prefix_ready "$prefix" || fail "cannot make the Wine prefix $prefix"

case $case in
same_version)
  session_start_services "$services" || fail "services"
  session_start_display || fail "display"
  wine_session_start_program "$program"
  wine_session_wait_window "$MAIN_WINDOW_SIZE" 90 || fail "no main window"
  main=$FOUND_WINDOW
  expect_skin_files

  words="E2E 举牌 test 42"
  wine_session_make_sign "$main" 3 "$words" || fail "cannot work the main window"
  session_wait_for 60 grep -q '"GET /pic/' "$SERVICES_LOG" || fail "no picture fetched"
  posts=$(grep '"POST ' "$SERVICES_LOG")
  [ "$(wc -l <<<"$posts")" = 1 ] || fail "expected one post, got: $posts"
  grep -qF "\"POST /p/re105.php\" 200 " <<<"$posts" || fail "post of style 3 not accepted: $posts"
  grep -qF "style=3 words=\"$words\" " <<<"$posts" || fail "posted words differ: $posts"
  picture=$(sed -n 's/.* picture=\(\/pic\/[0-9a-f]*\.jpg\).*/\1/p' <<<"$posts")
  curl -sf --max-time 10 -o "$SESSION_DIR/served.jpg" "http://127.0.0.1:$SERVICES_PORT$picture" ||
    fail "cannot fetch $picture again"

  wine_session_save_sign "$main" || fail "no save button"
  saved="$DESKTOP_DIR/举心形牌子照.jpg"
  session_wait_for 30 same_bytes "$saved" "$SESSION_DIR/served.jpg" ||
    fail "the desktop holds no copy of the served picture: $(ls -l "$DESKTOP_DIR")"

  wine_session_close "$main" || fail "cannot close the main window"
  expect_clean_exit
  ;;

other_version)
  session_start_services "$services" --version 6.5 --package-size 2500000 || fail "services"
  curl -sf --max-time 10 -o "$SESSION_DIR/served.zip" "http://127.0.0.1:$SERVICES_PORT/vink.zip" ||
    fail "cannot fetch the package"
  session_start_display || fail "display"
  wine_session_start_program "$program"
  wine_session_wait_window_named "砚禾提示您！" 90 || fail "no update notice"
  expect_skin_files
  wine_session_confirm "$FOUND_WINDOW" || fail "no button on the notice"

  wine_session_wait_window 692x74 30 || fail "no update window"
  update=$FOUND_WINDOW
  session_wait_for 120 same_bytes "$DESKTOP_DIR/vink.zip" "$SESSION_DIR/served.zip" ||
    fail "vink.zip on the desktop differs from the package: $(ls -l "$DESKTOP_DIR")"
  ranges=$(grep -c '"GET /vink.zip" 206 ' "$SERVICES_LOG")
  ((ranges == 3)) || fail "expected three range requests for 2.5 MB, saw $ranges"
  others=$(wine_session_windows | awk -F'\t' -v update="$update" '$1 != update')
  [ -z "$others" ] || fail "another window is visible: $others"

  wine_session_close "$update" || fail "cannot close the update window"
  expect_clean_exit
  ;;

offline)
  session_start_services "$services" || fail "services"
  session_start_display || fail "display"
  wine_session_start_program "$program"
  wine_session_wait_window_named "信息：" 90 || fail "no offline notice"
  expect_skin_files
  wine_session_confirm "$FOUND_WINDOW" || fail "no button on the notice"
  expect_clean_exit
  [ ! -s "$SERVICES_LOG" ] || fail "requests were sent: $(cat "$SERVICES_LOG")"
  ;;

*)
  echo "unknown case $case" >&2
  exit 2
  ;;
esac
passed=1
echo "passed: $case"
