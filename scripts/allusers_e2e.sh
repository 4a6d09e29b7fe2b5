#!/usr/bin/env bash
# The every-user check: in a Wine prefix of our own, three users have the product's traces -- the
# user the tool runs as (HKEY_CURRENT_USER), a second user who is not logged on (a ProfileList
# entry, a folder under C:\users with a desktop shortcut and a Start-menu folder, and an NTUSER.DAT
# written with RegSaveKeyA from a seeded key), and a third user "logged on" (the driver loads the
# user's hive under HKEY_USERS\<SID>, where it stays while the wineserver runs). A quiet
# `/remove /complete /files /allusers` must list and remove the product's items of all three, back
# them up, and leave nothing loaded under the tool's name; `/restore` must put them back.
#
# Wine never writes a loaded hive back to its file: the second user's removal is checked through
# the lines and the backup, not through his NTUSER.DAT, which still holds his keys afterwards (so
# the restore finds them there and passes them over in silence).
#
#   scripts/allusers_e2e.sh BUILD_DIR        (BUILD_DIR: a built win64 tree, e.g. build/win64)
#
# Prints PASS or FAIL per expectation and ends with "N passed, M failed"; exits 1 when any failed.
# Work files stay in $QZ_WORK/allusers-e2e (default BUILD_DIR/allusers-e2e).
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/wine_env.sh"
source "$here/lib/e2e.sh"
e2e_fresh_run allusers-e2e "$@"

w() { timeout 300 wine "$@"; }
# The hives the driver loads live in the wineserver: it must outlive every program of the check.
# Started before any program and waited for (it returns once it serves), so that no program of
# the check starts a server of its own that ends, with Carol's hive, when the program does.
wineserver -p

bob=S-1-5-21-0-0-0-1001
carol=S-1-5-21-0-0-0-1002
profiles='HKLM\Software\Microsoft\Windows NT\CurrentVersion\ProfileList'
usf='Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders'
c="$WINEPREFIX/drive_c"
programs='AppData\Roaming\Microsoft\Windows\Start Menu\Programs'

# The running user's traces.
w reg add 'HKCU\Software\Brindlewick\The Quazium\5' /v Skin /d dark /f >/dev/null 2>&1
# Bob and Carol: a ProfileList entry, a folder, shortcuts, and a hive seeded below HKCU, saved to
# the user's NTUSER.DAT and deleted again.
for user in bob carol; do
  sid=$bob; [ "$user" = carol ] && sid=$carol
  w reg add "$profiles\\$sid" /v ProfileImagePath /t REG_EXPAND_SZ /d "C:\\users\\$user" /f >/dev/null 2>&1
  mkdir -p "$c/users/$user/Desktop" "$c/users/$user/$(tr '\\' / <<<"$programs")/The Quazium"
  printf 'L' >"$c/users/$user/Desktop/The Quazium.lnk"
  printf 'L' >"$c/users/$user/$(tr '\\' / <<<"$programs")/The Quazium/The Quazium 5.lnk"
  seed="HKCU\\Software\\QZSeed\\$user"
  w reg add "$seed\\Software\\Brindlewick\\The Quazium\\5" /v Skin /d dark /f >/dev/null 2>&1
  w reg add "$seed\\AppEvents\\Schemes\\Apps\\Quazapp" /ve /d Quazium /f >/dev/null 2>&1
  w reg add "$seed\\$usf" /v Desktop /t REG_EXPAND_SZ /d '%USERPROFILE%\Desktop' /f >/dev/null 2>&1
  w reg add "$seed\\$usf" /v Programs /t REG_EXPAND_SZ /d "%USERPROFILE%\\$programs" /f >/dev/null 2>&1
  check "$user's hive written" w "$BUILD/qz_driver.exe" --save-hive "Software\\QZSeed\\$user" \
    "C:\\users\\$user\\NTUSER.DAT"
done
w reg delete 'HKCU\Software\QZSeed' /f >/dev/null 2>&1
# Carol is logged on: her hive is where the system keeps a logged-on user's.
check "carol logged on" w "$BUILD/qz_driver.exe" --load-hive "$carol" 'C:\users\carol\NTUSER.DAT'

w "$BUILD/QZRemove.exe" /remove /complete /files /allusers /quiet /log 'C:\qzlog' \
  /report 'C:\qzlog\r.json' >"$WORK/console.txt" 2>&1
CODE=$?
expect_code "/allusers removal" 0
console=$(tr -d '\r' <"$WORK/console.txt")
for item in 'HKEY_CURRENT_USER\Software\Brindlewick\The Quazium' \
    "HKEY_USERS\\$bob\\Software\\Brindlewick\\The Quazium" \
    "HKEY_USERS\\$bob\\AppEvents\\Schemes\\Apps\\Quazapp" \
    "HKEY_USERS\\$carol\\Software\\Brindlewick\\The Quazium" \
    "HKEY_USERS\\$carol\\AppEvents\\Schemes\\Apps\\Quazapp"; do
  check "removed $item" grep -qxF "Removed registry key $item" <<<"$console"
done
for user in bob carol; do
  check "removed $user's desktop shortcut" grep -qxF \
    "Removed file C:\\users\\$user\\Desktop\\The Quazium.lnk" <<<"$console"
  check "removed $user's Start-menu folder" grep -qxF \
    "Removed folder C:\\users\\$user\\$programs\\The Quazium" <<<"$console"
  check "$user's shortcut gone" test ! -e "$c/users/$user/Desktop/The Quazium.lnk"
done
check "no line names the tool's hive names" bash -c "! grep -q 'QZRemove S-' <<<\"\$1\"" _ "$console"
check "nothing left loaded under the tool's name" bash -c \
  "! timeout 300 wine reg query HKU 2>/dev/null | grep -qi 'QZRemove'"
check "carol's key gone where she is logged on" bash -c \
  "! timeout 300 wine reg query 'HKU\\$carol\\Software\\Brindlewick\\The Quazium' >/dev/null 2>&1"
check "carol's other keys stay" w reg query "HKU\\$carol\\$usf"
backup=$(winepath -u "$(backup_folder "$WORK/console.txt")" 2>/dev/null)
reg=$(iconv -f UTF-16LE -t UTF-8 "$backup/registry.reg" 2>/dev/null | tr -d '\r')
for sid in $bob $carol; do
  check "registry.reg holds $sid's keys" grep -qxF "[HKEY_USERS\\$sid\\Software\\Brindlewick\\The Quazium]" <<<"$reg"
done
check "README.txt says who a double-click reaches" grep -q "reaches only the users who are logged on" \
  "$backup/README.txt"

w "$BUILD/QZRemove.exe" /restore "$(winepath -w "$backup")" /quiet /log 'C:\qzlog2' \
  >"$WORK/restore.txt" 2>&1
check "restore exit code 0" test $? -eq 0
restored=$(tr -d '\r' <"$WORK/restore.txt")
check "restored the running user's key" w reg query 'HKCU\Software\Brindlewick\The Quazium\5'
check "restored carol's key" w reg query "HKU\\$carol\\Software\\Brindlewick\\The Quazium\\5"
for user in bob carol; do
  check "restored $user's desktop shortcut" test -e "$c/users/$user/Desktop/The Quazium.lnk"
done
check "the restore failed nowhere" bash -c "! grep -q '^Unable' <<<\"\$1\"" _ "$restored"
check "nothing left loaded after the restore" bash -c \
  "! timeout 300 wine reg query HKU 2>/dev/null | grep -qi 'QZRemove'"

w "$BUILD/qz_driver.exe" --unload-hive "$carol" >/dev/null 2>&1
wineserver -k >/dev/null 2>&1
tally
