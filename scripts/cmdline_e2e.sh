#!/usr/bin/env bash
# The command-line check: QZRemove.exe run from its command line, with and without its window,
# against the demo product installed by Wine's msiexec beside an unrelated product (as in
# scripts/install_e2e.sh), in a Wine prefix of our own. Exit codes are read by the driver
# qz_cmdline_driver.exe with GetExitCodeProcess (Wine hands only 8 bits to Linux); every report is
# parsed back and compared with the log (tests/install/report_check.py).
#
#   scripts/cmdline_e2e.sh BUILD_DIR        (BUILD_DIR: a built win64 tree, e.g. build/win64)
#
#   refused command lines     exit 87; the error and the usage on the console and in the log
#                             with /quiet (in /log's folder when given), in a box without it; a
#                             /log value with a quote (a quoted folder ending in a backslash)
#   /search with the window   the choices on disabled buttons, the summary box, the window stays
#                             until closed, exit 1; meanwhile a second instance (quiet, and one
#                             without arguments) ends with 1618 and touches neither log nor report;
#                             the report is the pane's lines and names every trace
#   /search /files /deep /quiet with /log in nested new folders: exit 1, report = log = console
#   /remove /complete /files /deep /quiet: exit 0, the state as after the removal by the window
#   a second /search /files /deep /quiet: exit 0, no entries
#   the same search while a user squats the instance lock's old name: exit 0, not 1618
#   a product file held open during /remove: 3010 and a "scheduled" entry; then Wine's restart
#   /restore of that removal's backup with the window: no choice on the disabled option buttons,
#                             Start disabled, the summary box, the window stays until closed,
#                             exit 0; the report is the pane's lines and names every removed item
#                             back (the held file, still at its place with the backup's bytes,
#                             stays silent)
#   /restore of a folder that is no backup, quiet: exit 1603, one failed entry of kind "backup"
#   /summary of the search's, the removal's and the held-file removal's reports, each alone and
#                             all three together: the state of the computer and its history
#
# Prints PASS or FAIL per expectation and ends with "N passed, M failed"; exits 1 when any failed.
# Work files stay in $QZ_WORK/cmdline-e2e (default BUILD_DIR/cmdline-e2e).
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
DRIVER="$BUILD/tests/install/qz_cmdline_driver.exe"
WORK="${QZ_WORK:-$BUILD}/cmdline-e2e"
TEMPLATE="${QZ_WINE_TEMPLATE:-$HERE/build/wine-template}"

HOLDER_MARKER=""

cleanup() {
  if [ -n "$HOLDER_MARKER" ]; then rm -f "$HOLDER_MARKER"; fi
  stop_server
  qz_stop_display
}
trap cleanup EXIT

# The Windows name of a path of ours (outside the prefix's drive C:, so snapshots never see it).
win() { winepath -w "$1" 2>/dev/null; }

report_check() { python3 "$SRC/report_check.py" check "$@"; }
snapcheck() { python3 "$SRC/regsnap.py" "$@" --exceptions "$SRC/exceptions.txt"; }

# contains FILE TEXT: the file holds the text (a fixed string).
contains() {
  if grep -qF -- "$2" "$1"; then return 0; fi
  echo "     $1 does not hold: $2"
  return 1
}

mkdir -p "$WORK"
for f in "$TOOL" "$DRIVER"; do
  if [ ! -f "$f" ]; then
    echo "missing $f: build the win64 preset first" >&2
    exit 2
  fi
done
rm -rf "$WORK"/*.json "$WORK"/*.out "$WORK"/logs

qz_ensure_display || { echo "no display and Xvfb did not start" >&2; exit 2; }
qz_build_packages "$BUILD" "$WORK/packages" || exit 2
qz_prepare_template "$TEMPLATE" || exit 2

log "install"
stop_server
qz_fresh_prefix "$TEMPLATE" "$WORK/c" || exit 2
wineserver -p
SERVER_PREFIX="$WINEPREFIX"
C="$WORK/c-"
qz_install_other "$WORK/packages" && qz_snapshot "${C}other.snap" &&
  qz_install_product "$WORK/packages" && qz_snapshot "${C}installed.snap" || exit 2
DOCS="$(qz_user_dir)/Documents"
DOCS_LOG="$DOCS/QZRemove.txt"
PRODUCT_EXE='C:\Program Files\The Quazium\Quazapp.exe'

# ------------------------------------------------------------------ refused command lines
refused() {
  local name="$1" error="$2"
  shift 2
  run_tool "$name" "$@" || return
  expect_code "$name" 87
  expect "$name: error first on the console" test "$(head -n 1 "$WORK/$name.out" | tr -d '\r')" = "$error"
  expect "$name: usage on the console" contains "$WORK/$name.out" "Usage:"
}
refused refused-1 "/remove needs /partial or /complete." /remove /files /quiet
expect "refused-1: error and usage in the log" contains "$DOCS_LOG" ". /remove needs /partial or /complete."
expect "refused-1: usage in the log" contains "$DOCS_LOG" "  87     invalid command line"
refused refused-2 "Only one of /search, /remove and /restore can be given." -SEARCH -Remove -Quiet
refused refused-3 'Unexpected argument "extra".' /search /quiet extra
refused refused-4 "/log needs a folder." /search /log /quiet
refused refused-5 "Unknown switch /bogus." /bogus /quiet /log "$(win "$WORK/logs/refused")"
expect "refused-5: logged in the /log folder" contains "$WORK/logs/refused/QZRemove.txt" ". Unknown switch /bogus."
# /log "C:\Logs\" /report x.json as typed: the system's splitting turns \" into a quote, so the
# tool is given the one /log value C:\Logs" /report x.json (the driver quotes it back exactly).
refused refused-7 'The value of /log has a character that a path cannot hold (", <, >, |, *, ? or a control character).' \
  /search /quiet /log "$(win "$WORK/logs/quoted")\" /report x.json"
expect "refused-7: no log folder made from the value" test ! -e "$WORK/logs/quoted"
log "refused-6: QZRemove.exe /search /search (a box)"
if drive refused-6 box "$(win "$WORK/refused-6.box")" QZRemove.exe /search /search; then
  expect_code refused-6 87
  expect "refused-6: the box holds the error and the usage" \
    test "$(head -n 3 "$WORK/refused-6.box" | tr -d '\r' | tr '\n' '|')" = "/search is given twice.||Usage:|"
fi

# ------------------------------------------------------------------ a search with the window
log "search with the window, and a second instance while it runs"
if drive window-search window "$(win "$WORK/window-search.pane")" "$(win "$DOCS_LOG")" \
  "$(win "$WORK/second.out")" "$(win "$WORK/second.json")" \
  QZRemove.exe /search /files /report "$(win "$WORK/window-search.json")"; then
  pass "window-search: the driver's checks"
  expect_code window-search 1
  expect "window-search: report" report_check "$WORK/window-search.json" --mode search \
    --exit-code 1 --log "$DOCS_LOG" --pane "$WORK/window-search.pane" --nonempty \
    --outcomes found,failed --entries-out "$WORK/window-search.names" \
    --title "window-search: report = log = pane"
  expect "window-search: the report names every trace" snapcheck named \
    --title "window-search: the report names every trace" \
    --other "${C}other.snap" --installed "${C}installed.snap" --results "$WORK/window-search.names"
fi

# ------------------------------------------------------------------ quiet passes
if run_tool quiet-search /search /files /deep /quiet /log "$(win "$WORK/logs/a/b c")" \
  /report "$(win "$WORK/reports/new/quiet-search.json")"; then
  expect_code quiet-search 1
  expect "quiet-search: report" report_check "$WORK/reports/new/quiet-search.json" \
    --mode search --exit-code 1 --log "$WORK/logs/a/b c/QZRemove.txt" \
    --console "$WORK/quiet-search.out" --nonempty --outcomes found,failed \
    --title "quiet-search: report = log = console"
  expect "quiet-search: summary on the console" contains "$WORK/quiet-search.out" "Search complete"
fi

if run_tool quiet-remove /remove /complete /files /deep /quiet \
  /report "$(win "$WORK/quiet-remove.json")"; then
  expect_code quiet-remove 0
  expect "quiet-remove: report" report_check "$WORK/quiet-remove.json" --mode remove \
    --exit-code 0 --log "$DOCS_LOG" --console "$WORK/quiet-remove.out" --nonempty \
    --outcomes removed --title "quiet-remove: report = log = console, all removed"
  qz_snapshot "${C}removed.snap" || exit 2
  expect "quiet-remove: the state" snapcheck removed --title "quiet-remove: complete removal" \
    --other "${C}other.snap" --installed "${C}installed.snap" --after "${C}removed.snap"
fi

if run_tool quiet-after /search /files /deep /quiet /report "$(win "$WORK/quiet-after.json")"; then
  expect_code quiet-after 0
  expect "quiet-after: report" report_check "$WORK/quiet-after.json" --mode search \
    --exit-code 0 --log "$DOCS_LOG" --console "$WORK/quiet-after.out" --empty \
    --title "quiet-after: nothing left"
fi

# ------------------------------------------------------------------ a squatted instance lock
log "the instance lock's old name squatted by any user: the run goes on"
if drive squat squat "$(win "$WORK/squat.out")" QZRemove.exe /search /files /deep /quiet; then
  for squatter in "default descriptor" "no one may open it"; do
    expect "squat: $squatter: not refused as already running" \
      test "$(tr -d '\r' <"$WORK/squat.driver" | grep -A1 -x "squatter: $squatter" | tail -n 1)" = "exit code: 0"
  done
fi

# ------------------------------------------------------------------ a file held open
log "install again; hold $PRODUCT_EXE open"
expect "install the product again" qz_install_product "$WORK/packages"
HOLDER_MARKER="$WORK/holding"
rm -f "$HOLDER_MARKER"
(cd "$BUILD" && wine "$DRIVER" hold "$PRODUCT_EXE" "$(win "$HOLDER_MARKER")") >"$WORK/hold.driver" 2>&1 &
holder=$!
for _ in $(seq 1 600); do
  [ -f "$HOLDER_MARKER" ] && break
  kill -0 $holder 2>/dev/null || break
  sleep 0.1
done
if [ ! -f "$HOLDER_MARKER" ]; then
  fail "held-file: the holder did not open the file"
  cat "$WORK/hold.driver"
elif run_tool held-file /remove /complete /files /quiet /report "$(win "$WORK/held-file.json")"; then
  # The held file, and its folder, wait for the next restart: the run ends with 3010.
  expect_code held-file 3010
  expect "held-file: report" report_check "$WORK/held-file.json" --mode remove \
    --exit-code 3010 --log "$DOCS_LOG" --console "$WORK/held-file.out" \
    --outcomes removed,scheduled \
    --entry scheduled file "$PRODUCT_EXE" "errno 13; removed at the next restart" \
    --title "held-file: report = log = console, the file scheduled"
fi
rm -f "$HOLDER_MARKER"
HOLDER_MARKER=""
wait $holder 2>/dev/null
# Until the restart the held program is still at its place (a restore then says it is removed at
# the next restart, which the native tests check); after Wine's restart it is gone, and the
# restore below puts back every removed item, the program included.
wineboot -r >/dev/null 2>&1

# ------------------------------------------------------------------ restore
HELD_BACKUP=$(backup_folder "$WORK/held-file.out" 2>/dev/null)
if [ -z "$HELD_BACKUP" ]; then
  fail "restore-window: the held-file removal names no backup folder"
else
  log "restore-window: QZRemove.exe /restore $HELD_BACKUP (with the window)"
  if drive restore-window restore-window "$(win "$WORK/restore-window.pane")" QZRemove.exe \
    /restore "$HELD_BACKUP" /report "$(win "$WORK/restore-window.json")"; then
    pass "restore-window: the driver's checks"
    expect_code restore-window 0
    expect "restore-window: the summary" contains "$WORK/restore-window.driver" \
      "summary: Restore complete"
    expect "restore-window: report" report_check "$WORK/restore-window.json" --mode restore \
      --exit-code 0 --log "$DOCS_LOG" --pane "$WORK/restore-window.pane" --nonempty \
      --outcomes restored --title "restore-window: report = log = pane, all restored"
    expect "restore-window: every removed item named back" python3 "$SRC/regsnap.py" \
      restored-lines --title "restore-window: every removed item named back" \
      --removal "$WORK/held-file.out" --restore "$WORK/restore-window.pane"
  fi
fi

NO_BACKUP="$(win "$WORK/no-backup")"
if run_tool restore-none /restore "$NO_BACKUP" /quiet /report "$(win "$WORK/restore-none.json")"; then
  expect_code restore-none 1603
  expect "restore-none: report" report_check "$WORK/restore-none.json" --mode restore \
    --exit-code 1603 --log "$DOCS_LOG" --console "$WORK/restore-none.out" \
    --entry failed backup "$NO_BACKUP" "no such folder" \
    --title "restore-none: report = log = console, the folder is no backup"
  expect "restore-none: the summary" contains "$WORK/restore-none.out" \
    "1 items could not be restored"
fi

# ------------------------------------------------------------------ the fleet summary
# The reports of the runs above summarised by the Windows program (/summary): the search (traces
# found), the removal (cleaned) and the removal with the held file (restart needed), each alone;
# then all three of this one computer together, where the last run decides and the other two are
# its history (tests/fleet/page_check.py row).
summarise() {
  local name="$1" code="$2" state="$3" earlier="$4"
  shift 4
  rm -rf "$WORK/fleet/$name" "$WORK/fleet/$name-out"
  mkdir -p "$WORK/fleet/$name"
  cp "$@" "$WORK/fleet/$name/" || { fail "summary-$name: a report is missing"; return; }
  if run_tool "summary-$name" /summary "$(win "$WORK/fleet/$name")" \
    /out "$(win "$WORK/fleet/$name-out/fleet")"; then
    expect_code "summary-$name" "$code"
    expect "summary-$name: the table and the page" python3 "$HERE/tests/fleet/page_check.py" row \
      "$WORK/fleet/$name-out/fleet.csv" "$state" "${@: -1}" "$earlier"
  fi
}
summarise search 1 "traces found" 0 "$WORK/reports/new/quiet-search.json"
summarise remove 0 cleaned 0 "$WORK/quiet-remove.json"
summarise held 1 "restart needed" 0 "$WORK/held-file.json"
summarise all 1 "restart needed" 2 "$WORK/reports/new/quiet-search.json" "$WORK/quiet-remove.json" \
  "$WORK/held-file.json"

stop_server
tally
