#!/usr/bin/env bash
# The fleet summary end to end: QZRemove.exe /summary run under Wine on the fixture folder
# tests/fleet/reports (thirteen computers in every state, earlier runs of five of them, a hostile
# report whose texts are markup, a script and a spreadsheet formula, and two unreadable reports),
# beside a folder link that leads to a report elsewhere; then the page opened in a real browser,
# Debian's headless Chromium, offline and with a fresh profile.
#
#   scripts/fleet_e2e.sh BUILD_DIR        (BUILD_DIR: a built win64 tree, e.g. build/win64)
#
#   the run            exit code 1 (not every computer is clean); the console's lines; the page
#                      and the table written, nothing else in the output folder
#   the page           its text through the rendered document (--dump-dom): the states, the
#                      computers in order, the failures, the users, the history, the hostile texts
#                      as text; only the page's own elements, and no script ran
#                      (tests/fleet/page_check.py)
#   the table          RFC 4180, UTF-8 with a byte-order mark, no formula
#   the picture        a screenshot of the page (--screenshot), kept as $QZ_FLEET_SCREENSHOT
#                      (default WORK/fleet-summary.png); docs/fleet-summary.png is one
#
# Prints PASS or FAIL per expectation and ends with "N passed, M failed"; exits 1 when any failed.
set -u

HERE="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=lib/wine_env.sh
. "$HERE/scripts/lib/wine_env.sh"
# shellcheck source=lib/e2e.sh
. "$HERE/scripts/lib/e2e.sh"

e2e_fresh_run fleet-e2e "$@"
CHECK="python3 $HERE/tests/fleet/page_check.py"
SCREENSHOT="${QZ_FLEET_SCREENSHOT:-$WORK/fleet-summary.png}"
# The window the picture is taken in: wide enough for the computers' table, tall enough for the
# whole page of the fixture.
WIDTH=1280
HEIGHT=2340

cleanup() {
  stop_server
  qz_stop_display
}
trap cleanup EXIT

for f in "$BUILD/QZRemove.exe" "$BUILD/tests/install/qz_cmdline_driver.exe"; do
  if [ ! -f "$f" ]; then
    echo "missing $f: build the win64 preset first" >&2
    exit 2
  fi
done
if ! command -v chromium >/dev/null; then
  echo "chromium is missing: scripts/lib/deps.sh installs it" >&2
  exit 2
fi
qz_ensure_display || { echo "no display and Xvfb did not start" >&2; exit 2; }
wineserver -p
SERVER_PREFIX="$WINEPREFIX"

# The reports where the distribution-system recipe gathers them, and a folder link among them to
# a report elsewhere that must not be read.
REPORTS="$WINEPREFIX/drive_c/ProgramData/Inventory/QZ"
OUT="$WINEPREFIX/drive_c/ProgramData/Inventory/Summary"
mkdir -p "$(dirname "$REPORTS")"
cp -r "$HERE/tests/fleet/reports" "$REPORTS"
mkdir -p "$WORK/elsewhere"
sed 's/"LYRA-12"/"LINKED-99"/' "$HERE/tests/fleet/reports/LYRA-12.json" >"$WORK/elsewhere/LINKED-99.json"
ln -s "$WORK/elsewhere" "$REPORTS/linked"

if run_tool summary /summary 'C:\ProgramData\Inventory\QZ' /out 'C:\ProgramData\Inventory\Summary\fleet'; then
  expect_code summary 1
  out="$WORK/summary.out"
  check "summary: the counts on the console" grep -qF "13 computers from 19 reports" "$out"
  check "summary: three failed" grep -qx "  failed: 3" <(tr -d '\r' <"$out")
  check "summary: an unreadable report named" grep -qF 'Unreadable report site-c\NOVA-14.json (not valid JSON' "$out"
  check "summary: the files named" grep -qF "Written: " "$out"
  check "summary: the page and the table, nothing else" \
    test "$(cd "$OUT" && ls | tr '\n' ' ')" = "fleet.csv fleet.html "
fi

if [ -f "$OUT/fleet.html" ]; then
  # The browser: no network, no first-run steps, a profile of its own that is thrown away.
  browser() {
    local profile
    profile=$(mktemp -d "$WORK/profile.XXXXXX")
    timeout 180 chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
      --disable-background-networking --disable-component-update --disable-sync \
      --user-data-dir="$profile" "$@" 2>>"$WORK/chromium.err"
    local status=$?
    rm -rf "$profile"
    return $status
  }
  page_url="file://$OUT/fleet.html"
  if browser --dump-dom "$page_url" >"$WORK/fleet.dom"; then
    expect "page: the rendered document" $CHECK dom "$WORK/fleet.dom"
  else
    fail "page: chromium --dump-dom failed (see $WORK/chromium.err)"
  fi
  mkdir -p "$(dirname "$SCREENSHOT")"
  if browser --hide-scrollbars --window-size="$WIDTH,$HEIGHT" --screenshot="$SCREENSHOT" \
    "$page_url" >/dev/null; then
    expect "page: the picture" $CHECK picture "$SCREENSHOT" "$WIDTH" "$HEIGHT"
    echo "picture of the page: $SCREENSHOT"
  else
    fail "page: chromium --screenshot failed (see $WORK/chromium.err)"
  fi
  expect "table" $CHECK csv "$OUT/fleet.csv"
else
  fail "the page was not written"
fi

stop_server
tally
