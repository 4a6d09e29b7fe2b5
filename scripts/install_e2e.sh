#!/usr/bin/env bash
# The real-installation check: QZRemove.exe against the demo product installed by Wine's msiexec
# from our own packages, beside an unrelated product, in Wine prefixes of our own.
#
#   scripts/install_e2e.sh BUILD_DIR        (BUILD_DIR: a built win64 tree, e.g. build/win64)
#
# Complete removal (prefix A):
#   install the other suite and the user's files, then the product; snapshot each step;
#   a search pass (complete, application files too) changes nothing and names every trace;
#   a really-remove pass (complete, application files too, deep scan) leaves only the listed
#   exceptions (tests/install/exceptions.txt), and touches nothing else, byte for byte;
#   its deep scan, and a later search, report nothing;
#   the product installs again as it did the first time; the other suite still uninstalls.
# Restore round trip (copies of prefix A right after the complete removal): the removal's
#   registry.reg imported by Wine's regedit brings the registry back to its state before the
#   removal; the tool's /restore of the removal's backup brings back the registry and every file,
#   byte for byte with its modification time, names every removed item back, and a second
#   /restore restores nothing.
# Partial removal (prefix B): keeps the user's settings, associations, recent lists and sound
#   events (tests/install/partial_keeps.txt) and removes exactly the three values of the version
#   key, and everything else of the product as a complete removal does.
# The x86 package (prefix C): the same product installed by its 32-bit package, whose machine keys
#   Wine's msiexec writes to the registry's 32-bit view (Software\Wow6432Node,
#   Software\Classes\Wow6432Node) and its files to Program Files (x86), beside the other suite;
#   the x64 tool's search names every trace in both views, and its complete removal (deep scan
#   included) leaves only the listed exceptions and touches nothing else; a later search finds
#   nothing.
# A per-user installation (prefix F): the product installed for the running user alone (ALLUSERS
#   empty), so its installer registrations are the user's (HKEY_CURRENT_USER\Software\Microsoft\
#   Installer, Installer\UserData\<the user's SID>) and its icon is in the user's own Installer
#   folder; the search names every trace and a complete removal leaves nothing of it.
# A file in use (prefix D): the product's program held open during a complete removal is recorded
#   for the next restart with its folder; after Wine's restart nothing of the install is left.
#
# Every expectation prints PASS or FAIL with what broke; the script ends with "N passed, M failed"
# and exits 1 when any failed. Work files (snapshots, result panes, prefixes) stay in
# $QZ_WORK/install-e2e (default BUILD_DIR/install-e2e) for inspection. The prepared empty prefix
# ($QZ_WINE_TEMPLATE, default build/wine-template) is made once and copied for each prefix.
set -u

HERE="$(cd "$(dirname "$0")/.." && pwd)"
SRC="$HERE/tests/install"

# shellcheck source=lib/wine_env.sh
. "$HERE/scripts/lib/wine_env.sh"
# shellcheck source=lib/e2e.sh
. "$HERE/scripts/lib/e2e.sh"
# shellcheck source=../tests/install/wine_setup.sh
. "$SRC/wine_setup.sh"

e2e_build_dir "$@"
TOOL="$BUILD/QZRemove.exe"
DRIVER="$BUILD/tests/install/qz_install_driver.exe"
CMDLINE_DRIVER="$BUILD/tests/install/qz_cmdline_driver.exe"
WORK="${QZ_WORK:-$BUILD}/install-e2e"
TEMPLATE="${QZ_WINE_TEMPLATE:-$HERE/build/wine-template}"

snapcheck() { python3 "$SRC/regsnap.py" "$@" --exceptions "$SRC/exceptions.txt"; }

trap 'stop_server; qz_stop_display' EXIT

# fresh_prefix NAME: a copy of the prepared prefix in WORK/NAME, with a persistent wineserver.
fresh_prefix() {
  stop_server
  qz_fresh_prefix "$TEMPLATE" "$WORK/$1" || return 1
  wineserver -p
  SERVER_PREFIX="$WINEPREFIX"
}

# copy_prefix FROM TO: the run folder WORK/FROM (prefix and home), its server stopped, copied to
# WORK/TO; Wine is pointed at the copy, with a persistent wineserver.
copy_prefix() {
  stop_server
  rm -rf "${WORK:?}/$2"
  cp -a "$WORK/$1" "$WORK/$2" || return 1
  qz_wine_env "$WORK/$2"
  wineserver -p
  SERVER_PREFIX="$WINEPREFIX"
}

# use_prefix NAME: Wine pointed at WORK/NAME again, with a persistent wineserver.
use_prefix() {
  stop_server
  qz_wine_env "$WORK/$1"
  wineserver -p
  SERVER_PREFIX="$WINEPREFIX"
}

# says_only FILE TEXT: the file holds the one line TEXT.
says_only() {
  local text
  text=$(tr -d '\r' <"$1")
  [ "$text" = "$2" ] && return 0
  echo "     $1 holds: $text"
  return 1
}

# window_pass NAME ARGS...: one pass of the tool by its window; the pane's text goes to NAME.pane.
# A pass whose driver fails counts as one failure.
window_pass() {
  local name="$1"
  shift
  log "pass $name: $*"
  # The driver gives up on a pass after 15 minutes; the timeout only stops a hung Wine.
  (cd "$BUILD" && timeout 1200 wine "$DRIVER" QZRemove.exe "$(winepath -w "$WORK/$name.pane")" \
    "$@") >"$WORK/$name.driver" 2>&1
  local rc=$?
  sed 's/^/      /' "$WORK/$name.driver"
  if [ $rc -ne 0 ]; then
    fail "pass $name: the driver failed (exit $rc)"
    return 1
  fi
  pass "pass $name"
}

# deep_section PANE OUT: the lines after the deep scan's separator.
deep_section() {
  python3 - "$1" "$2" <<'EOF'
import sys
text = open(sys.argv[1], 'rb').read().decode('latin-1').replace('\r', '')
sep = '\n' + '-' * 50 + '\n'
open(sys.argv[2], 'w', encoding='latin-1').write(text.split(sep, 1)[1] if sep in text else '')
sys.exit(0 if sep in text else 1)
EOF
}

# search_checks L TITLE: a search pass in prefix L (L-search.pane) changes nothing and names every
# trace of the installation.
search_checks() {
  local p="$WORK/$1-" title="$2"
  window_pass "$1-search" complete files search || return
  qz_snapshot "${p}search.snap" || exit 2
  expect "${title}search changes nothing" snapcheck unchanged \
    --title "${title}search changed nothing" "${p}installed.snap" "${p}search.snap"
  expect "${title}search names every trace" snapcheck named \
    --title "${title}search named every trace" \
    --other "${p}other.snap" --installed "${p}installed.snap" --results "${p}search.pane"
}

# removal_checks L TITLE: a complete removal with the deep scan in prefix L leaves nothing of the
# installation, and its deep scan finds nothing.
removal_checks() {
  local p="$WORK/$1-" title="$2"
  window_pass "$1-remove" complete files remove deep || return
  qz_snapshot "${p}removed.snap" || exit 2
  expect "${title}complete removal" snapcheck removed --title "${title}complete removal" \
    --other "${p}other.snap" --installed "${p}installed.snap" --after "${p}removed.snap"
  if deep_section "${p}remove.pane" "${p}remove.deep"; then
    expect "${title}deep scan of the removal pass" python3 "$SRC/regsnap.py" nothing-found \
      --title "${title}deep scan of the removal pass found nothing" "${p}remove.deep"
  else
    fail "${title}deep scan of the removal pass: no deep scan in the results (Ctrl+Alt not seen?)"
  fi
}

mkdir -p "$WORK"
for f in "$TOOL" "$DRIVER" "$CMDLINE_DRIVER"; do
  if [ ! -f "$f" ]; then
    echo "missing $f: build the win64 preset first" >&2
    exit 2
  fi
done

log "checker self-test"
expect "checker self-test" python3 "$SRC/regsnap_test.py" -q
qz_ensure_display || { echo "no display and Xvfb did not start" >&2; exit 2; }
log "packages"
qz_build_packages "$BUILD" "$WORK/packages" || exit 2
log "prefix template $TEMPLATE"
qz_prepare_template "$TEMPLATE" || exit 2

# ------------------------------------------------------------------ A: complete removal
log "A: install"
fresh_prefix a || exit 2
A="$WORK/a-"
expect "install other suite" qz_install_other "$WORK/packages"
qz_snapshot "${A}other.snap" || exit 2
expect "install product" qz_install_product "$WORK/packages"
qz_snapshot "${A}installed.snap" || exit 2
expect "the install made the product's traces" python3 "$SRC/regsnap.py" present \
  --title "install made the product's traces" "${A}installed.snap" \
  'file C:\Program Files\The Quazium\Quazapp.exe' \
  'file C:\users\*\Desktop\The Quazium.lnk' \
  'file C:\users\*\Start Menu\Programs\The Quazium\The Quazium.lnk' \
  'file C:\windows\Installer\{C0DE0045-0003-4000-8000-000000000003}\*' \
  'key HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall\The Quazium V5' \
  'key HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall\{C0DE0045-0003-4000-8000-000000000003}' \
  'value HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Installer\UserData\S-1-5-18\Products\5400ED0C300000040800000000000030\InstallProperties -> LocalPackage' \
  'key HKEY_LOCAL_MACHINE\Software\Classes\Installer\Products\5400ED0C300000040800000000000030' \
  'value HKEY_LOCAL_MACHINE\Software\Classes\.qzp -> ' \
  'value HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Installer\Folders -> C:\Program Files\The Quazium\' \
  'key HKEY_LOCAL_MACHINE\Software\Wise Solutions\Wise Installation System\Repair\The Quazium 4.5'

search_checks a ""
removal_checks a ""

# ------------------------------------------------------------------ A: restore round trip
# Two copies of the removed state: in one Wine's regedit imports the backup's registry.reg, in
# the other the tool restores the whole backup. Each comes back to the state before the removal
# (the installed snapshot), Wine's noise and the tool's own output aside.
BACKUP=$(backup_folder "${A}remove.pane")
if [ -z "$BACKUP" ]; then
  fail "restore round trip: the removal pass names no backup folder"
else
  log "A: restore round trip from $BACKUP"
  copy_prefix a a-regedit || exit 2
  expect "regedit imports the backup's registry.reg" \
    qz_import_reg "$(winepath -u "$BACKUP\\registry.reg")"
  qz_snapshot "${A}regedit.snap" || exit 2
  expect "round trip by regedit: the registry" snapcheck same-registry \
    --title "round trip by regedit: the registry as before the removal" \
    "${A}installed.snap" "${A}regedit.snap"

  copy_prefix a a-restore || exit 2
  if run_tool a-restore /restore "$BACKUP" /quiet /report "$(winepath -w "$WORK/a-restore.json")"; then
    expect_code a-restore 0
    expect "round trip by the tool: every removed item named back" python3 "$SRC/regsnap.py" \
      restored-lines --title "round trip by the tool: every removed item named back" \
      --removal "${A}remove.pane" --restore "$WORK/a-restore.out"
    expect "round trip by the tool: report" python3 "$SRC/report_check.py" check \
      "$WORK/a-restore.json" --mode restore --exit-code 0 \
      --log "$(qz_user_dir)/Documents/QZRemove.txt" --console "$WORK/a-restore.out" --nonempty \
      --outcomes restored --title "round trip by the tool: report = log = console, all restored"
    qz_snapshot "${A}restored.snap" || exit 2
    expect "round trip by the tool: the registry" snapcheck same-registry \
      --title "round trip by the tool: the registry as before the removal" \
      "${A}installed.snap" "${A}restored.snap"
    expect "round trip by the tool: the files" snapcheck same-files \
      --title "round trip by the tool: every file as before the removal, with its time" \
      "${A}installed.snap" "${A}restored.snap"
  fi
  if run_tool a-restore-again /restore "$BACKUP" /quiet; then
    expect_code a-restore-again 0
    expect "a second restore restores nothing" says_only "$WORK/a-restore-again.out" \
      "Restore complete"
  fi
  use_prefix a
fi

# The removal pass's own deep scan has looked at all four roots; a plain search is enough to
# show that the stages find nothing left of the product.
if window_pass a-after complete files search; then
  expect "search after removal" python3 "$SRC/regsnap.py" nothing-found \
    --title "search after the removal found nothing" "${A}after.pane"
fi

log "A: install again, then uninstall the other suite"
qz_snapshot "${A}before-again.snap" || exit 2
expect "install product again" qz_install_product "$WORK/packages"
qz_snapshot "${A}again.snap" || exit 2
expect "second install" snapcheck same-install --title "the product installs again as before" \
  --before-first "${A}other.snap" --first "${A}installed.snap" \
  --before-second "${A}before-again.snap" --second "${A}again.snap"
uninstall_other() {
  (cd "$WORK/packages" && qz_msiexec /x "$QZ_OTHER_CODE" /qn) || {
    echo "msiexec /x of the other suite failed"
    return 1
  }
  if [ -e "$WINEPREFIX/drive_c/Program Files/Other Suite/OtherApp.exe" ]; then
    echo "the other suite's program is still there after its uninstall"
    return 1
  fi
  echo "PASS the other suite uninstalls"
}
expect "other suite uninstalls" uninstall_other

# ------------------------------------------------------------------ B: partial removal
log "B: install"
fresh_prefix b || exit 2
B="$WORK/b-"
qz_install_other "$WORK/packages" && qz_snapshot "${B}other.snap" &&
  qz_install_product "$WORK/packages" && qz_snapshot "${B}installed.snap" || exit 2
if window_pass b-partial partial files remove; then
  qz_snapshot "${B}removed.snap" || exit 2
  expect "partial removal" snapcheck removed --title "partial removal" \
    --keep "$SRC/partial_keeps.txt" \
    --other "${B}other.snap" --installed "${B}installed.snap" --after "${B}removed.snap"
fi

# ------------------------------------------------------------------ C: the x86 package
log "C: install the x86 package"
fresh_prefix c || exit 2
C="$WORK/c-"
qz_install_other "$WORK/packages" && qz_snapshot "${C}other.snap" || exit 2
expect "install product (x86 package)" qz_install_product "$WORK/packages" x86
qz_snapshot "${C}installed.snap" || exit 2
W64='HKEY_LOCAL_MACHINE\Software\Wow6432Node'
expect "the x86 install made the product's traces in both views" python3 "$SRC/regsnap.py" \
  present --title "the x86 install made the product's traces in both views" "${C}installed.snap" \
  'file C:\Program Files (x86)\The Quazium\Quazapp.exe' \
  'file C:\users\*\Desktop\The Quazium.lnk' \
  "key $W64\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\The Quazium V5" \
  "key $W64\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$QZ_PRODUCT_CODE" \
  "value $W64\\Brindlewick\\The Quazium\\5 -> productcode" \
  "key $W64\\Wise Solutions\\Wise Installation System\\Repair\\The Quazium 4.5" \
  "value $W64\\Microsoft\\Windows\\CurrentVersion\\Installer\\Folders -> C:\\Program Files (x86)\\The Quazium" \
  'value HKEY_LOCAL_MACHINE\Software\Classes\Wow6432Node\.qzp -> ' \
  'key HKEY_LOCAL_MACHINE\Software\Classes\Wow6432Node\Quazapp.Document' \
  'key HKEY_LOCAL_MACHINE\Software\Classes\Installer\Products\5400ED0C300000040800000000000030' \
  'value HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Installer\UserData\S-1-5-18\Products\5400ED0C300000040800000000000030\InstallProperties -> LocalPackage' \
  'value HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Installer\Folders -> C:\Program Files (x86)\The Quazium\'
# Nothing of it in the 64-bit view's own places: the x86 package really went to the 32-bit view.
expect "the x86 install left the 64-bit view's places alone" python3 "$SRC/regsnap.py" present \
  --absent --title "the x86 install left the 64-bit view's places alone" "${C}installed.snap" \
  'file C:\Program Files\The Quazium*' \
  'key HKEY_LOCAL_MACHINE\Software\Brindlewick*' \
  'key HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall\The Quazium*' \
  'key HKEY_LOCAL_MACHINE\Software\Classes\.qzp'

search_checks c "x86: "
removal_checks c "x86: "

if window_pass c-after complete files search; then
  expect "x86: search after removal" python3 "$SRC/regsnap.py" nothing-found \
    --title "x86: search after the removal found nothing" "${C}after.pane"
fi
# ------------------------------------------------------------------ F: a per-user installation
log "F: install the product for the user alone"
fresh_prefix f || exit 2
F="$WORK/f-"
qz_install_other "$WORK/packages" && qz_snapshot "${F}other.snap" || exit 2
expect "install product (per user)" qz_install_product "$WORK/packages" per-user
qz_snapshot "${F}installed.snap" || exit 2
PACKED=5400ED0C300000040800000000000030
expect "the per-user install made the user's installer traces" python3 "$SRC/regsnap.py" present \
  --title "the per-user install made the user's installer traces" "${F}installed.snap" \
  "key HKEY_CURRENT_USER\\Software\\Microsoft\\Installer\\Products\\$PACKED" \
  "key HKEY_CURRENT_USER\\Software\\Microsoft\\Installer\\Features\\$PACKED" \
  "value HKEY_CURRENT_USER\\Software\\Microsoft\\Installer\\UpgradeCodes\\* -> $PACKED" \
  "key HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\UserData\\S-1-5-21-*\\Products\\$PACKED" \
  "file C:\\users\\*\\AppData\\Roaming\\Microsoft\\Installer\\$QZ_PRODUCT_CODE\\*"
# Nothing of the machine's installer registrations: the package really went to the user.
expect "the per-user install left the machine's registrations alone" python3 "$SRC/regsnap.py" \
  present --absent --title "the per-user install left the machine's registrations alone" \
  "${F}installed.snap" \
  "key HKEY_LOCAL_MACHINE\\Software\\Classes\\Installer\\Products\\$PACKED" \
  "key HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\UserData\\S-1-5-18\\Products\\$PACKED"

search_checks f "per-user: "
removal_checks f "per-user: "

# ------------------------------------------------------------------ D: a file in use
# The product's program is held open while a complete removal runs: the file, and the folder it
# keeps, are recorded for the next restart; Wine's restart (wineboot -r) removes them, after which
# nothing of the install is left.
log "D: install, hold the program open, remove, restart"
fresh_prefix d || exit 2
D="$WORK/d-"
qz_install_other "$WORK/packages" && qz_snapshot "${D}other.snap" &&
  qz_install_product "$WORK/packages" && qz_snapshot "${D}installed.snap" || exit 2
PROGRAM='C:\Program Files\The Quazium\Quazapp.exe'
rm -f "$WORK/d-held"
(cd "$BUILD" && wine tests/install/qz_cmdline_driver.exe hold "$PROGRAM" \
  "$(winepath -w "$WORK/d-held")") >"$WORK/d-hold.log" 2>&1 &
HOLDER=$!
for _ in $(seq 1 100); do [ -e "$WORK/d-held" ] && break; sleep 0.1; done
if [ ! -e "$WORK/d-held" ]; then
  fail "the holder did not take the program file: $(cat "$WORK/d-hold.log")"
elif window_pass d-remove complete files remove; then
  held_lines() {
    local ok=0 line
    for line in "Unable to remove file $PROGRAM (errno 13; removed at the next restart)" \
      'Unable to remove folder C:\Program Files\The Quazium (errno 41; removed at the next restart)'; do
      if ! tr -d '\r' <"${D}remove.pane" | grep -qxF "$line"; then
        echo "missing line: $line"
        ok=1
      fi
    done
    grep -qF 'Restart the computer to finish the removal.' "${D}remove.driver" || {
      echo "the summary does not ask for a restart"
      ok=1
    }
    return $ok
  }
  expect "file in use: its lines and the summary" held_lines
  recorded_for_restart() {
    local value
    value=$(wine reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' \
      /v PendingFileRenameOperations 2>/dev/null | tr -d '\r')
    grep -qiF 'Program Files\The Quazium\Quazapp.exe' <<<"$value" || {
      echo "PendingFileRenameOperations does not name the program: $value"
      return 1
    }
  }
  expect "file in use: recorded for the restart" recorded_for_restart
  rm -f "$WORK/d-held"  # the holder lets the file go
  wait "$HOLDER" 2>/dev/null
  wineboot -r >/dev/null 2>&1
  qz_snapshot "${D}restarted.snap" || exit 2
  expect "file in use: gone after the restart" snapcheck removed --title "removal with a restart" \
    --other "${D}other.snap" --installed "${D}installed.snap" --after "${D}restarted.snap"
fi
rm -f "$WORK/d-held"
wait "$HOLDER" 2>/dev/null

# ------------------------------------------------------------------ E: a folder with a CJK name
# The x64 package changed to install the program into "C:\Program Files\The Quazium 名前" (its
# uninstall entry's InstallLocation names that folder): the tool, in the UTF-8 code page, finds it
# through the uninstall entry and the shortcuts, and a complete removal leaves nothing of the
# install and touches nothing else.
log "E: install into a folder with a CJK name"
expect "a package with a CJK folder name" qz_build_cjk_package "$WORK/packages"
fresh_prefix e || exit 2
E="$WORK/e-"
qz_install_other "$WORK/packages" && qz_snapshot "${E}other.snap" || exit 2
expect "install product (CJK folder)" qz_install_product "$WORK/packages" cjk
qz_snapshot "${E}installed.snap" || exit 2
expect "the install made the folder with the CJK name" python3 "$SRC/regsnap.py" present \
  --title "the install made the folder with the CJK name" "${E}installed.snap" \
  'file C:\Program Files\The Quazium 名前\Quazapp.exe' \
  'file C:\Program Files\The Quazium 名前\Templates\Default.qzt'
removal_checks e "CJK folder: "

stop_server
tally
