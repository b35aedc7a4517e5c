#!/bin/sh
# Runs ui_harness.exe under Wine and works its main window as a person would: a click on
# row 5 of the style list, the Down key, a click into the first line, "abc", Enter and "d"
# typed, Tab and the space bar, a click on the make button, the mouse resting on the
# update list's second row. Takes a screenshot meanwhile and exits with the harness's code.
#   drive_under_wine.sh HARNESS.EXE SCREENSHOT.png [harness options...]
# Needs DISPLAY and WINEPREFIX set, xdotool and ImageMagick's import.
set -eu
harness=$1
screenshot=$2
shift 2
log=$(mktemp)
trap 'rm -f "$log"' EXIT

timeout 90 wine "$harness" --driven --seconds 14 "$@" >"$log" 2>&1 &
running=$!

where() { awk -v what="$1" '$1 == "at" && $2 == what { print $3, $4 }' "$log"; }
for _ in $(seq 1 100); do
  [ -n "$(where updaterow1)" ] && break
  sleep 0.2
done
[ -n "$(where updaterow1)" ] || { cat "$log"; echo "the harness printed no positions" >&2; exit 1; }
sleep 1

# shellcheck disable=SC2046
xdotool mousemove $(where row5) click 1
sleep 0.5
xdotool key Down
sleep 0.5
# shellcheck disable=SC2046
xdotool mousemove $(where firstline) click 1
sleep 0.5
xdotool type --delay 100 abc
xdotool key Return
xdotool type --delay 100 d
sleep 0.3
xdotool key Tab
sleep 0.3
xdotool key space
sleep 0.5
# shellcheck disable=SC2046
xdotool mousemove $(where make) click 1
sleep 0.5
# shellcheck disable=SC2046
xdotool mousemove $(where updaterow1)
sleep 2
import -window root "$screenshot"

status=0
wait "$running" || status=$?
cat "$log"
exit "$status"
