# Sourced by the test and run scripts: a fresh WINEPREFIX for this run, one persistent
# wineserver and, where there is no display or a headless one is asked for, Xvfb on a free
# display number.  wine_env_end stops what wine_env_begin started (also after wine_env_begin
# failed, which it does with a message when Xvfb or wineboot cannot start).
wine_env_begin() {
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
  export TZ=UTC LANG=en_US.UTF-8
  WINE_RUN_DIR=$(mktemp -d /tmp/tarnbox-wine.XXXXXX)
  export WINEPREFIX=$WINE_RUN_DIR/prefix
  # Wine's recycle bin is the XDG trash under HOME: keep it inside this run's folder.
  export HOME=$WINE_RUN_DIR/home
  mkdir -p "$HOME"
  printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' > "$HOME/.asoundrc.unused"
  XVFB_PID=
  if [ "${1:-}" = headless ] || [ -z "${DISPLAY:-}" ]; then
    exec 3< <(Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null)
    XVFB_PID=$!
    local num
    read -r -t 20 num <&3 || { echo "Xvfb did not start" >&2; return 1; }
    export DISPLAY=:$num
  fi
  # Without a prepared prefix every test would fail on its own, each with a less clear message.
  local rc=0
  timeout 120 /usr/lib/wine/wine64 wineboot -i >"$WINE_RUN_DIR/wineboot.log" 2>&1 || rc=$?
  if [ $rc -ne 0 ]; then
    if [ $rc -eq 124 ]; then
      echo "wineboot did not prepare the Wine prefix $WINEPREFIX within 120 s" >&2
    else
      echo "wineboot failed (exit status $rc) to prepare the Wine prefix $WINEPREFIX" >&2
    fi
    tail -n 20 "$WINE_RUN_DIR/wineboot.log" >&2
    return 1
  fi
  # Xvfb has no window manager: let Wine manage its windows itself, so destroying a window
  # does not wait for a manager that never answers.
  timeout 60 /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
  /usr/bin/wineserver -p
  timeout 60 /usr/bin/wineserver -w 2>/dev/null || true
  /usr/bin/wineserver -p
}

wine_env_end() {
  /usr/bin/wineserver -k 2>/dev/null || true
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null
  [ -n "${WINE_RUN_DIR:-}" ] && rm -rf "$WINE_RUN_DIR"
  return 0
}
