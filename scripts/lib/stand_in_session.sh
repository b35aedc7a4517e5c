# Shell functions shared by scripts/demo and the end-to-end tests: the stand-in
# services, a private X display, the program run in a scratch folder with its own
# HOME, and driving its main window as a person would. Source it; every process it
# starts is recorded in session_pids and ended by session_stop.
#
# The caller sets SESSION_DIR (an empty folder for this session) before calling
# anything here; everything the session writes goes below it.

session_pids=()

# The display's scale in percent of 96 DPI, 150 for a display of 144 DPI, once a DPI is
# set (session_set_dpi); empty until then, a scale of 100 with the program left to the
# user's own settings. Window positions given to the functions below are in the pixels
# of the window definitions, which the session scales.
SESSION_SCALE=

# The words typed into the window are UTF-8; xdotool reads them in the locale's
# encoding, which on a bare machine (or under CI) may be plain ASCII.
export LC_ALL=C.UTF-8

session_log() { echo "[$(date +%H:%M:%S)] $*" >&2; }

# Waits up to $1 seconds for the command after it to succeed; fails afterwards.
session_wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  while true; do
    if "$@"; then return 0; fi
    if ((SECONDS >= deadline)); then return 1; fi
    sleep 0.1
  done
}

# Ends every process this session started, newest first, and waits for each.
session_stop() {
  local i pid
  for ((i = ${#session_pids[@]} - 1; i >= 0; i--)); do
    pid=${session_pids[i]}
    if kill -0 "$pid" 2>/dev/null; then
      kill -TERM "$pid" 2>/dev/null || true
      session_wait_for 10 eval "! kill -0 $pid 2>/dev/null" || kill -KILL "$pid" 2>/dev/null || true
    fi
    wait "$pid" 2>/dev/null || true
  done
  session_pids=()
}

_session_file_nonempty() { [ -s "$1" ]; }

# Starts signmaker-services ($1) with the options after it, on a free loopback port.
# Sets SERVICES_PORT, SERVICES_PID, SERVICES_LOG (one line per request), SERVICE_URL (the
# sign service's root), VERSION_URL (the version channel's root), PACKAGE_URL and
# PACKAGE_PATH, and exports SIGNMAKER_CONNECT_TO so that the program's three hosts,
# those of this build (signmaker-services --hosts), reach the services.
session_start_services() {
  local program=$1
  shift
  SERVICES_LOG=$SESSION_DIR/services.log
  : >"$SERVICES_LOG"
  : >"$SESSION_DIR/services.port"
  "$program" --port 0 "$@" >"$SESSION_DIR/services.port" 2>"$SERVICES_LOG" &
  SERVICES_PID=$!
  session_pids+=("$SERVICES_PID")
  if ! session_wait_for 30 _session_file_nonempty "$SESSION_DIR/services.port"; then
    session_log "the stand-in services did not start"
    return 1
  fi
  SERVICES_PORT=$(head -n1 "$SESSION_DIR/services.port")
  _session_route_hosts "$program" "$SERVICES_PORT" || return 1
  session_log "stand-in services on port $SERVICES_PORT"
}

# Leads the program's three hosts, those of signmaker-services ($1) of this build, to a
# loopback port where nothing listens, as for servers that cannot be reached: sets the
# URLs as session_start_services does and exports SIGNMAKER_CONNECT_TO. Starts nothing;
# SERVICES_LOG stays empty.
session_route_to_closed_port() {
  local port
  SERVICES_LOG=$SESSION_DIR/services.log
  : >"$SERVICES_LOG"
  # A port the system handed out and took back: nothing listens there.
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])') ||
    return 1
  _session_route_hosts "$1" "$port" || return 1
  session_log "the program's hosts lead to the closed port $port"
}

# Exports SIGNMAKER_CONNECT_TO so that the hosts of signmaker-services $1 (its --hosts)
# reach loopback port $2, and sets SERVICE_URL, VERSION_URL, PACKAGE_URL and PACKAGE_PATH.
_session_route_hosts() {
  local program=$1 port=$2 name url authority
  local -a routes=()
  while read -r name url; do
    if [[ $url != http://* ]]; then
      session_log "the $name service of this build is at $url; a session reaches plain http only"
      return 1
    fi
    authority=${url#http://}
    authority=${authority%%/*}
    [[ $authority == *:* ]] || authority+=:80
    routes+=("$authority:127.0.0.1:$port")
    case $name in
    service) SERVICE_URL=$url ;;
    version) VERSION_URL=$url ;;
    package) PACKAGE_URL=$url PACKAGE_PATH=/${url#http://*/} ;;
    esac
  done < <("$program" --hosts)
  SIGNMAKER_CONNECT_TO=$(IFS=,; echo "${routes[*]}")
  export SIGNMAKER_CONNECT_TO
}

# Ends the stand-in services: from now on the program's requests find no server.
session_stop_services() {
  kill -TERM "$SERVICES_PID" 2>/dev/null || true
  session_wait_for 10 eval "! kill -0 $SERVICES_PID 2>/dev/null" || kill -KILL "$SERVICES_PID" 2>/dev/null || true
  wait "$SERVICES_PID" 2>/dev/null || true
}

# Fetches URL $1 into the file $2 from the services, reaching their hosts as the
# program does; the arguments after them go to curl (a post's data, say).
session_fetch() {
  local route url=$1 file=$2
  local -a routes args=()
  shift 2
  IFS=, read -ra routes <<<"$SIGNMAKER_CONNECT_TO"
  for route in "${routes[@]}"; do args+=(--connect-to "$route"); done
  curl -sf --max-time 10 "${args[@]}" -o "$file" "$@" "$url"
}

# Sets the session up for a display of $1 DPI (96 or more): the screen and the program's
# windows scaled by $1 / 96. Call it before session_start_display.
session_set_dpi() { SESSION_SCALE=$(($1 * 100 / 96)); }

# $1 pixels of a window definition as pixels of the session's display.
session_px() { echo $((($1 * ${SESSION_SCALE:-100} + 50) / 100)); }

# The size of the screen: 1024x768 at 96 DPI, as much more at a higher DPI.
session_screen_size() { echo "$(session_px 1024)x$(session_px 768)"; }

# Starts Xvfb on a free display number and exports DISPLAY.
session_start_display() {
  local numberFile=$SESSION_DIR/display.number
  : >"$numberFile"
  Xvfb -displayfd 3 -screen 0 "$(session_screen_size)x24" -nolisten tcp 3>"$numberFile" \
    >"$SESSION_DIR/xvfb.log" 2>&1 &
  session_pids+=($!)
  if ! session_wait_for 30 _session_file_nonempty "$numberFile"; then
    session_log "Xvfb did not start"
    return 1
  fi
  export DISPLAY=":$(head -n1 "$numberFile")"
  session_log "private display $DISPLAY"
}

# The name of the desktop folder the session gives the program; a case may set another,
# one with letters that GBK lacks, before it starts the program.
SESSION_DESKTOP_NAME=Desktop

# Starts the program ($1) in the scratch folder RUN_DIR, $SESSION_DIR/run, with HOME
# $SESSION_DIR/home and its desktop $SESSION_DIR/home/Desktop (another name in
# SESSION_DESKTOP_NAME is given to the program through the user's folder settings,
# user-dirs.dirs); with $2 = keep-home it keeps the user's HOME instead. The program
# writes its skin files into SKIN_DIR, its folder in the user's cache folder. Once the
# session has a DPI (session_set_dpi), Qt scales the program's windows by the session's
# scale. Sets PROGRAM_PID, DESKTOP_DIR and SKIN_DIR; the program's standard output and
# error go to $SESSION_DIR/program.log.
session_start_program() {
  local program home=$SESSION_DIR/home
  local -a scaled=()
  program=$(realpath "$1")
  if [ "${2:-}" = keep-home ]; then home=$HOME; fi
  if [ -n "$SESSION_SCALE" ]; then
    scaled=(-u QT_AUTO_SCREEN_SCALE_FACTOR -u QT_SCREEN_SCALE_FACTORS
      QT_SCALE_FACTOR="$(awk -v percent="$SESSION_SCALE" 'BEGIN { print percent / 100 }')")
  fi
  RUN_DIR=$SESSION_DIR/run
  mkdir -p "$RUN_DIR" "$SESSION_DIR/home/$SESSION_DESKTOP_NAME"
  DESKTOP_DIR=$SESSION_DIR/home/$SESSION_DESKTOP_NAME
  SKIN_DIR=$home/.cache/signmaker
  if [ "$SESSION_DESKTOP_NAME" != Desktop ]; then
    mkdir -p "$SESSION_DIR/home/.config"
    printf 'XDG_DESKTOP_DIR="$HOME/%s"\n' "$SESSION_DESKTOP_NAME" >"$SESSION_DIR/home/.config/user-dirs.dirs"
  fi
  (cd "$RUN_DIR" &&
    exec env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_RUNTIME_DIR \
      -u QT_QPA_PLATFORM "${scaled[@]}" HOME="$home" "$program") >"$SESSION_DIR/program.log" 2>&1 &
  PROGRAM_PID=$!
  session_pids+=("$PROGRAM_PID")
}

# Whether the program has ended; sets PROGRAM_STATUS to its exit code when it has.
session_program_ended() {
  if kill -0 "$PROGRAM_PID" 2>/dev/null; then return 1; fi
  wait "$PROGRAM_PID" 2>/dev/null
  PROGRAM_STATUS=$?
  return 0
}

# The visible top-level windows of the program, one id a line.
session_program_windows() {
  xdotool search --onlyvisible --pid "$PROGRAM_PID" 2>/dev/null || true
}

# The screen rectangle of window $1's client area: sets WINDOW_X, WINDOW_Y, WINDOW_W
# and WINDOW_H.
session_window_origin() {
  local geometry
  geometry=$(xdotool getwindowgeometry "$1" |
    sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p; s/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
  read -r WINDOW_X WINDOW_Y WINDOW_W WINDOW_H <<<"$(echo $geometry)"
}

# Clicks the left button at ($2, $3) inside window $1's client area.
session_click() {
  session_window_origin "$1"
  xdotool mousemove --sync $((WINDOW_X + $(session_px "$2"))) $((WINDOW_Y + $(session_px "$3"))) click 1
}

# Gives the keyboard focus to window $1 and presses the keys after it.
session_keys() {
  local window=$1
  shift
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  xdotool key --clearmodifiers "$@"
}

# A screenshot of the whole display, as PNG, to $1.
session_screenshot() {
  import -display "$DISPLAY" -window root "$1"
}

# Types the text $1 into the window that has the keyboard focus, $2 ms between keys.
# Every character the keyboard map lacks is bound first to an unused keycode of its own,
# and the program is given time to read the new map. Left to itself, xdotool binds each
# such character to one spare key just before pressing it and unbinds it right after;
# a program that reads the map late then sees the key unbound and the character is lost.
session_type() {
  local text=$1 delay=$2 char i keycode
  local -a free binds=()
  local -A bound=()
  mapfile -t free < <(xmodmap -pke | awk 'NF == 3 { print $2 }')
  for ((i = 0; i < ${#text}; i++)); do
    char=${text:i:1}
    [[ $char == [[:ascii:]] || -n ${bound[$char]:-} ]] && continue
    ((${#bound[@]} < ${#free[@]})) || break
    keycode=${free[${#bound[@]}]}
    bound[$char]=$keycode
    binds+=(-e "keycode $keycode = $(printf 'U%04X' "'$char")")
  done
  if ((${#binds[@]})); then
    xmodmap "${binds[@]}"
    sleep 0.5
  fi
  xdotool type --delay "$delay" "$text"
}

# The titles of the main window and the update window, and where the tab page's client
# area lies inside the main window's client area (below the tab bar).
MAIN_WINDOW_TITLE=举牌照制作器
UPDATE_WINDOW_TITLE="在线更新.更新完毕后请查看电脑桌面 .如不能自动更新-请点击下方 手动下载"
PAGE_X=0
PAGE_Y=22

# Clicks the centre of the main window's control at page position ($2, $3) with size
# ($4, $5); $1 is the window.
session_click_control() {
  session_click "$1" $((PAGE_X + $2 + $4 / 2)) $((PAGE_Y + $3 + $5 / 2))
}

# In main window $1: selects style row $2 of the style list by clicking the first row
# and moving down with the arrow key, clicks the first line (which empties it), types
# the words $3 and presses the make button.
session_make_sign() {
  local window=$1 row=$2 words=$3
  session_click "$window" $((PAGE_X + 100)) $((PAGE_Y + 40))
  if ((row > 0)); then xdotool key --clearmodifiers --repeat "$row" Down; fi
  session_click_control "$window" 400 456 240 96
  session_type "$words" 60
  session_click_control "$window" 200 500 100 50
}

# In main window $1: presses the save button.
session_save_sign() {
  session_click_control "$1" 300 500 100 50
}

_session_window_named() {
  local id
  for id in $(session_program_windows); do
    if [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$1" ]; then
      FOUND_WINDOW=$id
      return 0
    fi
  done
  return 1
}

# Waits up to $2 seconds for a visible window of the program titled $1; sets
# FOUND_WINDOW to its id.
session_wait_window_named() {
  FOUND_WINDOW=
  session_wait_for "$2" _session_window_named "$1"
}
