# Shell functions shared by scripts/install_e2e.sh and scripts/demo_prefix.sh: the demo packages
# built with wixl, their installation with Wine's msiexec into a prefix of our own, and snapshots
# of a prefix. Source this file after scripts/lib/wine_env.sh (qz_wine_env, qz_prepare_template,
# qz_fresh_prefix, qz_user_dir); every function returns non-zero on failure.

QZ_INSTALL_SRC="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# The product's and the other suite's product codes (see onyx45.wxs and other_suite.wxs).
QZ_PRODUCT_CODE="{C0DE0045-0003-4000-8000-000000000003}"
QZ_OTHER_CODE="{73E8EF5A-2DBB-4D26-AD2A-11C8E3F80665}"

# qz_build_packages BUILD_DIR OUT_DIR: onyx45.msi (x64), onyx45_x86.msi (the same product as an x86
# package) and other_suite.msi from our WiX sources and the programs built in BUILD_DIR
# (tests/install/Quazapp.exe, OtherApp.exe; the x86 package carries the same Quazapp.exe, which is
# only installed, never run).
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
  rm -f "$out/onyx45.msi" "$out/onyx45_x86.msi" "$out/other_suite.msi"
  cp "$QZ_INSTALL_SRC"/onyx45.wxs "$QZ_INSTALL_SRC"/other_suite.wxs "$QZ_INSTALL_SRC"/payload/* \
    "$build/tests/install/Quazapp.exe" "$build/tests/install/OtherApp.exe" "$out/stage/" || return 1
  # wixl resolves file names against the working folder.
  if ! (cd "$out/stage" &&
    wixl -a x64 -D Arch=x64 -D QuazappExe=Quazapp.exe -o ../onyx45.msi onyx45.wxs &&
    wixl -a x86 -D Arch=x86 -D QuazappExe=Quazapp.exe -o ../onyx45_x86.msi onyx45.wxs &&
    wixl -a x64 -D OtherAppExe=OtherApp.exe -o ../other_suite.msi other_suite.wxs) \
    >"$out/wixl.log" 2>&1; then
    cat "$out/wixl.log" >&2
    return 1
  fi
}

# qz_build_cjk_package OUT_DIR: onyx45_cjk.msi, the x64 package (OUT_DIR/onyx45.msi, made by
# qz_build_packages) with its program folder named "The Quazium 名前" and its uninstall entry's
# InstallLocation naming that folder. wixl cannot build a package with names beyond Latin-1 (it
# crashes), so the built one is changed with msitools: its code page becomes UTF-8
# (_ForceCodepage 65001) and its Directory and Registry rows are imported again with the new name.
qz_build_cjk_package() {
  local out="$1" name='The Quazium 名前'
  local work="$out/cjk"
  rm -rf "$work" "$out/onyx45_cjk.msi"
  mkdir -p "$work/dump" "$work/import"
  cp "$out/onyx45.msi" "$work/onyx45_cjk.msi" || return 1
  # msidump writes a table's streams (Icon, Binary) into the working folder.
  (cd "$work" && msidump -d dump onyx45_cjk.msi >/dev/null 2>&1) || return 1
  printf '\r\n\r\n65001\t_ForceCodepage\r\n' >"$work/import/_ForceCodepage.idt"
  local dir='ProgramFiles64Folder'
  sed "s/^INSTALLDIR\t$dir\tThe Quazium\r\$/INSTALLDIR\t$dir\t$name\r/" \
    "$work/dump/Directory.idt" >"$work/import/Directory.idt"
  sed "s/\tInstallLocation\t\[$dir\]The Quazium\t/\tInstallLocation\t[$dir]$name\t/" \
    "$work/dump/Registry.idt" >"$work/import/Registry.idt"
  grep -q "$name" "$work/import/Directory.idt" && grep -q "$name" "$work/import/Registry.idt" ||
    { echo "the package's folder rows were not found" >&2; return 1; }
  (cd "$work/import" && msibuild ../onyx45_cjk.msi -i _ForceCodepage.idt &&
    msibuild ../onyx45_cjk.msi -i Directory.idt && msibuild ../onyx45_cjk.msi -i Registry.idt) ||
    return 1
  mv "$work/onyx45_cjk.msi" "$out/onyx45_cjk.msi"
  # The older installers' registrations beside it name the same folder: the extras in regedit's
  # UTF-16 form, which carries the name whole.
  { printf '\xff\xfe'
    sed -e '1s/^REGEDIT4/Windows Registry Editor Version 5.00/' \
      -e "s/Program Files\\\\\\\\The Quazium/Program Files\\\\\\\\$name/g" \
      "$QZ_INSTALL_SRC/quazium_extras.reg" | iconv -f UTF-8 -t UTF-16LE
  } >"$out/quazium_extras_cjk.reg"
}

# qz_msiexec ARGS...: Wine's msiexec, quietly; returns its exit code.
qz_msiexec() {
  wine msiexec "$@" >/dev/null 2>&1
}

# qz_import_reg FILE: imports a REGEDIT4 file into the prefix's registry. Right after msiexec, Wine's
# regedit now and then fails to start; it is tried up to three times, and what it said is shown.
qz_import_reg() {
  local dir base attempt output
  dir="$(dirname "$1")" base="$(basename "$1")"
  for attempt in 1 2 3; do
    if output=$(cd "$dir" && wine regedit /S "$base" 2>&1); then return 0; fi
    echo "regedit /S $base failed (attempt $attempt): $output" >&2
    sleep 1
  done
  return 1
}

# qz_install_other PACKAGES_DIR: the other suite, its extra entries, and the user's own files:
# a note named after the product on the desktop and a saved project in the documents folder.
qz_install_other() {
  local packages="$1"
  (cd "$packages" && qz_msiexec /i other_suite.msi /qn) || { echo "msiexec /i other_suite.msi failed" >&2; return 1; }
  qz_import_reg "$QZ_INSTALL_SRC/other_extras.reg" || return 1
  local users
  users="$(qz_user_dir)"
  printf 'My notes about The Quazium: keep them.\r\n' >"$users/Desktop/The Quazium notes.txt"
  printf 'A saved project of the user.\r\n' >"$users/Documents/Plan.qzp"
}

# qz_install_product PACKAGES_DIR [x64|x86|cjk|per-user]: the demo product (its x64 package, with
# x86 its x86 package, with cjk the x64 package whose program folder has a CJK name, with per-user
# the x64 package installed for the running user alone: ALLUSERS empty) and what its older
# installers and the shell wrote beside the package.
qz_install_product() {
  local packages="$1" package=onyx45.msi extras=quazium_extras.reg scope=()
  if [ "${2:-}" = x86 ]; then package=onyx45_x86.msi extras=quazium_extras_x86.reg; fi
  local extras_path
  if [ "${2:-}" = cjk ]; then package=onyx45_cjk.msi extras_path="$packages/quazium_extras_cjk.reg"; fi
  if [ "${2:-}" = per-user ]; then scope=('ALLUSERS=""'); fi
  (cd "$packages" && qz_msiexec /i "$package" "${scope[@]}" /qn) ||
    { echo "msiexec /i $package ${scope[*]} failed" >&2; return 1; }
  qz_import_reg "${extras_path:-$QZ_INSTALL_SRC/$extras}"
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
