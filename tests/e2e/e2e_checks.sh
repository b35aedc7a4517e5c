# What the end-to-end cases of both programs (e2e_test.sh, e2e_win32_test.sh) check,
# and how they fail. Source it first; the checks use scripts/lib/stand_in_session.sh,
# which the case script sources once it has its SESSION_DIR. A case script may define
# e2e_show_windows to list the windows it sees when it fails.

# Runs the offline case ($1) in a network namespace of its own, holding nothing but a
# loopback interface, which starts down: re-runs the script ($2, with the arguments
# after it) there, or exits 77 when this machine cannot make one.
e2e_offline_in_own_network() {
  local case=$1 script=$2
  shift 2
  if [ "$case" = offline ] && [ -z "${E2E_IN_NETWORK_NAMESPACE:-}" ]; then
    if [ "$(id -u)" != 0 ] || ! unshare --net true 2>/dev/null; then
      echo "skipped: a network namespace needs root"
      exit 77
    fi
    exec unshare --net -- env E2E_IN_NETWORK_NAMESPACE=1 bash "$script" "$@"
  fi
  if [ -n "${E2E_IN_NETWORK_NAMESPACE:-}" ]; then ip link set lo up || exit 1; fi
}

# Ends the case as failed: the reason, a screenshot, the windows and the last lines of
# the program's and the services' logs.
fail() {
  echo "FAIL: $*" >&2
  session_screenshot "$SESSION_DIR/failure.png" 2>/dev/null || true
  if declare -F e2e_show_windows >/dev/null; then
    echo "--- windows" >&2
    e2e_show_windows >&2 || true
  fi
  echo "--- program log" >&2
  tail -n 20 "$SESSION_DIR/program.log" >&2 2>/dev/null || true
  echo "--- services log" >&2
  tail -n 20 "${SERVICES_LOG:-/dev/null}" >&2 || true
  exit 1
}

# Whether the files $1 and $2 hold the same bytes.
same_bytes() { [ -e "$1" ] && cmp -s "$1" "$2"; }

# The program's skin files, written into its current directory (RUN_DIR) before anything else.
expect_skin_files() {
  local file
  for file in jedata.dll 皮肤.she; do
    session_wait_for 10 test -s "$RUN_DIR/$file" || fail "skin file $file not written"
  done
}

# Waits up to $1 seconds for the program to end and expects exit code 0.
expect_clean_exit() {
  session_wait_for "$1" session_program_ended || fail "the program did not end"
  ((PROGRAM_STATUS == 0)) || fail "the program ended with exit code $PROGRAM_STATUS"
}

# After a make of style 3 with the words $1: one post of them, accepted, and the picture
# it named fetched; that picture is fetched once more into $SESSION_DIR/served.jpg.
expect_the_sign_made() {
  local words=$1 posts picture
  session_wait_for 60 grep -q '"GET /pic/' "$SERVICES_LOG" || fail "no picture fetched"
  posts=$(grep '"POST ' "$SERVICES_LOG")
  [ "$(wc -l <<<"$posts")" = 1 ] || fail "expected one post, got: $posts"
  grep -qF "\"POST /p/re105.php\" 200 " <<<"$posts" || fail "post of style 3 not accepted: $posts"
  grep -qF "style=3 words=\"$words\" " <<<"$posts" || fail "posted words differ: $posts"
  picture=$(sed -n 's/.* picture=\(\/pic\/[0-9a-f]*\.jpg\).*/\1/p' <<<"$posts")
  session_fetch "${SERVICE_URL%/}$picture" "$SESSION_DIR/served.jpg" ||
    fail "cannot fetch $picture again"
}

# After a save: the desktop holds the served picture under the sign's file name.
expect_the_sign_saved() {
  session_wait_for 30 same_bytes "$DESKTOP_DIR/举心形牌子照.jpg" "$SESSION_DIR/served.jpg" ||
    fail "the desktop holds no copy of the served picture: $(ls -l "$DESKTOP_DIR")"
}

# The update package of 2.5 MB, as served ($SESSION_DIR/served.zip), on the desktop,
# fetched in three range requests.
expect_the_package_downloaded() {
  local ranges name=${PACKAGE_PATH##*/}
  session_wait_for 120 same_bytes "$DESKTOP_DIR/$name" "$SESSION_DIR/served.zip" ||
    fail "$name on the desktop differs from the package: $(ls -l "$DESKTOP_DIR")"
  ranges=$(grep -c "\"GET $PACKAGE_PATH\" 206 " "$SERVICES_LOG")
  ((ranges == 3)) || fail "expected three range requests for 2.5 MB, saw $ranges"
}

# The program's diagnostic log (its standard error, in $SESSION_DIR/program.log) holds,
# within 30 seconds, a line of a failure whose text has $1 in it.
expect_logged() {
  session_wait_for 30 grep -qF -- "$1" "$SESSION_DIR/program.log" ||
    fail "no line in the program's log with: $1"
  grep -F -- "$1" "$SESSION_DIR/program.log" | grep -q '^signmaker: ' || fail "the line for $1 is no log line"
}

# After a make of style 3 whose post was accepted: the picture it named was fetched.
expect_a_picture_fetched() {
  session_wait_for 60 grep -q '"GET /pic/' "$SERVICES_LOG" || fail "no picture fetched"
}

# A folder where the saved picture of style 3 would go, so that the save cannot write.
block_the_saved_picture() { mkdir "$DESKTOP_DIR/举心形牌子照.jpg"; }

# The desktop holds nothing but what block_the_saved_picture put there.
expect_nothing_saved() {
  local others
  others=$(find "$DESKTOP_DIR" -mindepth 1 -not -path "$DESKTOP_DIR/举心形牌子照.jpg")
  [ -z "$others" ] || fail "the desktop holds what no save should have written: $others"
}

# A desktop folder name with letters that GBK lacks, as users in many countries have.
FOREIGN_DESKTOP_NAME="Øyvind Ærø"
