#!/usr/bin/env bash
# The Wine session of the Windows tree's test run, in the tree's own prefix.
#   wine_session.sh start PREFIX  starts the prefix's server and its service programs
#                                 with their output going nowhere. Started by a test
#                                 program instead, they would hold that program's output
#                                 open, and CTest would wait for them as if the test
#                                 had not ended.
#   wine_session.sh end PREFIX    ends the session's server and programs (wineserver -k
#                                 of this prefix only)
set -euo pipefail
command=$1
export WINEPREFIX=$2 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY no_proxy
case $command in
  start)
    # Windows without a display: Wine's display-less graphics driver, so that the window
    # toolkit's tests can make and work windows. Set once, before the session starts.
    if ! grep -q '^"Graphics"="null"' "$WINEPREFIX/user.reg"; then
      wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1
      wineserver -k </dev/null >/dev/null 2>&1 || true
      wineserver -w </dev/null >/dev/null 2>&1 || true
    fi
    # A server still running for this prefix is kept.
    wineserver -p 5 </dev/null >/dev/null 2>&1 || true
    wine wineboot </dev/null >/dev/null 2>&1
    ;;
  end) wineserver -k </dev/null >/dev/null 2>&1 || true ;;
  *) echo "usage: $0 start|end PREFIX" >&2; exit 2 ;;
esac
