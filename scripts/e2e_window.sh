#!/usr/bin/env bash
# End-to-end test of the search window under Wine: runs tests/driver's qz_driver.exe, which starts
# QZRemove.exe in a fresh prefix and works its window by messages. Builds nothing.
#
# Usage: scripts/e2e_window.sh BUILD_DIR      (BUILD_DIR holds QZRemove.exe and qz_driver.exe)
# Environment: QZ_WINE_TEMPLATE  prepared prefix to copy (made when missing)
#              QZ_WORK           scratch folder (a temporary one when unset)
#              QZ_SCREENSHOT     where to save the picture of the window (PNG);
#                                default BUILD_DIR/e2e_window.png
# Exits non-zero when any check of the driver fails.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: e2e_window.sh BUILD_DIR}" && pwd)
source "$root/scripts/lib/wine_env.sh"

for program in QZRemove.exe qz_driver.exe; do
  if [ ! -f "$build/$program" ]; then echo "missing $build/$program"; exit 1; fi
done

template=${QZ_WINE_TEMPLATE:-$root/build/wine-template}
own_work=""
if [ -z "${QZ_WORK:-}" ]; then
  QZ_WORK=$(mktemp -d "${TMPDIR:-/tmp}/qz-e2e-window.XXXXXX")
  own_work=$QZ_WORK
fi
run_dir="$QZ_WORK/e2e-window"
screenshot=${QZ_SCREENSHOT:-$build/e2e_window.png}

cleanup() {
  wineserver -k >/dev/null 2>&1
  if [ -n "$own_work" ]; then rm -rf "$own_work"; fi
}
trap cleanup EXIT

qz_prepare_template "$template" || { echo "could not prepare the Wine prefix"; exit 1; }
qz_fresh_prefix "$template" "$run_dir" || { echo "could not copy the Wine prefix"; exit 1; }

# A virtual desktop gives the windows their title bars; the fonts make "MS Sans Serif" resolve.
wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null 2>&1
cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true

# The driver checks the lines of the stages whose placeholders are gone.
stage_args=()
for n in 0 1 2 3 4 5 6 7 8 9; do
  if [ ! -f "$root/plan/stub_stage$n.cpp" ]; then stage_args+=(--stage "$n"); fi
done
echo "stages in place: ${stage_args[*]:-none}"

cd "$run_dir"
driver=(wine "$build/qz_driver.exe" --picture window.bmp "${stage_args[@]}")
if [ -n "${DISPLAY:-}" ]; then
  timeout 900 "${driver[@]}"
else
  timeout 900 xvfb-run -a -s "-screen 0 1280x1024x24" "${driver[@]}"
fi
status=$?

if [ -f window.bmp ]; then
  mkdir -p "$(dirname "$screenshot")"
  if convert window.bmp "$screenshot" 2>/dev/null; then
    echo "picture of the window: $screenshot"
  else
    echo "could not convert the picture of the window"
    status=1
  fi
fi
exit $status
