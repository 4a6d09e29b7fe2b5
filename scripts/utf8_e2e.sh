#!/usr/bin/env bash
# The UTF-8 check: QZRemove.exe runs in code page 65001 (its manifest asks for UTF-8), so that
# registry names in any language travel through the ANSI calls whole. In a Wine prefix of our own,
# a Cyrillic and a CJK subkey (with values of such names) of the product's settings key are removed
# by a quiet complete removal and put back by its backup's restore; the console, the log, the
# report, items.txt and registry.reg must name them exactly, and the restore must bring back both
# names and their values.
#
#   scripts/utf8_e2e.sh BUILD_DIR        (BUILD_DIR: a built win64 tree, e.g. build/win64)
#
# Prints PASS or FAIL per expectation and ends with "N passed, M failed"; exits 1 when any failed.
# Work files stay in $QZ_WORK/utf8-e2e (default BUILD_DIR/utf8-e2e).
set -u
build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/wine_env.sh"
work=${QZ_WORK:-$build}/utf8-e2e
template=${QZ_WINE_TEMPLATE:-$build/wine-template}
qz_prepare_template "$template" || exit 1
rm -rf "$work"
qz_fresh_prefix "$template" "$work" || exit 1
qz_wine_env "$work"

passed=0 failed=0
check() {  # check DESCRIPTION COMMAND...
  if "${@:2}" >/dev/null 2>&1; then echo "PASS $1"; passed=$((passed + 1))
  else echo "FAIL $1"; failed=$((failed + 1)); fi
}

profiles='HKEY_CURRENT_USER\Software\Brindlewick\The Quazium\Profiles'
cyrillic='Имя'
cjk='名前名前名'  # five characters, fifteen bytes in UTF-8
printf '\xff\xfe' > "$work/names.reg"
iconv -f UTF-8 -t UTF-16LE >> "$work/names.reg" <<REG
Windows Registry Editor Version 5.00

[$profiles\\$cyrillic]
"Ключ"="значение"

[$profiles\\$cjk]
"$cjk"="x"
REG
timeout 300 wine regedit /s "$(winepath -w "$work/names.reg")" >/dev/null 2>&1

log="$WINEPREFIX/drive_c/qzlog"
timeout 600 wine "$build/QZRemove.exe" /remove /complete /quiet /log 'C:\qzlog' /report 'C:\qzlog\r.json' \
  >"$work/console.txt" 2>&1
backup=$(ls -d "$log/QZRemove Backup/"* 2>/dev/null | head -1)
for name in "$cyrillic" "$cjk"; do
  line="Removed registry key $profiles\\$name"
  check "console names $name" grep -qxF "$line" <(tr -d '\r' <"$work/console.txt")
  check "log names $name" grep -qF "$line" "$log/QZRemove.txt"
  check "report names $name" grep -qF "Profiles\\\\$name\"" "$log/r.json"
  check "items.txt names $name" grep -qF "Profiles\\$name	" "$backup/items.txt"
  check "registry.reg names $name" grep -qF "Profiles\\$name]" \
    <(iconv -f UTF-16LE -t UTF-8 "$backup/registry.reg")
done
check "key removed" bash -c "! wine reg query 'HKCU\\Software\\Brindlewick' >/dev/null 2>&1"

timeout 600 wine "$build/QZRemove.exe" /restore "$(winepath -w "$backup")" /quiet /log 'C:\qzlog2' \
  >"$work/restore.txt" 2>&1
timeout 300 wine regedit /e "$(winepath -w "$work/after.reg")" "$profiles" >/dev/null 2>&1
after=$(iconv -f UTF-16LE -t UTF-8 "$work/after.reg" | tr -d '\r')
check "restored $cyrillic with its value" grep -qF '"Ключ"="значение"' <<<"$after"
check "restored $cjk with its value" grep -qF "\"$cjk\"=\"x\"" <<<"$after"
wineserver -k >/dev/null 2>&1

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
