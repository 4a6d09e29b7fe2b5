#!/usr/bin/env bash
# Installs what is missing, builds the native, Windows x64 and Windows x86 targets, and runs every
# test: the native tests (with AddressSanitizer and UBSan), the same tests and the fuzz seeds in a
# 32-bit x86 build under qemu-i386, the Windows tests under Wine, the end-to-end checks under Wine
# and Xvfb, and a short fuzz run of the shell-link reader.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/lib/deps.sh
source scripts/lib/wine_env.sh

qz_install_packages || { echo "package installation failed"; exit 1; }

passed=0
failed=0
failed_steps=()

step() {
  local name=$1
  shift
  echo
  echo "==== $name"
  local started=$SECONDS
  if "$@"; then
    passed=$((passed + 1))
    echo "==== $name: passed ($((SECONDS - started)) s)"
  else
    failed=$((failed + 1))
    failed_steps+=("$name")
    echo "==== $name: FAILED ($((SECONDS - started)) s)"
  fi
}

build() {
  local preset=$1
  cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset"
}

# A build failure stops everything: there is nothing to test.
for preset in native win64 win32; do
  echo "==== build $preset"
  if ! build "$preset"; then
    echo "==== build $preset: FAILED"
    echo "0 passed, 1 failed"
    exit 1
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/qzremove-test.XXXXXX")
template=${QZ_WINE_TEMPLATE:-$root/build/wine-template}
trap 'wineserver -k >/dev/null 2>&1; qz_stop_display; rm -rf "$work"' EXIT

# The Wine steps run in subshells: the prefix and home they export stay with them. Every Wine and
# qemu run has a time limit, so that a hung test ends its step instead of the whole CI run.
run_windows_tests() (
  qz_prepare_template "$template" || return 1
  qz_fresh_prefix "$template" "$work/wintests" || return 1
  timeout 900 wine "$root/build/win64/qz_wintests.exe"
  status=$?
  wineserver -k >/dev/null 2>&1
  return $status
)

# The core and its tests built as a static 32-bit x86 program, so that 32-bit sizes and offsets
# (the shell-link reader, buffer arithmetic, counts, time_t) are exercised: the x86 Windows program
# cannot run under this 64-bit Wine, and the kernel cannot start 32-bit programs, but qemu-i386 runs
# a static one. The replay feeds the committed fuzz seeds through the shell-link reader.
run_native32() {
  local started=$SECONDS
  build native32 || return 1
  echo "(32-bit build: $((SECONDS - started)) s)"
  timeout 900 qemu-i386 ./build/native32/qz_tests || return 1
  timeout 300 qemu-i386 ./build/native32/shell_link_replay tests/fuzz/corpus
}

# The Windows tests' Japanese cases, in a Wine process whose system code page is 932: Wine takes
# its code page from the process's locale, which is generated into the work folder (no system
# change); the cases assert the code page before they trust their results.
run_windows_tests_932() (
  qz_prepare_template "$template" || return 1
  qz_fresh_prefix "$template" "$work/wintests-932" || return 1
  mkdir -p "$work/locale"
  localedef -i ja_JP -f UTF-8 "$work/locale/ja_JP.UTF-8" || return 1
  LOCPATH="$work/locale" LC_ALL=ja_JP.UTF-8 QZ_EXPECT_ACP=932 \
    timeout 600 wine "$root/build/win64/qz_wintests.exe" --gtest_filter='CodePage932.*'
  status=$?
  wineserver -k >/dev/null 2>&1
  return $status
)

# The contract cases (the registry and file calls the tool relies on) in a Wine process whose ANSI
# code page is UTF-8, as the tool's own manifest asks: a copy of the test program with an external
# manifest beside it that asks for UTF-8 (Wine honours one next to a program without its own).
run_windows_contract_utf8() (
  qz_prepare_template "$template" || return 1
  qz_fresh_prefix "$template" "$work/wintests-utf8" || return 1
  cp "$root/build/win64/qz_wintests.exe" "$work/wintests-utf8/qz_wintests.exe"
  cat > "$work/wintests-utf8/qz_wintests.exe.manifest" <<'MANIFEST'
<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0">
  <application xmlns="urn:schemas-microsoft-com:asm.v3">
    <windowsSettings>
      <activeCodePage xmlns="http://schemas.microsoft.com/SMI/2019/WindowsSettings">UTF-8</activeCodePage>
    </windowsSettings>
  </application>
</assembly>
MANIFEST
  QZ_EXPECT_ACP=65001 timeout 600 wine "$work/wintests-utf8/qz_wintests.exe" \
    --gtest_filter='PlatformContract.*:PassLogContract.*:RunReportContract.*'
  status=$?
  wineserver -k >/dev/null 2>&1
  return $status
)

step "layers (no include points up)" python3 scripts/check_layers.py
step "native tests" timeout 900 ./build/native/qz_tests
step "32-bit core under qemu" run_native32
step "windows tests under wine" run_windows_tests
step "windows tests under a Japanese code page" run_windows_tests_932
step "contract cases under wine in the UTF-8 code page" run_windows_contract_utf8
step "window end-to-end" env QZ_WINE_TEMPLATE="$template" QZ_WORK="$work" \
  scripts/e2e_window.sh "$root/build/win64"
step "real-installation end-to-end" env QZ_WINE_TEMPLATE="$template" QZ_WORK="$work" \
  scripts/install_e2e.sh "$root/build/win64"
step "command-line end-to-end" env QZ_WINE_TEMPLATE="$template" QZ_WORK="$work" \
  scripts/cmdline_e2e.sh "$root/build/win64"
step "UTF-8 end-to-end" env QZ_WINE_TEMPLATE="$template" QZ_WORK="$work" \
  scripts/utf8_e2e.sh "$root/build/win64"
step "every-user end-to-end" env QZ_WINE_TEMPLATE="$template" QZ_WORK="$work" \
  scripts/allusers_e2e.sh "$root/build/win64"
# The fleet summary of the fixture reports by the Windows program, its page in headless Chromium.
step "fleet summary in a browser" env QZ_WINE_TEMPLATE="$template" QZ_WORK="$work" \
  scripts/fleet_e2e.sh "$root/build/win64"
step "bench tables" python3 bench/analyse_test.py
# Only that every bench program runs and prints its table; no timing is judged.
step "bench smoke" env QZ_WINE_TEMPLATE="$template" scripts/bench.sh --smoke
step "shell-link fuzzing" scripts/fuzz.sh

echo
if [ $failed -ne 0 ]; then echo "failed: ${failed_steps[*]}"; fi
echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
