# Shell functions shared by scripts/install_e2e.sh and scripts/demo_prefix.sh: Wine prefixes of
# our own, the demo packages built with wixl, their installation with Wine's msiexec, and the
# snapshots of a prefix. Source this file; every function returns non-zero on failure.

QZ_INSTALL_SRC="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# The product's and the other suite's product codes (see onyx45.wxs and other_suite.wxs).
QZ_PRODUCT_CODE="{C0DE0045-0003-4000-8000-000000000003}"
QZ_OTHER_CODE="{73E8EF5A-2DBB-4D26-AD2A-11C8E3F80665}"

# qz_use_prefix PREFIX: Wine's environment for the prefix. Its user folders are real folders
# inside the prefix (qz_prepare_prefix), HOME is a folder beside it, so nothing leaks out.
qz_use_prefix() {
  export WINEPREFIX="$1" WINEARCH=win64 WINEDEBUG=-all
  export HOME="$1.home" XDG_CONFIG_HOME="$1.home/.config" XDG_DATA_HOME="$1.home/.local/share"
  export XDG_CACHE_HOME="$1.home/.cache"
  export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
  mkdir -p "$HOME"
}

# qz_prepare_prefix PREFIX: a new prefix (wineboot), with real user folders instead of links into
# HOME, the fonts that dialogs ask for, and a virtual desktop so windows get title bars. Ends with
# the registry written to disk, ready to be copied with cp -a.
qz_prepare_prefix() {
  local prefix="$1"
  rm -rf "$prefix" "$prefix.home"
  qz_use_prefix "$prefix"
  wineboot -i >/dev/null 2>&1 || return 1
  local users="$prefix/drive_c/users/$(id -un)"
  local d
  for d in Desktop Documents Downloads Music Pictures Videos Templates; do
    if [ -L "$users/$d" ]; then rm "$users/$d" && mkdir "$users/$d"; fi
  done
  mkdir -p "$prefix/drive_c/windows/Fonts"
  cp /usr/share/wine/fonts/* "$prefix/drive_c/windows/Fonts/" 2>/dev/null || true
  wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default >/dev/null 2>&1 || return 1
  wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 >/dev/null 2>&1 ||
    return 1
  wineserver -w
}

# qz_build_packages BUILD_DIR OUT_DIR: onyx45.msi and other_suite.msi from our WiX sources and the
# programs built in BUILD_DIR (tests/install/Quazapp.exe, OtherApp.exe).
qz_build_packages() {
  local build="$1" out="$2"
  local exe
  for exe in Quazapp.exe OtherApp.exe; do
    if [ ! -f "$build/tests/install/$exe" ]; then
      echo "missing $build/tests/install/$exe: build the win64 preset first" >&2
      return 1
    fi
  done
  mkdir -p "$out/stage"
  cp "$QZ_INSTALL_SRC"/onyx45.wxs "$QZ_INSTALL_SRC"/other_suite.wxs "$QZ_INSTALL_SRC"/payload/* \
    "$build/tests/install/Quazapp.exe" "$build/tests/install/OtherApp.exe" "$out/stage/" || return 1
  # wixl resolves file names against the working folder.
  (cd "$out/stage" &&
    wixl -a x64 -D QuazappExe=Quazapp.exe -o ../onyx45.msi onyx45.wxs &&
    wixl -a x64 -D OtherAppExe=OtherApp.exe -o ../other_suite.msi other_suite.wxs) 2>&1 |
    grep -v -e '^$' -e 'GLib' >&2
  [ -f "$out/onyx45.msi" ] && [ -f "$out/other_suite.msi" ]
}

# qz_msiexec ARGS...: Wine's msiexec, quietly; returns its exit code.
qz_msiexec() {
  wine msiexec "$@" >/dev/null 2>&1
}

# qz_import_reg FILE: imports a REGEDIT4 file into the prefix's registry.
qz_import_reg() {
  local dir base
  dir="$(dirname "$1")" base="$(basename "$1")"
  (cd "$dir" && wine regedit /S "$base" >/dev/null 2>&1)
}

# qz_install_other PACKAGES_DIR: the other suite, its extra entries, and the user's own files:
# a note named after the product on the desktop and a saved project in the documents folder.
qz_install_other() {
  local packages="$1"
  (cd "$packages" && qz_msiexec /i other_suite.msi /qn) || { echo "msiexec /i other_suite.msi failed" >&2; return 1; }
  qz_import_reg "$QZ_INSTALL_SRC/other_extras.reg" || return 1
  local users="$WINEPREFIX/drive_c/users/$(id -un)"
  printf 'My notes about The Quazium: keep them.\r\n' >"$users/Desktop/The Quazium notes.txt"
  printf 'A saved project of the user.\r\n' >"$users/Documents/Plan.qzp"
}

# qz_install_product PACKAGES_DIR: the demo product and what its older installers and the shell
# wrote beside the package.
qz_install_product() {
  local packages="$1"
  (cd "$packages" && qz_msiexec /i onyx45.msi /qn) || { echo "msiexec /i onyx45.msi failed" >&2; return 1; }
  qz_import_reg "$QZ_INSTALL_SRC/quazium_extras.reg"
}

# qz_snapshot OUT: the prefix's registry and the file list of drive_c as one snapshot file
# (regsnap.py). The registry is read from Wine's own files, written when the wineserver ends: the
# running server is ended (no program of the prefix may be running) and a persistent one started
# again, which is much faster than exporting the hives with regedit.
qz_snapshot() {
  wineserver -k 2>/dev/null
  wineserver -w
  python3 "$QZ_INSTALL_SRC/regsnap.py" snap "$1" --prefix "$WINEPREFIX" || return 1
  wineserver -p
}
