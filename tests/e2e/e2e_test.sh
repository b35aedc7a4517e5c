#!/usr/bin/env bash
# One end-to-end case: the real program against the stand-in services on a private
# Xvfb display, with its own HOME, desktop and scratch folder.
#   e2e_test.sh CASE SIGNMAKER SIGNMAKER-SERVICES E2E-CLOSE-WINDOW [DPI]
# CASE: same_version  the published version is the program's: make and save a sign
#       other_version another version is published: notice, update window, package
#       unread_version  no version server can be reached: a notice that says so, the
#                     update window, whose download fails and says why, the end
#       offline       no network at all: notice, exit code 0, no request
#       foreign_desktop  the desktop folder's name has letters GBK lacks: make and save
#       failures      a skin that cannot be written, words the sign cannot carry, a save
#                     before any make, a save that cannot write, a make whose post finds
#                     no server: each told in a message box and logged
#       slow_make     a service that holds the post for 8 s: the window answers the window
#                     manager's ping and opens the picture's menu meanwhile; Esc gives the
#                     make up, the connection closes, the program ends cleanly
#       keys_clipboard  a make and a save by the keyboard alone, the picture copied with
#                     Ctrl+C and with the picture's menu, read back from the clipboard
# E2E_PING_WINDOW names e2e_ping_window. With E2E_SCREENSHOTS set to a folder, the cases
# leave there the screenshots a person is to look at.
# DPI: the display's, 96 (the default) or more; Qt scales the program by DPI / 96.
# Exits 0 on success, 1 on failure, 77 when the case cannot run on this machine.
set -uo pipefail
case=$1 program=$2 services=$3 close_window=$4 dpi=${5:-96}
root=$(cd "$(dirname "$0")/../.." && pwd)
E2E_BUILD=linux
# Built beside e2e_close_window.
window_icon=$(dirname "$close_window")/e2e_window_icon

source "$root/tests/e2e/e2e_checks.sh"
e2e_offline_in_own_network "$case" "$0" "$@"

SESSION_DIR=$(mktemp -d "${TMPDIR:-/tmp}/signmaker-e2e-$case.XXXXXX")
source "$root/scripts/lib/stand_in_session.sh"
passed=0
finish() {
  session_stop
  if ((passed)); then rm -rf "$SESSION_DIR"; else echo "kept for a look: $SESSION_DIR" >&2; fi
}
trap finish EXIT
session_set_dpi "$dpi"

# Window $1 in a fresh screenshot $2: sets WINDOW_X, WINDOW_Y, WINDOW_W and WINDOW_H to
# its inside (the whole X window: Xvfb has no window manager to frame it).
shoot_window() {
  session_window_origin "$1"
  session_screenshot "$2"
}

# Whether the status box of main window $1 shows light text on a dark ground in a fresh
# screenshot $2.
_status_shown() {
  shoot_window "$1" "$2" &&
    light_on_dark "$2" $((WINDOW_X + $(session_px $((PAGE_X + 212))))) $((WINDOW_Y + $(session_px $((PAGE_Y + 463))))) \
      "$(session_px 184)" "$(session_px 29)"
}

# Window $1 carries the program's icon: a picture of it with the amber of its sign.
expect_program_icon() {
  local pictures
  pictures=$("$window_icon" "$1") || fail "cannot read the icon of window $1"
  awk '$2 >= 20 { found = 1 } END { exit !found }' <<<"$pictures" ||
    fail "window $1 does not carry the program's icon (its pictures: ${pictures:-none})"
}

# The make in main window $1 has ended and shows its picture: the middle of the picture
# area is in colour. (The make runs beside the window, which takes the save button back
# once the picture shows.)
_picture_shown() {
  shoot_window "$1" "$SESSION_DIR/make-ended.png" &&
    colourful "$SESSION_DIR/make-ended.png" $((WINDOW_X + $(session_px $((PAGE_X + 370))))) \
      $((WINDOW_Y + $(session_px $((PAGE_Y + 178))))) "$(session_px 100)" "$(session_px 100)"
}
expect_the_make_ended() { session_wait_for 30 _picture_shown "$1" || fail "no picture shows after the make"; }

# The main window $1 as a person sees it, once the status box shows its text: the tab
# strip above the page, both buttons whole, the status box's light text on black.
expect_main_window_seen() {
  local shot=$SESSION_DIR/main-window.png
  session_wait_for 10 _status_shown "$1" "$shot" ||
    fail "the status box shows no light text on a dark ground (pixels: all dark light = $LIGHT_ON_DARK)"
  expect_tab_strip_shown "$shot" "$WINDOW_X" "$WINDOW_Y" "$(session_px 100)" $(($(session_px "$PAGE_Y") - 1))
  expect_button_whole "$shot" 马上制作 $((WINDOW_X + $(session_px $((PAGE_X + 250))))) "$WINDOW_Y" \
    $((WINDOW_Y + WINDOW_H))
  expect_button_whole "$shot" 保存举牌 $((WINDOW_X + $(session_px $((PAGE_X + 350))))) "$WINDOW_Y" \
    $((WINDOW_Y + WINDOW_H))
}

case $case in
same_version)
  session_start_services "$services" || fail "services"
  session_start_display || fail "display"
  session_start_program "$program"
  session_wait_window_named "$MAIN_WINDOW_TITLE" 60 || fail "no main window"
  main=$FOUND_WINDOW
  expect_skin_files
  expect_program_icon "$main"

  words="E2E 举牌 test 42"
  session_make_sign "$main" 3 "$words"
  expect_the_sign_made "$words"
  expect_the_make_ended "$main"

  session_save_sign "$main"
  expect_the_sign_saved
  expect_main_window_seen "$main"

  "$close_window" "$main" || fail "cannot close the main window"
  expect_clean_exit 30
  ;;

other_version)
  session_start_services "$services" --publish-version 6.5 --package-size 2500000 || fail "services"
  session_fetch "$PACKAGE_URL" "$SESSION_DIR/served.zip" ||
    fail "cannot fetch the package"
  session_start_display || fail "display"
  session_start_program "$program"
  session_wait_window_named "砚禾提示您！" 60 || fail "no update notice"
  expect_skin_files
  session_keys "$FOUND_WINDOW" Return

  session_wait_window_named "$UPDATE_WINDOW_TITLE" 30 || fail "no update window"
  update=$FOUND_WINDOW
  shot=$SESSION_DIR/update-window.png
  session_wait_for 10 eval 'shoot_window "$update" "$shot" &&
    button_whole "$shot" $((WINDOW_X + $(session_px 648))) "$WINDOW_Y" $((WINDOW_Y + WINDOW_H))'
  expect_button_whole "$shot" 手动下载 $((WINDOW_X + $(session_px 648))) "$WINDOW_Y" $((WINDOW_Y + WINDOW_H))
  expect_the_package_downloaded
  [ -z "$(session_program_windows | grep -vx "$update")" ] || fail "another window is visible"

  "$close_window" "$update" || fail "cannot close the update window"
  expect_clean_exit 30
  ;;

unread_version)
  session_route_to_closed_port "$services" || fail "routes"
  session_start_display || fail "display"
  session_start_program "$program"
  session_wait_window_named "砚禾提示您！" 60 || fail "no version notice"
  expect_logged "version check: GET ${VERSION_URL%/}/fcg-bin/cgi_get_portrait.fcg?uins=509183726: cannot connect"
  sleep 0.5  # for the screenshot alone: the notice drawn
  keep_screenshot version-notice
  session_keys "$FOUND_WINDOW" Return

  session_wait_window_named "$UPDATE_WINDOW_TITLE" 30 || fail "no update window"
  update=$FOUND_WINDOW
  session_wait_window_named "信息：" 60 || fail "no notice of the failed update"
  expect_logged "download $PACKAGE_URL: size probe: cannot connect"
  sleep 0.5  # for the screenshot alone: the notice drawn
  keep_screenshot update-failure
  session_keys "$FOUND_WINDOW" Return
  "$close_window" "$update" || fail "cannot close the update window"
  expect_clean_exit 30
  ;;

foreign_desktop)
  session_start_services "$services" || fail "services"
  session_start_display || fail "display"
  SESSION_DESKTOP_NAME=$FOREIGN_DESKTOP_NAME
  session_start_program "$program"
  session_wait_window_named "$MAIN_WINDOW_TITLE" 60 || fail "no main window"
  main=$FOUND_WINDOW
  words="E2E 举牌 desk"
  session_make_sign "$main" 3 "$words"
  expect_the_sign_made "$words"
  expect_the_make_ended "$main"
  session_save_sign "$main"
  expect_the_sign_saved
  "$close_window" "$main" || fail "cannot close the main window"
  expect_clean_exit 30
  ;;

failures)
  session_start_services "$services" || fail "services"
  session_start_display || fail "display"
  block_the_skin_files "$SESSION_DIR/home/.cache/signmaker"
  session_start_program "$program"
  session_wait_window_named "信息：" 60 || fail "no notice that the skin was not applied"
  session_keys "$FOUND_WINDOW" Return
  expect_logged "skin: write $SKIN_DIR/jedata.dll: "
  session_wait_window_named "$MAIN_WINDOW_TITLE" 60 || fail "no main window"
  main=$FOUND_WINDOW

  session_make_sign "$main" 3 "$UNCARRIED_WORDS"
  session_wait_window_named "信息：" 30 || fail "no notice of the words the sign cannot carry"
  session_keys "$FOUND_WINDOW" Return
  expect_logged "make: refuse the first line: the sign cannot carry $UNCARRIED_NAMES"
  expect_nothing_posted

  session_save_sign "$main"
  session_wait_window_named "信息：" 30 || fail "no notice that there is nothing to save"
  session_keys "$FOUND_WINDOW" Return
  expect_nothing_saved

  block_the_saved_picture
  session_make_sign "$main" 3 "E2E fail"
  expect_a_picture_fetched
  expect_the_make_ended "$main"
  session_save_sign "$main"
  session_wait_window_named "信息：" 30 || fail "no notice of the failed save"
  session_keys "$FOUND_WINDOW" Return
  expect_logged "save $DESKTOP_DIR/举心形牌子照.jpg: "
  expect_nothing_saved

  session_stop_services
  session_click_control "$main" 200 500 100 50
  session_wait_window_named "信息：" 60 || fail "no notice of the failed make"
  session_keys "$FOUND_WINDOW" Return
  expect_logged "make: POST ${SERVICE_URL%/}/p/re105.php: cannot connect"

  "$close_window" "$main" || fail "cannot close the main window"
  expect_clean_exit 30
  ;;

slow_make)
  session_start_services "$services" || fail "services"
  start_slow_service 8 || fail "slow service"
  session_start_display || fail "display"
  session_start_program "$program"
  session_wait_window_named "$MAIN_WINDOW_TITLE" 60 || fail "no main window"
  main=$FOUND_WINDOW
  session_make_sign "$main" 3 "慢慢来"
  session_wait_for 10 grep -q '^POST ' "$SLOW_LOG" || fail "no post reached the slow service"

  # While the service holds the post, the window answers and opens the picture's menu.
  expect_ping_answered "$main" "while the service holds the post"
  session_window_origin "$main"
  xdotool mousemove --sync $((WINDOW_X + $(session_px $((PAGE_X + 420))))) \
    $((WINDOW_Y + $(session_px $((PAGE_Y + 228))))) click 3
  session_wait_for 10 eval '[ "$(session_program_windows | wc -l)" -ge 2 ]' || fail "no menu on the picture"
  session_screenshot "$SESSION_DIR/menu.png"
  keep_screenshot make-menu
  expect_light_on_dark "$SESSION_DIR/menu.png" 状态 $((WINDOW_X + $(session_px $((PAGE_X + 212))))) \
    $((WINDOW_Y + $(session_px $((PAGE_Y + 463))))) "$(session_px 184)" "$(session_px 29)"
  xdotool key Escape
  session_wait_for 10 eval '[ "$(session_program_windows | wc -l)" -eq 1 ]' || fail "the menu stays open"
  grep -q '^answered ' "$SLOW_LOG" && fail "the service answered before the make was given up"

  # Esc gives the make up: the connection closes long before the service would answer.
  session_keys "$main" Escape
  expect_logged "make: POST ${SERVICE_URL%/}/p/re105.php: given up by the caller"
  session_wait_for 5 grep -q '^closed ' "$SLOW_LOG" || fail "the post's connection stayed open: $(cat "$SLOW_LOG")"
  expect_ping_answered "$main" "after the make was given up"
  "$close_window" "$main" || fail "cannot close the main window"
  expect_clean_exit 30
  ;;

keys_clipboard)
  session_start_services "$services" || fail "services"
  session_start_display || fail "display"
  session_start_program "$program"
  session_wait_window_named "$MAIN_WINDOW_TITLE" 60 || fail "no main window"
  main=$FOUND_WINDOW
  # The first row clicked, then keys alone: down to style 3, Tab to the first line (its
  # words stay), Tab to the make button, Return.
  session_click "$main" $((PAGE_X + 100)) $((PAGE_Y + 40))
  session_keys "$main" Down Down Down Tab Tab
  keep_screenshot make-button-focused
  xdotool key Return
  expect_the_sign_made 砚禾网络
  expect_the_make_ended "$main"
  xdotool key ctrl+s
  expect_the_sign_saved

  # Ctrl+C away from the first line, and the picture's menu.
  session_click "$main" $((PAGE_X + 100)) $((PAGE_Y + 40))
  xdotool key ctrl+c
  session_wait_for 10 eval 'clipboard_types | grep -qx image/png' || fail "no picture on the clipboard after Ctrl+C"
  expect_picture_on_clipboard Ctrl+C
  timeout 10 xclip -selection clipboard -o -t image/jpeg >"$SESSION_DIR/clipboard.jpg" 2>/dev/null
  same_bytes "$SESSION_DIR/clipboard.jpg" "$SESSION_DIR/served.jpg" || fail "the clipboard lacks the picture as it came"
  clear_clipboard
  session_window_origin "$main"
  xdotool mousemove --sync $((WINDOW_X + $(session_px $((PAGE_X + 420))))) \
    $((WINDOW_Y + $(session_px $((PAGE_Y + 228))))) click 3
  session_wait_for 10 eval '[ "$(session_program_windows | wc -l)" -ge 2 ]' || fail "no menu on the picture"
  xdotool key Down Return
  session_wait_for 10 eval 'clipboard_types | grep -qx image/png' || fail "no picture on the clipboard after 复制图片"
  expect_picture_on_clipboard 复制图片

  "$close_window" "$main" || fail "cannot close the main window"
  expect_clean_exit 30
  ;;

offline)
  session_start_services "$services" || fail "services"
  session_start_display || fail "display"
  session_start_program "$program"
  session_wait_window_named "信息：" 60 || fail "no offline notice"
  expect_skin_files
  session_keys "$FOUND_WINDOW" Return
  expect_clean_exit 30
  [ ! -s "$SERVICES_LOG" ] || fail "requests were sent: $(cat "$SERVICES_LOG")"
  ;;

*)
  echo "unknown case $case" >&2
  exit 2
  ;;
esac
passed=1
echo "passed: $case"
