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

# With E2E_SCREENSHOTS set to a folder, a screenshot of the display as it is now goes
# there as BUILD-CASE-DPIdpi-$1.png (BUILD: E2E_BUILD, linux or windows, which the case
# script sets), for people to look at; without it, nothing happens.
keep_screenshot() {
  [ -n "${E2E_SCREENSHOTS:-}" ] || return 0
  mkdir -p "$E2E_SCREENSHOTS" && session_screenshot "$E2E_SCREENSHOTS/$E2E_BUILD-$case-${dpi}dpi-$1.png"
}

# The host of URL $1.
host_of() {
  local host=${1#*://}
  echo "${host%%[/:]*}"
}

# No request of the program posted words: none reached the services.
expect_nothing_posted() {
  ! grep -q '"POST ' "$SERVICES_LOG" || fail "words were posted: $(grep '"POST ' "$SERVICES_LOG")"
}

# The words of the line that the sign cannot carry, typed in the failures case: a
# character that GB2312 lacks (镕) and one that GBK lacks (한), and the names the program
# gives them.
UNCARRIED_WORDS="朱镕基 한"
UNCARRIED_NAMES="镕 U+D55C"

# Whether the files $1 and $2 hold the same bytes.
same_bytes() { [ -e "$1" ] && cmp -s "$1" "$2"; }

# The program's skin files, written into its skin folder (SKIN_DIR: the current folder,
# RUN_DIR, on Windows; its own cache folder on Linux) before anything else, and nothing
# into the folder it was started from when that is another.
expect_skin_files() {
  local file
  for file in jedata.dll 皮肤.she; do
    session_wait_for 10 test -s "$SKIN_DIR/$file" || fail "skin file $file not written into $SKIN_DIR"
  done
  if [ "$SKIN_DIR" != "$RUN_DIR" ] && [ -n "$(ls -A "$RUN_DIR")" ]; then
    fail "the program wrote into the folder it was started from: $(ls -A "$RUN_DIR")"
  fi
}

# Waits up to $1 seconds for the program to end and expects exit code 0.
expect_clean_exit() {
  session_wait_for "$1" session_program_ended || fail "the program did not end"
  ((PROGRAM_STATUS == 0)) || fail "the program ended with exit code $PROGRAM_STATUS"
}

# The form of style 3 behind its words.
STYLE3_TAIL="id1609=vobta&id1608=vobta_com&id1=117&id2=&id3=&id4=%23D29FA6&idi=vobta&id5=364&id6=1"

# The tag of the picture that the log line $1 names.
_picture_tag() { sed -n 's/.* picture=\([0-9a-f]*\).*/\1/p' <<<"$1"; }

_posts_logged() { [ "$(grep -c '"POST ' "$SERVICES_LOG")" = "$1" ]; }

# After a make of style 3 with the words $1: one post of them, accepted, and the picture
# it named fetched; the log tells their size but holds not the words. The same words,
# posted again here, name the same picture (its address carries them, sealed), which is
# fetched once more into $SESSION_DIR/served.jpg.
expect_the_sign_made() {
  local words=$1 posts made again picture
  session_wait_for 60 grep -q '"GET /pic/' "$SERVICES_LOG" || fail "no picture fetched"
  posts=$(grep '"POST ' "$SERVICES_LOG")
  [ "$(wc -l <<<"$posts")" = 1 ] || fail "expected one post, got: $posts"
  grep -qF "\"POST /p/re105.php\" 200 " <<<"$posts" || fail "post of style 3 not accepted: $posts"
  grep -qF " style=3 words=$(printf %s "$words" | wc -c)B " <<<"$posts" || fail "posted words differ: $posts"
  ! grep -qF -- "$words" "$SERVICES_LOG" || fail "the services' log holds the words"
  made=$(_picture_tag "$posts")
  grep -q "\"GET /pic/\[sealed\]\" 200 .* picture=$made" "$SERVICES_LOG" || fail "the picture made was not fetched"
  session_fetch "${SERVICE_URL%/}/p/re105.php" "$SESSION_DIR/page.html" \
    --data-urlencode "id=$words" --data-raw "$STYLE3_TAIL" || fail "cannot post the words again"
  session_wait_for 10 _posts_logged 2 || fail "the second post is not logged"
  again=$(grep '"POST ' "$SERVICES_LOG" | tail -n 1)
  [ "$(_picture_tag "$again")" = "$made" ] || fail "the same words name another picture: $posts / $again"
  picture=$(sed -n 's/.*"\.\.\/\(pic\/[^"]*\)".*/\1/p' "$SESSION_DIR/page.html")
  session_fetch "${SERVICE_URL%/}/$picture" "$SESSION_DIR/served.jpg" || fail "cannot fetch $picture again"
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

# A folder where the skin engine would go in the skin folder $1, before the program
# starts, so that the skin cannot be written there.
block_the_skin_files() { mkdir -p "$1/jedata.dll"; }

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

# What a person sees, read from a screenshot's pixels (ImageMagick's convert). Positions
# are the screenshot's; lengths in the window definitions' pixels go through session_px.

# The pixels of screenshot $1 in the rectangle at ($2, $3) of $4 x $5, one a line:
# "x y red green blue", x and y relative to the rectangle.
_screenshot_pixels() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -depth 8 txt:- |
    sed -n 's/^\([0-9]*\),\([0-9]*\): *(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3 \4 \5/p'
}

# awk conditions on a pixel line: the skin's amber (its buttons, the current tab's mark),
# the warm edge round its buttons (brown, or light when the button has the focus), light
# text, and a dark ground.
_amber='($3 >= 150 && $3 - $5 >= 90 && $4 > $5 && $4 < $3)'
_edge='(!'"$_amber"' && $3 >= 100 && $3 - $5 >= 40)'
_light='($3 >= 190 && $4 >= 190 && $5 >= 190)'
_dark='($3 <= 60 && $4 <= 60 && $5 <= 60)'

# In screenshot $1, the tab strip at ($2, $3) of $4 x $5 (from the tab control's top down
# to the page's, over the first tab) shows the current tab: the amber mark along its top
# and its light title.
expect_tab_strip_shown() {
  local shot=$1 x=$2 y=$3 width=$4 height=$5 found
  ((height >= $(session_px 10))) || fail "the page covers the tab strip (${height} pixels of it left)"
  found=$(_screenshot_pixels "$shot" "$x" "$y" "$width" "$height" |
    awk -v top=$((height / 3)) -v run="$(session_px 20)" "
      $_amber && \$2 < top { amber[\$2]++ }
      $_light { light++ }
      END { for (row in amber) if (amber[row] >= run) mark = 1; print (mark ? \"mark\" : \"no-mark\"), light + 0 }")
  [[ $found == mark\ * ]] || fail "no current tab's mark in the tab strip ($found)"
  ((${found#* } >= 10)) || fail "no tab title in the tab strip ($found)"
}

# Whether, in screenshot $1, the button whose middle lies in column $2 shows whole above
# the lower edge of the window's inside, which reaches from row $3 down to row $4
# (excluded): below its lowest amber row comes its own edge, inside the window. Sets
# BUTTON_EDGE to that row (-1 when the column has no amber, 0 when no edge follows it).
button_whole() {
  BUTTON_EDGE=$(_screenshot_pixels "$1" "$2" "$3" 1 $(($4 - $3)) |
    awk -v top="$3" "$_amber { lowest = \$2; edge = 0 } $_edge && lowest != \"\" && \$2 == lowest + 1 { edge = top + \$2 }
      END { print (lowest == \"\" ? -1 : edge) }")
  ((BUTTON_EDGE > 0))
}

# In screenshot $1, the button $2 whose middle lies in column $3 shows whole above the
# lower edge of the window's inside, from row $4 down to row $5 (excluded).
expect_button_whole() {
  local shot=$1 name=$2
  shift 2
  button_whole "$shot" "$@" && return 0
  ((BUTTON_EDGE == 0)) || fail "no button $name in column $1"
  fail "the button $name is cut: no lower edge below its face, above the window's edge at row $3"
}

# Whether screenshot $1 shows light text on a dark ground at ($2, $3) of $4 x $5. Sets
# LIGHT_ON_DARK to the counts of the rectangle's pixels: "all dark light".
light_on_dark() {
  local all dark light
  LIGHT_ON_DARK=$(_screenshot_pixels "$1" "$2" "$3" "$4" "$5" |
    awk "{ all++ } $_dark { dark++ } $_light { light++ } END { print all + 0, dark + 0, light + 0 }")
  read -r all dark light <<<"$LIGHT_ON_DARK"
  ((all > 0 && dark * 2 >= all && light >= 15))
}

# Whether screenshot $1 is in colour at ($2, $3) of $4 x $5: most of its pixels far from
# grey, as a picture is where a window's grounds and texts are not.
colourful() {
  _screenshot_pixels "$1" "$2" "$3" "$4" "$5" |
    awk '{ all++; hi = $3; lo = $3; if ($4 > hi) hi = $4; if ($5 > hi) hi = $5; if ($4 < lo) lo = $4; if ($5 < lo) lo = $5
           if (hi - lo >= 40) coloured++ } END { exit !(all > 0 && coloured * 2 >= all) }'
}

# In screenshot $1, the box $2 at ($3, $4) of $5 x $6 shows light text on a dark ground.
expect_light_on_dark() {
  local shot=$1 name=$2
  shift 2
  light_on_dark "$shot" "$@" || fail "the box $name shows no light text on a dark ground (pixels: all dark light = $LIGHT_ON_DARK)"
}

# The slow sign service and the clipboard: what the cases of a make that waits and of the
# keyboard and clipboard share.

# Starts tests/e2e/slow_service.py, which holds every post for $1 seconds, and leads the
# sign service's host to it; the version channel and the package stay with the stand-in
# services, started first. Sets SLOW_LOG (its log: "POST PATH", "answered PATH",
# "closed PATH AFTER").
start_slow_service() {
  local port_file=$SESSION_DIR/slow.port authority port
  SLOW_LOG=$SESSION_DIR/slow.log
  : >"$SLOW_LOG"
  : >"$port_file"
  python3 "$root/tests/e2e/slow_service.py" "$port_file" "$SLOW_LOG" "$1" 2>"$SESSION_DIR/slow.err" &
  session_pids+=($!)
  session_wait_for 30 test -s "$port_file" || return 1
  port=$(head -n1 "$port_file")
  authority=${SERVICE_URL#http://}
  authority=${authority%%/*}
  [[ $authority == *:* ]] || authority+=:80
  SIGNMAKER_CONNECT_TO=$(tr , '\n' <<<"$SIGNMAKER_CONNECT_TO" | sed "s|^$authority:.*|$authority:127.0.0.1:$port|" |
    paste -sd,)
  export SIGNMAKER_CONNECT_TO
}

# The window $1 answers the window manager's ping (_NET_WM_PING) within two seconds;
# $2 says when.
expect_ping_answered() {
  "$E2E_PING_WINDOW" "$1" 2000 || fail "no answer to the window manager's ping $2"
}

# The types on the clipboard, one a line.
clipboard_types() { timeout 10 xclip -selection clipboard -o -t TARGETS 2>/dev/null; }

# The clipboard holds, as PNG, a picture of the size of the served picture
# ($SESSION_DIR/served.jpg); $1 says how it got there.
expect_picture_on_clipboard() {
  local types size served
  types=$(clipboard_types)
  grep -qx image/png <<<"$types" || fail "no PNG on the clipboard after $1 (types: $(paste -sd' ' <<<"$types"))"
  timeout 10 xclip -selection clipboard -o -t image/png >"$SESSION_DIR/clipboard.png" 2>/dev/null
  size=$(identify -format '%wx%h' "$SESSION_DIR/clipboard.png" 2>/dev/null)
  served=$(identify -format '%wx%h' "$SESSION_DIR/served.jpg")
  [ "$size" = "$served" ] || fail "the clipboard's PNG after $1 is ${size:-no picture}, the served picture $served"
}

# Empties the clipboard of pictures: it holds a text of the test's own (xclip serves it
# from the background until another program takes the clipboard or the display ends).
clear_clipboard() { printf 'not a picture' | xclip -selection clipboard -i 2>/dev/null; }
