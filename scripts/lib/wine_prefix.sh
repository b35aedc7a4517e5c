# Shell functions for running the Windows program under Wine: a Wine prefix made and
# set up by script, reused between runs. Source it.
#
# wine_prefix_ready PREFIX
#   Makes the prefix at PREFIX unless it is made already, and sets it up for the
#   program's windows:
#   - the default font linked to WenQuanYi Micro Hei, so that Chinese texts in the
#     system's default font (buttons, tab, list headers, captions) show;
#   - Wine's own desktop of 1024x768, which draws the window frames and captions that
#     no window manager draws on a bare X display (Xvfb);
#   - Wine's Marlett font (fonts-wine), which draws the caption buttons' symbols and
#     which this Wine does not find in its data folder, linked into the prefix's font
#     folder (its other fonts are left out: a real Tahoma there would take the place of
#     the CJK font for Chinese texts);
#   - the user's folders (the desktop above all) as real folders inside the prefix,
#     where Wine would otherwise link them to $HOME, so that what the program saves
#     stays in the prefix.
#   Exports WINEPREFIX, WINEDEBUG and WINEDLLOVERRIDES; sets WINE_USER_DIR to the
#   prefix's folder of the user (C:\users\NAME). Every wine command is bounded in time.
#   Only ever called with no wineserver of that prefix running.

wine_prefix_ready() {
  export WINEPREFIX
  WINEPREFIX=$(realpath -m "$1")
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  # Wine would take the proxy variables for the system's proxy settings.
  unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY no_proxy
  local stamp=$WINEPREFIX/.signmaker-ready
  if [ ! -e "$stamp" ]; then
    mkdir -p "$WINEPREFIX"
    DISPLAY= timeout 300 wineboot -i >/dev/null 2>&1 || return 1
    local key
    key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink'
    DISPLAY= timeout 60 wine reg add "$key" /v Tahoma /t REG_MULTI_SZ /d 'wqy-microhei.ttc,WenQuanYi Micro Hei' /f \
      >/dev/null 2>&1 || return 1
    DISPLAY= timeout 60 wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1 || return 1
    DISPLAY= timeout 60 wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f \
      >/dev/null 2>&1 || return 1
    timeout 60 wineserver -w || return 1
    local link
    for link in "$WINEPREFIX"/drive_c/users/*/*; do
      if [ -L "$link" ]; then rm "$link" && mkdir "$link"; fi
    done
    touch "$stamp"
  fi
  local marlett=/usr/share/wine/fonts/marlett.ttf
  find "$WINEPREFIX/drive_c/windows/Fonts" -maxdepth 1 -type l -lname '/usr/share/wine/fonts/*' \
    ! -name marlett.ttf -delete
  if [ -e "$marlett" ]; then ln -sf "$marlett" "$WINEPREFIX/drive_c/windows/Fonts/"; fi
  WINE_USER_DIR=$(find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -n1)
  [ -d "$WINE_USER_DIR/Desktop" ]
}

# Sets the display of the prefix made ready (wine_prefix_ready) to $1 DPI, the setting
# of Windows' display scale (Wine's LogPixels), and the size of Wine's desktop to $2
# ("1536x1152"). Only ever called with no wineserver of that prefix running; leaves
# none running.
wine_prefix_set_display() {
  local settings=$WINEPREFIX/drive_c/signmaker-display.reg
  printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"LogPixels"=dword:%08x\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Explorer\\Desktops]\r\n"Default"="%s"\r\n' \
    "$1" "$2" >"$settings"
  DISPLAY= timeout 60 wine regedit /S 'C:\signmaker-display.reg' >/dev/null 2>&1 || return 1
  timeout 60 wineserver -w
}

# Ends the prefix's wineserver and every Windows process in it, and waits for that.
wine_prefix_stop() {
  if [ -n "${WINEPREFIX:-}" ]; then
    timeout 30 wineserver -k 2>/dev/null || true
    timeout 30 wineserver -w 2>/dev/null || true
  fi
}
