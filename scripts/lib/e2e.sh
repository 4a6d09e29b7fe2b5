# What the end-to-end checks share: counting expectations, the persistent wineserver of the prefix
# in use, the tool's exit code in a driver's output, the backup a removal names, and the tally.
# Source it after scripts/lib/wine_env.sh. The including script sets BUILD (the built win64 tree,
# through e2e_build_dir) and WORK (its work folder) before it calls drive or run_tool; a check that
# runs in one fresh prefix from start to end sets both, and the prefix, with e2e_fresh_run.

START=$SECONDS
PASSED=0
FAILED=0
SERVER_PREFIX=""
CODE=""

# e2e_build_dir ARGS...: the one argument every check takes, the built win64 tree, as BUILD (its
# full path). Without it, or when it is no folder: the usage, and exit 2.
e2e_build_dir() {
  if [ $# -ne 1 ]; then
    echo "usage: $0 BUILD_DIR" >&2
    exit 2
  fi
  BUILD="$(cd "$1" && pwd)" || exit 2
}

# e2e_fresh_run NAME ARGS...: the start of a check that runs in one prefix of its own. BUILD from
# ARGS (e2e_build_dir); WORK is $QZ_WORK/NAME (default BUILD/NAME), emptied, and Wine points at a
# fresh copy in it of the prepared empty prefix $QZ_WINE_TEMPLATE (default BUILD/wine-template,
# prepared on first use). Exits 1 when the template or the copy cannot be made.
e2e_fresh_run() {
  local name="$1"
  shift
  e2e_build_dir "$@"
  WORK="${QZ_WORK:-$BUILD}/$name"
  local template="${QZ_WINE_TEMPLATE:-$BUILD/wine-template}"
  qz_prepare_template "$template" || exit 1
  rm -rf "$WORK"
  qz_fresh_prefix "$template" "$WORK" || exit 1
  qz_wine_env "$WORK"
}

log() { printf '[%4ds] %s\n' $((SECONDS - START)) "$*"; }

pass() {
  PASSED=$((PASSED + 1))
  echo "PASS $*"
}
fail() {
  FAILED=$((FAILED + 1))
  echo "FAIL $*"
}

# expect TITLE COMMAND...: one expectation; the command's own output says what passed or broke.
expect() {
  local title="$1"
  shift
  if "$@"; then PASSED=$((PASSED + 1)); else fail "$title"; fi
}

# check TITLE COMMAND...: one expectation whose command says nothing: PASS or FAIL with the title.
check() {
  if "${@:2}" >/dev/null 2>&1; then pass "$1"; else fail "$1"; fi
}

# stop_server: ends the persistent wineserver that fresh prefixes start, if one runs.
stop_server() {
  if [ -n "$SERVER_PREFIX" ]; then
    WINEPREFIX="$SERVER_PREFIX" wineserver -k 2>/dev/null
    WINEPREFIX="$SERVER_PREFIX" wineserver -w 2>/dev/null
    SERVER_PREFIX=""
  fi
}

# exit_code_of FILE: the tool's exit code that a driver's output names last ("exit code: N").
exit_code_of() { tr -d '\r' <"$1" | sed -n 's/^exit code: \([0-9]*\).*/\1/p' | tail -n 1; }

# backup_folder FILE: the backup folder that the last "Backup of the removed items:" line of a pane,
# a console output or a log names, or nothing.
backup_folder() { tr -d '\r' <"$1" | sed -n 's/^Backup of the removed items: //p' | tail -n 1; }

# drive NAME MODE ARGS...: the command-line driver (tests/install/qz_cmdline_driver.exe) in MODE; its
# output goes to WORK/NAME.driver (and is shown), the tool's exit code to CODE. A driver that fails,
# or names no exit code, counts as one failure (CODE empty, non-zero return).
drive() {
  local name="$1"
  shift
  (cd "$BUILD" && timeout 1500 wine tests/install/qz_cmdline_driver.exe "$@") \
    >"$WORK/$name.driver" 2>&1
  local rc=$?
  sed 's/^/      /' "$WORK/$name.driver"
  CODE=$(exit_code_of "$WORK/$name.driver")
  if [ $rc -ne 0 ] || [ -z "$CODE" ]; then
    fail "$name: the driver failed (exit $rc)"
    CODE=""
    return 1
  fi
}

# run_tool NAME ARGS...: QZRemove.exe with ARGS from its command line, its console output in
# WORK/NAME.out; as drive.
run_tool() {
  local name="$1"
  shift
  log "$name: QZRemove.exe $*"
  drive "$name" run "$(winepath -w "$WORK/$name.out")" QZRemove.exe "$@"
}

# expect_code NAME CODE: the last run ended with CODE.
expect_code() {
  if [ "$CODE" = "$2" ]; then pass "$1: exit code $2"; else fail "$1: exit code ${CODE:-none}, want $2"; fi
}

# tally: the closing line, "N passed, M failed"; non-zero when any failed.
tally() {
  log "done in $((SECONDS - START)) s"
  echo "$PASSED passed, $FAILED failed"
  [ "$FAILED" -eq 0 ]
}
