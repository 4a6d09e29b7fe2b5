#!/usr/bin/env bash
# The UTF-8 check: QZRemove.exe runs in code page 65001 (its manifest asks for UTF-8), so that
# registry names in any language travel through the ANSI calls whole. In a Wine prefix of our own,
# a Cyrillic and a CJK subkey (with values of such names) of the product's settings key, such a
# subkey and value of its document type, an application folder and files with such names, and a
# product shortcut on a desktop in a profile folder named in Cyrillic (reached through Shell
# Folders and User Shell Folders) are removed by a quiet complete removal and put back by its
# backup's restore; the console, the log, the report, items.txt and registry.reg must name them
# exactly, and the restore must bring back names and values.
# Then a copy of the program whose manifest asks for no code page runs in the system's code page 1252, as on
# Windows before 1903: each of those items gets its line "name not in the code page", and nothing
# is touched, neither the items nor look-alike folders that their '?' forms would match.
#
#   scripts/utf8_e2e.sh BUILD_DIR        (BUILD_DIR: a built win64 tree, e.g. build/win64)
#
# Prints PASS or FAIL per expectation and ends with "N passed, M failed"; exits 1 when any failed.
# Work files stay in $QZ_WORK/utf8-e2e (default BUILD_DIR/utf8-e2e).
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/wine_env.sh"
source "$here/lib/e2e.sh"
e2e_fresh_run utf8-e2e "$@"


profiles='HKEY_CURRENT_USER\Software\Brindlewick\The Quazium\Profiles'
cyrillic='Имя'
cjk='名前名前名'  # five characters, fifteen bytes in UTF-8
doctype='HKEY_CLASSES_ROOT\Quazapp.Document'
appdir='Квазий 名前'        # "?????? ??" in code page 1252
profile='Пользователь'      # twelve letters
shell='HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer'
printf '\xff\xfe' > "$WORK/names.reg"
iconv -f UTF-8 -t UTF-16LE >> "$WORK/names.reg" <<REG
Windows Registry Editor Version 5.00

[$profiles\\$cyrillic]
"Ключ"="значение"

[$profiles\\$cjk]
"$cjk"="x"

[$doctype\\$cyrillic]
"$cjk"="открыть"

[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\The Quazium]
"InstallLocation"="C:\\\\Program Files\\\\$appdir\\\\"

[$shell\\Shell Folders]
"Desktop"="C:\\\\users\\\\$profile\\\\Desktop"

[$shell\\User Shell Folders]
"Desktop"="C:\\\\users\\\\$profile\\\\Desktop"
REG
c="$WINEPREFIX/drive_c"
mkdir -p "$c/Program Files/$appdir/$cjk" "$c/users/$profile/Desktop"
echo one > "$c/Program Files/$appdir/файл.txt"
echo two > "$c/Program Files/$appdir/$cjk/data.bin"
echo link > "$c/users/$profile/Desktop/The Quazium $cyrillic.lnk"
host_items=("$c/Program Files/$appdir/файл.txt" "$c/Program Files/$appdir/$cjk/data.bin"
            "$c/users/$profile/Desktop/The Quazium $cyrillic.lnk")
timeout 300 wine regedit /s "$(winepath -w "$WORK/names.reg")" >/dev/null 2>&1

log="$WINEPREFIX/drive_c/qzlog"
timeout 600 wine "$BUILD/QZRemove.exe" /remove /complete /files /quiet /log 'C:\qzlog' /report 'C:\qzlog\r.json' \
  >"$WORK/console.txt" 2>&1
backup=$(winepath -u "$(backup_folder "$WORK/console.txt")" 2>/dev/null)
for name in "$cyrillic" "$cjk"; do
  line="Removed registry key $profiles\\$name"
  check "console names $name" grep -qxF "$line" <(tr -d '\r' <"$WORK/console.txt")
  check "log names $name" grep -qF "$line" "$log/QZRemove.txt"
  check "report names $name" grep -qF "Profiles\\\\$name\"" "$log/r.json"
  check "items.txt names $name" grep -qF "Profiles\\$name	" "$backup/items.txt"
  check "registry.reg names $name" grep -qF "Profiles\\$name]" \
    <(iconv -f UTF-16LE -t UTF-8 "$backup/registry.reg")
done
check "key removed" bash -c "! wine reg query 'HKCU\\Software\\Brindlewick' >/dev/null 2>&1"
console=$(tr -d '\r' <"$WORK/console.txt")
for line in "Removed registry key $doctype\\$cyrillic" "Removed folder C:\\Program Files\\$appdir" \
            "Removed file C:\\users\\$profile\\Desktop\\The Quazium $cyrillic.lnk"; do
  check "console: $line" grep -qxF "$line" <<<"$console"
  check "log: $line" grep -qF "$line" "$log/QZRemove.txt"
done
check "report names the application folder" grep -qF "Program Files\\\\$appdir\"" "$log/r.json"
check "items.txt names the desktop shortcut" grep -qF "$profile\\Desktop\\The Quazium $cyrillic.lnk" \
  "$backup/items.txt"
check "registry.reg names the document type's value" grep -qF "\"$cjk\"=\"открыть\"" \
  <(iconv -f UTF-16LE -t UTF-8 "$backup/registry.reg")
for item in "${host_items[@]}"; do check "removed ${item#$c/}" test ! -e "$item"; done

timeout 600 wine "$BUILD/QZRemove.exe" /restore "$(winepath -w "$backup")" /quiet /log 'C:\qzlog2' \
  >"$WORK/restore.txt" 2>&1
timeout 300 wine regedit /e "$(winepath -w "$WORK/after.reg")" "$profiles" >/dev/null 2>&1
after=$(iconv -f UTF-16LE -t UTF-8 "$WORK/after.reg" | tr -d '\r')
check "restored $cyrillic with its value" grep -qF '"Ключ"="значение"' <<<"$after"
check "restored $cjk with its value" grep -qF "\"$cjk\"=\"x\"" <<<"$after"
timeout 300 wine regedit /e "$(winepath -w "$WORK/doctype.reg")" "$doctype" >/dev/null 2>&1
check "restored the document type's key and value" grep -qF "\"$cjk\"=\"открыть\"" \
  <(iconv -f UTF-16LE -t UTF-8 "$WORK/doctype.reg")
for item in "${host_items[@]}"; do check "restored ${item#$c/}" test -f "$item"; done

# ---- The same items in code page 1252: a copy of the program whose manifest asks for none ----
check "a copy whose manifest asks for no code page is written" timeout 300 \
  wine "$BUILD/qz_driver.exe" --without-code-page "$(winepath -w "$BUILD/QZRemove.exe")" 'C:\QZRemove1252.exe'
acp=$(timeout 300 wine "$BUILD/qz_driver.exe" --code-page 2>/dev/null | tr -d '\r')
echo "code page of a program without a manifest: $acp"
check "a program without the manifest runs in code page 1252" test "$acp" = 1252
# Look-alikes: folders whose names the '?' forms would match as wildcards.
mkdir -p "$c/Program Files/Quazim ab" "$c/users/Charliebrown/Desktop"
echo keep > "$c/Program Files/Quazim ab/keep.txt"
echo keep > "$c/users/Charliebrown/Desktop/The Quazium.lnk"
timeout 600 wine 'C:\QZRemove1252.exe' /remove /complete /files /quiet /log 'C:\qzlog3' \
  /report 'C:\qzlog3\r.json' >"$WORK/console1252.txt" 2>&1
console=$(tr -d '\r' <"$WORK/console1252.txt")
detail='(name not in the code page)'
for line in "Unable to remove registry key $profiles\\??? $detail" \
            "Unable to remove registry key $profiles\\????? $detail" \
            "Unable to remove registry key $doctype\\??? $detail" \
            "Unable to remove folder C:\\Program Files\\?????? ?? $detail" \
            "Unable to remove folder C:\\users\\????????????\\Desktop $detail"; do
  check "1252 console: $line" grep -qxF "$line" <<<"$console"
  check "1252 log: $line" grep -qF "$line" "$c/qzlog3/QZRemove.txt"
done
check "1252 report gives the detail" grep -qF 'name not in the code page' "$c/qzlog3/r.json"
for item in "${host_items[@]}"; do check "1252 left ${item#$c/}" test -f "$item"; done
check "1252 left the look-alike application folder" test -f "$c/Program Files/Quazim ab/keep.txt"
check "1252 left the look-alike profile's shortcut" \
  test -f "$c/users/Charliebrown/Desktop/The Quazium.lnk"
timeout 300 wine regedit /e "$(winepath -w "$WORK/after1252.reg")" "$profiles" >/dev/null 2>&1
check "1252 left the settings subkeys and values" grep -qF '"Ключ"="значение"' \
  <(iconv -f UTF-16LE -t UTF-8 "$WORK/after1252.reg")
timeout 300 wine regedit /e "$(winepath -w "$WORK/doctype1252.reg")" "$doctype" >/dev/null 2>&1
check "1252 left the document type's subkey" grep -qF "\"$cjk\"=\"открыть\"" \
  <(iconv -f UTF-16LE -t UTF-8 "$WORK/doctype1252.reg")
wineserver -k >/dev/null 2>&1

tally
