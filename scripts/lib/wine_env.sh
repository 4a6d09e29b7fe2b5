# Wine set-up shared by the project's scripts. Source this file; it defines functions only.
#
# Every run keeps Wine inside folders of its own: a prefix, and a HOME beside it, never the user's
# ~/.wine. A prepared template prefix is made once (wineboot, fonts, virtual desktop, real Desktop
# and Documents folders instead of links into HOME) and copied for every run, which takes about a
# second instead of twelve.

# Points Wine at RUN_DIR/prefix with RUN_DIR/home as HOME.
qz_wine_env() {
  local run_dir=$1
  export WINEPREFIX="$run_dir/prefix"
  export WINEARCH=win64
  export WINEDEBUG=-all
  export HOME="$run_dir/home"
  export XDG_CONFIG_HOME="$HOME/.config"
  export XDG_DATA_HOME="$HOME/.local/share"
  export XDG_CACHE_HOME="$HOME/.cache"
  export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
  mkdir -p "$HOME"
}

# Makes the template at TEMPLATE_DIR once; later calls find it ready and return at once.
qz_prepare_template() {
  local template=$1
  if [ -f "$template/.ready" ]; then return 0; fi
  rm -rf "$template"
  mkdir -p "$template"
  (
    set -e
    qz_wine_env "$template"
    wineboot -i >/dev/null 2>&1
    wineserver -w
    # Dialog fonts ("MS Sans Serif", Tahoma, Marlett) from Debian's fonts-wine.
    cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
    # The user's shell folders as real folders of the prefix, so that the desktop and the
    # documents folder are distinct and no run writes into another run's HOME.
    local user_dir
    for user_dir in "$WINEPREFIX"/drive_c/users/*; do
      [ "$(basename "$user_dir")" = "Public" ] && continue
      local folder
      for folder in Desktop Documents Downloads Music Pictures Videos; do
        if [ -L "$user_dir/$folder" ]; then rm "$user_dir/$folder"; mkdir "$user_dir/$folder"; fi
      done
    done
    # A virtual desktop gives dialogs their title bars without a window manager.
    wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null 2>&1
    wineserver -w
  )
  touch "$template/.ready"
}

# Makes RUN_DIR a fresh copy of TEMPLATE_DIR and points Wine at it.
qz_fresh_prefix() {
  local template=$1 run_dir=$2
  rm -rf "$run_dir"
  mkdir -p "$run_dir"
  cp -a "$template/prefix" "$run_dir/prefix"
  qz_wine_env "$run_dir"
}

# The Windows path of the prefix's user folder on the Linux side (drive_c/users/<name>).
qz_user_dir() {
  local user_dir
  for user_dir in "$WINEPREFIX"/drive_c/users/*; do
    [ "$(basename "$user_dir")" = "Public" ] && continue
    echo "$user_dir"
    return 0
  done
}

# Starts a display when there is none: Xvfb on a free number, exported as DISPLAY.
qz_ensure_display() {
  if [ -n "${DISPLAY:-}" ]; then return 0; fi
  local n
  for n in $(seq 90 99); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
      Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
      QZ_XVFB_PID=$!
      export DISPLAY=":$n"
      local i
      for i in $(seq 1 50); do
        [ -e "/tmp/.X11-unix/X$n" ] && return 0
        sleep 0.1
      done
      return 1
    fi
  done
  return 1
}

qz_stop_display() {
  if [ -n "${QZ_XVFB_PID:-}" ]; then kill "$QZ_XVFB_PID" 2>/dev/null || true; unset QZ_XVFB_PID; fi
}
