#!/usr/bin/env bash
# One end-to-end case of the Windows program: signmaker.exe under Wine against the
# stand-in services (the Linux build's) on a private Xvfb display, with Wine's own
# desktop, in a Wine prefix kept for these tests.
#   e2e_win32_test.sh CASE SIGNMAKER.EXE SIGNMAKER-SERVICES WINDOW_PROBE.EXE WINEPREFIX [DPI [in-place]]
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
#                     (which Wine shares with the X display)
# E2E_PING_WINDOW names the Linux tree's e2e_ping_window (the two cases above are skipped
# without it). With E2E_SCREENSHOTS set to a folder, the cases leave there the
# screenshots a person is to look at.
# DPI: the display's (Windows' display scale, Wine's LogPixels), 96 (the default) or more.
# in-place: the program runs from its own folder (an unpacked zip), not from a copy.
# Exits 0 on success, 1 on failure, 77 when the case cannot run on this machine.
#
# The program reaches the stand-in services through its own routing option,
# SIGNMAKER_CONNECT_TO, which the WinInet backend honours as the Linux one does: it
# needs no root and no change to name resolution, and it routes exactly the three host
# names the program uses. Only the offline case needs a namespace, a network namespace
# with nothing but a loopback interface (root), where the system reports no connection.
# Wine's server, Xvfb and the services all start inside it.
set -uo pipefail
case=$1 program=$2 services=$3 probe=$4 prefix=$5 dpi=${6:-96} in_place=${7:-}
root=$(cd "$(dirname "$0")/../.." && pwd)
E2E_BUILD=windows

if [ ! -x "$services" ]; then
  echo "skipped: no stand-in services at $services (the Linux tree builds them)"
  exit 77
fi
if [[ $case == slow_make || $case == keys_clipboard ]] && [ ! -x "${E2E_PING_WINDOW:-}" ]; then
  echo "skipped: no e2e_ping_window at ${E2E_PING_WINDOW:-} (the Linux tree builds it)"
  exit 77
fi
source "$root/tests/e2e/e2e_checks.sh"
e2e_offline_in_own_network "$case" "$0" "$@"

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

e2e_show_windows() { wine_session_windows; }

wine_prefix_ready "$prefix" || fail "cannot make the Wine prefix $prefix"
session_set_dpi "$dpi"
wine_prefix_set_display "$dpi" "$(session_screen_size)" || fail "cannot set the prefix's display"

# The control of window $1 of class $2 with text $3: sets its screen rectangle, as
# wine_session_control does, or fails the case.
control_of() { wine_session_control "$@" || fail "no $2 \"$3\" in window $1"; }

# Message box $1 says $2, and is closed with its button.
expect_message() {
  control_of "$1" Static "$2"
  wine_session_confirm "$1" || fail "no button on the message \"$2\""
}

# Whether the status box at ($2, $3) of $4 x $5 shows light text on a dark ground in a
# fresh screenshot $1.
_status_shown() {
  local inset
  inset=$(session_px 4)
  session_screenshot "$1" && light_on_dark "$1" $(($2 + inset)) $(($3 + inset)) $(($4 - 2 * inset)) $(($5 - 2 * inset))
}

# The main window $1 as a person sees it, once the status box shows the saved sign's
# text: the tab strip above the page, both buttons whole, the status box's light text on
# black.
expect_main_window_seen() {
  local main=$1 shot=$SESSION_DIR/main-window.png tabsX tabsY tabsW button
  control_of "$main" Edit "保存完成！请查看桌面"
  session_wait_for 10 _status_shown "$shot" "$CONTROL_X" "$CONTROL_Y" "$CONTROL_W" "$CONTROL_H" ||
    fail "the status box shows no light text on a dark ground (pixels: all dark light = $LIGHT_ON_DARK)"
  wine_session_client "$main" || fail "no client area of the main window"
  control_of "$main" SysTabControl32 ""
  tabsX=$CONTROL_X tabsY=$CONTROL_Y tabsW=$CONTROL_W
  control_of "$main" SysListView32 ""
  expect_tab_strip_shown "$shot" "$tabsX" "$tabsY" $((tabsW < $(session_px 100) ? tabsW : $(session_px 100))) \
    $((CONTROL_Y - tabsY))
  for button in 马上制作 保存举牌; do
    control_of "$main" Button "$button"
    expect_button_whole "$shot" "$button" $((CONTROL_X + CONTROL_W / 2)) "$WINDOW_Y" $((WINDOW_Y + WINDOW_H))
  done
}

# The X window of the program's window titled $1: under Wine's own desktop each of the
# program's top-level windows is an X window inside the desktop's, read by the program's
# window thread. Sets X_WINDOW.
x_window_named() {
  X_WINDOW=$(xdotool search --name "^$1\$" 2>/dev/null | head -n1)
  [ -n "$X_WINDOW" ] || fail "no X window of the window $1"
}

# Right-clicks the middle of main window $1's picture area and waits for its menu, a
# visible top-level window without a title.
_menu_open() { wine_session_windows | awk -F'\t' '$6 == "" { found = 1 } END { exit !found }'; }
open_picture_menu() {
  control_of "$1" SignmakerPictureArea ""
  xdotool mousemove --sync $((CONTROL_X + CONTROL_W / 2)) $((CONTROL_Y + CONTROL_H / 2)) click 3
  session_wait_for 10 _menu_open || fail "no menu on the picture"
}

# The make in main window $1 has ended and shows its picture: the middle of the picture
# area is in colour.
_picture_shown() {
  session_screenshot "$SESSION_DIR/make-ended.png" &&
    colourful "$SESSION_DIR/make-ended.png" $((CONTROL_X + CONTROL_W / 2 - $(session_px 50))) \
      $((CONTROL_Y + CONTROL_H / 2 - $(session_px 50))) "$(session_px 100)" "$(session_px 100)"
}
expect_the_make_ended() {
  control_of "$1" SignmakerPictureArea ""
  session_wait_for 30 _picture_shown || fail "no picture shows after the make"
}

case $case in
same_version)
  session_start_services "$services" || fail "services"
  session_start_display || fail "display"
  wine_session_start_program "$program" $in_place
  wine_session_wait_window_named "$MAIN_WINDOW_TITLE" 90 || fail "no main window"
  main=$FOUND_WINDOW
  expect_skin_files

  words="E2E 举牌 test 42"
  wine_session_make_sign "$main" 3 "$words" || fail "cannot work the main window"
  expect_the_sign_made "$words"

  wine_session_save_sign "$main" || fail "no save button"
  expect_the_sign_saved
  expect_main_window_seen "$main"

  wine_session_close "$main" || fail "cannot close the main window"
  expect_clean_exit 60
  ;;

other_version)
  session_start_services "$services" --publish-version 6.5 --package-size 2500000 || fail "services"
  session_fetch "$PACKAGE_URL" "$SESSION_DIR/served.zip" ||
    fail "cannot fetch the package"
  session_start_display || fail "display"
  wine_session_start_program "$program" $in_place
  wine_session_wait_window_named "砚禾提示您！" 90 || fail "no update notice"
  expect_skin_files
  wine_session_confirm "$FOUND_WINDOW" || fail "no button on the notice"

  wine_session_wait_window_named "$UPDATE_WINDOW_TITLE" 30 || fail "no update window"
  update=$FOUND_WINDOW
  control_of "$update" Button 手动下载
  wine_session_client "$update" || fail "no client area of the update window"
  shot=$SESSION_DIR/update-window.png
  session_wait_for 10 eval 'session_screenshot "$shot" &&
    button_whole "$shot" $((CONTROL_X + CONTROL_W / 2)) "$WINDOW_Y" $((WINDOW_Y + WINDOW_H))'
  expect_button_whole "$shot" 手动下载 $((CONTROL_X + CONTROL_W / 2)) "$WINDOW_Y" $((WINDOW_Y + WINDOW_H))
  expect_the_package_downloaded
  others=$(wine_session_windows | awk -F'\t' -v update="$update" '$1 != update')
  [ -z "$others" ] || fail "another window is visible: $others"

  wine_session_close "$update" || fail "cannot close the update window"
  expect_clean_exit 60
  ;;

unread_version)
  session_route_to_closed_port "$services" || fail "routes"
  session_start_display || fail "display"
  wine_session_start_program "$program" $in_place
  wine_session_wait_window_named "砚禾提示您！" 90 || fail "no version notice"
  sleep 0.5  # for the screenshot alone: the notice drawn
  keep_screenshot version-notice
  expect_message "$FOUND_WINDOW" \
    "无法读取最新版本（版本服务器 $(host_of "$VERSION_URL")：无法连接服务器），请联系QQ：509183726"
  expect_logged "version check: GET ${VERSION_URL%/}/fcg-bin/cgi_get_portrait.fcg?uins=509183726: "

  wine_session_wait_window_named "$UPDATE_WINDOW_TITLE" 30 || fail "no update window"
  update=$FOUND_WINDOW
  wine_session_wait_window_named "信息：" 60 || fail "no notice of the failed update"
  sleep 0.5  # for the screenshot alone: the notice drawn
  keep_screenshot update-failure
  expect_message "$FOUND_WINDOW" "更新失败（$(host_of "$PACKAGE_URL")：无法连接服务器），请点击“手动下载”"
  expect_logged "download $PACKAGE_URL: size probe: "
  wine_session_close "$update" || fail "cannot close the update window"
  expect_clean_exit 60
  ;;

foreign_desktop)
  session_start_services "$services" || fail "services"
  session_start_display || fail "display"
  SESSION_DESKTOP_NAME=$FOREIGN_DESKTOP_NAME
  wine_session_start_program "$program"
  wine_session_wait_window_named "$MAIN_WINDOW_TITLE" 90 || fail "no main window"
  main=$FOUND_WINDOW
  words="E2E 举牌 desk"
  wine_session_make_sign "$main" 3 "$words" || fail "cannot work the main window"
  expect_the_sign_made "$words"
  wine_session_save_sign "$main" || fail "no save button"
  expect_the_sign_saved
  wine_session_close "$main" || fail "cannot close the main window"
  expect_clean_exit 60
  ;;

failures)
  session_start_services "$services" || fail "services"
  session_start_display || fail "display"
  block_the_skin_files "$SESSION_DIR/run"
  wine_session_start_program "$program"
  wine_session_wait_window_named "信息：" 90 || fail "no notice that the skin was not applied"
  wine_session_confirm "$FOUND_WINDOW" || fail "no button on the notice"
  expect_logged "jedata.dll: "
  wine_session_wait_window_named "$MAIN_WINDOW_TITLE" 90 || fail "no main window"
  main=$FOUND_WINDOW

  wine_session_make_sign "$main" 3 "$UNCARRIED_WORDS" || fail "cannot work the main window"
  wine_session_wait_window_named "信息：" 30 || fail "no notice of the words the sign cannot carry"
  expect_message "$FOUND_WINDOW" "牌子上写不了这些字：${UNCARRIED_NAMES// /、}"
  expect_logged "make: refuse the first line: the sign cannot carry $UNCARRIED_NAMES"
  expect_nothing_posted

  wine_session_save_sign "$main" || fail "no save button"
  wine_session_wait_window_named "信息：" 30 || fail "no notice that there is nothing to save"
  wine_session_confirm "$FOUND_WINDOW" || fail "no button on the notice"
  expect_nothing_saved

  block_the_saved_picture
  wine_session_make_sign "$main" 3 "E2E fail" "$UNCARRIED_WORDS" || fail "cannot work the main window"
  expect_a_picture_fetched
  wine_session_save_sign "$main" || fail "no save button"
  wine_session_wait_window_named "信息：" 30 || fail "no notice of the failed save"
  wine_session_confirm "$FOUND_WINDOW" || fail "no button on the notice"
  expect_logged "举心形牌子照.jpg: "
  expect_nothing_saved

  session_stop_services
  wine_session_click_control "$main" Button "马上制作" || fail "no make button"
  wine_session_wait_window_named "信息：" 60 || fail "no notice of the failed make"
  wine_session_confirm "$FOUND_WINDOW" || fail "no button on the notice"
  expect_logged "make: POST ${SERVICE_URL%/}/p/re105.php: cannot connect"

  wine_session_close "$main" || fail "cannot close the main window"
  expect_clean_exit 60
  ;;

slow_make)
  session_start_services "$services" || fail "services"
  start_slow_service 8 || fail "slow service"
  session_start_display || fail "display"
  wine_session_start_program "$program"
  wine_session_wait_window_named "$MAIN_WINDOW_TITLE" 90 || fail "no main window"
  main=$FOUND_WINDOW
  x_window_named "$MAIN_WINDOW_TITLE"
  wine_session_make_sign "$main" 3 "慢慢来" || fail "cannot work the main window"
  session_wait_for 10 grep -q '^POST ' "$SLOW_LOG" || fail "no post reached the slow service"

  # While the service holds the post, the window answers and opens the picture's menu.
  expect_ping_answered "$X_WINDOW" "while the service holds the post"
  control_of "$main" Edit "正在制作…"
  open_picture_menu "$main"
  keep_screenshot make-menu
  xdotool key Escape
  session_wait_for 10 eval '! _menu_open' || fail "the menu stays open"
  grep -q '^answered ' "$SLOW_LOG" && fail "the service answered before the make was given up"

  # Esc gives the make up: the connection closes long before the service would answer.
  xdotool key Escape
  expect_logged "make: POST ${SERVICE_URL%/}/p/re105.php: given up by the caller"
  session_wait_for 5 grep -q '^closed ' "$SLOW_LOG" || fail "the post's connection stayed open: $(cat "$SLOW_LOG")"
  control_of "$main" Edit "已取消制作"
  expect_ping_answered "$X_WINDOW" "after the make was given up"
  wine_session_close "$main" || fail "cannot close the main window"
  expect_clean_exit 60
  ;;

keys_clipboard)
  session_start_services "$services" || fail "services"
  session_start_display || fail "display"
  wine_session_start_program "$program"
  wine_session_wait_window_named "$MAIN_WINDOW_TITLE" 90 || fail "no main window"
  main=$FOUND_WINDOW
  # The first row clicked, then keys alone: down to style 3, Tab to the first line (its
  # words stay), Tab to the make button, Return.
  control_of "$main" SysListView32 ""
  list_row_x=$((CONTROL_X + 100)) list_row_y=$((CONTROL_Y + 40))
  wine_session_click_at "$list_row_x" "$list_row_y"
  xdotool key --delay 100 Down Down Down Tab Tab
  keep_screenshot make-button-focused
  xdotool key Return
  expect_the_sign_made 砚禾网络
  expect_the_make_ended "$main"
  xdotool key ctrl+s
  expect_the_sign_saved

  # Ctrl+C away from the first line, and the picture's menu: PNG and a device-independent
  # bitmap on the clipboard, which X programs read as image/png and image/bmp.
  wine_session_click_at "$list_row_x" "$list_row_y"
  xdotool key ctrl+c
  session_wait_for 10 eval 'clipboard_types | grep -qx image/png' || fail "no picture on the clipboard after Ctrl+C"
  expect_picture_on_clipboard Ctrl+C
  clipboard_types | grep -qx image/bmp || fail "no bitmap on the clipboard after Ctrl+C: $(clipboard_types | paste -sd' ')"
  clear_clipboard
  open_picture_menu "$main"
  xdotool key Down Return
  session_wait_for 10 eval 'clipboard_types | grep -qx image/png' || fail "no picture on the clipboard after 复制图片"
  expect_picture_on_clipboard 复制图片

  wine_session_close "$main" || fail "cannot close the main window"
  expect_clean_exit 60
  ;;

offline)
  session_start_services "$services" || fail "services"
  session_start_display || fail "display"
  wine_session_start_program "$program" $in_place
  wine_session_wait_window_named "信息：" 90 || fail "no offline notice"
  expect_skin_files
  wine_session_confirm "$FOUND_WINDOW" || fail "no button on the notice"
  expect_clean_exit 60
  [ ! -s "$SERVICES_LOG" ] || fail "requests were sent: $(cat "$SERVICES_LOG")"
  ;;

*)
  echo "unknown case $case" >&2
  exit 2
  ;;
esac
passed=1
echo "passed: $case"
