# Shell functions for the Windows program under Wine, beside stand_in_session.sh
# (source that first, then wine_prefix.sh, then this): the program started in the
# session's scratch folder, its windows found on Wine's desktop through window_probe.exe
# (tests/e2e/win32/), and worked with xdotool as a person would. Wine's desktop covers
# the X display from its top-left corner, so Windows' screen positions are the display's.
#
# The caller sets WINDOW_PROBE to window_probe.exe and has called wine_prefix_ready.

# Runs window_probe.exe with the arguments given, bounded in time.
wine_probe() { timeout 30 wine "$WINDOW_PROBE" "$@" 2>/dev/null | tr -d '\r'; }

# Starts the Windows program ($1) under Wine in RUN_DIR, $SESSION_DIR/run, which becomes
# its current folder, where it writes its skin files. The program runs from a copy alone
# in a folder of its own, $SESSION_DIR/program: it needs nothing beside it. With $2 =
# in-place it runs where it is instead, and its own folder is RUN_DIR, as for someone who
# unpacked it and started it there. The desktop is the folder SESSION_DESKTOP_NAME
# (stand_in_session.sh) in the user's folder, set as the desktop of the user's shell
# folders; it is emptied first, and DESKTOP_DIR set to it. The program writes its skin
# files into its current folder: SKIN_DIR is RUN_DIR. Sets PROGRAM_PID; the exit code of
# the wine command is the program's. Output goes to $SESSION_DIR/program.log.
wine_session_start_program() {
  local program
  if [ "${2:-}" = in-place ]; then
    program=$(realpath "$1")
    RUN_DIR=$(dirname "$program")
  else
    program=$SESSION_DIR/program/$(basename "$1")
    RUN_DIR=$SESSION_DIR/run
    mkdir -p "$SESSION_DIR/program" "$RUN_DIR"
    cp "$1" "$program"
  fi
  SKIN_DIR=$RUN_DIR
  DESKTOP_DIR=$WINE_USER_DIR/$SESSION_DESKTOP_NAME
  mkdir -p "$DESKTOP_DIR"
  find "$DESKTOP_DIR" -mindepth 1 -delete
  local folders='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders'
  DISPLAY= timeout 60 wine reg add "$folders" /v Desktop /t REG_EXPAND_SZ \
    /d "%USERPROFILE%\\$SESSION_DESKTOP_NAME" /f >/dev/null 2>&1 || return 1
  (cd "$RUN_DIR" && exec timeout 600 wine "$program") >"$SESSION_DIR/program.log" 2>&1 &
  PROGRAM_PID=$!
  session_pids+=("$PROGRAM_PID")
}

# The visible top-level windows: HWND x y width height title, tab-separated.
wine_session_windows() { wine_probe windows; }

# The first window for which the awk condition $1 holds (fields: $1 HWND, $2 x, $3 y,
# $4 width, $5 height, $6 title); $2 is available to it as `value`.
_wine_window_where() {
  local line
  line=$(wine_session_windows | awk -F'\t' -v value="$2" "$1 { print; exit }")
  [ -n "$line" ] || return 1
  IFS=$'\t' read -r FOUND_WINDOW WINDOW_X WINDOW_Y _ <<<"$line"
}

# Waits up to $2 seconds for a visible window titled $1; sets FOUND_WINDOW (its HWND)
# and WINDOW_X, WINDOW_Y (its top-left corner).
wine_session_wait_window_named() {
  FOUND_WINDOW=
  session_wait_for "$2" _wine_window_where '$6 == value' "$1"
}

# The screen rectangle of window $1's client area: sets WINDOW_X, WINDOW_Y, WINDOW_W and
# WINDOW_H.
wine_session_client() {
  local line
  line=$(wine_probe client "$1")
  [ -n "$line" ] || return 1
  IFS=$'\t' read -r WINDOW_X WINDOW_Y WINDOW_W WINDOW_H <<<"$line"
}

# The control of window $1 of class $2 whose text is $3 ("" for any): sets CONTROL_X,
# CONTROL_Y, CONTROL_W, CONTROL_H (its screen rectangle). Fails when there is none.
wine_session_control() {
  local line
  line=$(wine_probe controls "$1" | awk -F'\t' -v class="$2" -v text="$3" \
    '$6 == class && (text == "" || $7 == text) { print; exit }')
  [ -n "$line" ] || return 1
  IFS=$'\t' read -r _ CONTROL_X CONTROL_Y CONTROL_W CONTROL_H _ <<<"$line"
}

# Clicks the screen position ($1, $2).
wine_session_click_at() { xdotool mousemove --sync "$1" "$2" click 1; }

# Clicks the centre of window $1's control of class $2 with text $3.
wine_session_click_control() {
  wine_session_control "$1" "$2" "$3" || return 1
  wine_session_click_at $((CONTROL_X + CONTROL_W / 2)) $((CONTROL_Y + CONTROL_H / 2))
}

# In main window $1: selects style row $2 of the style list by clicking the first row
# and moving down with the arrow key, clicks the first line (which empties it), types
# the words $3 and presses the make button. The first line is found by its text: $4, or
# the one it opens with.
wine_session_make_sign() {
  local window=$1 row=$2 words=$3 shown=${4:-砚禾网络}
  wine_session_control "$window" SysListView32 "" || return 1
  # The first row lies below the column header.
  wine_session_click_at $((CONTROL_X + 100)) $((CONTROL_Y + 40))
  if ((row > 0)); then xdotool key --clearmodifiers --delay 100 --repeat "$row" Down; fi
  wine_session_click_control "$window" Edit "$shown" || return 1
  sleep 0.3
  session_type "$words" 80
  wine_session_click_control "$window" Button "马上制作"
}

# In main window $1: presses the save button.
wine_session_save_sign() { wine_session_click_control "$1" Button "保存举牌"; }

# Presses the one button of message box $1.
wine_session_confirm() { wine_session_click_control "$1" Button ""; }

# Closes window $1 as its close button does.
wine_session_close() { wine_probe close "$1" >/dev/null; }
