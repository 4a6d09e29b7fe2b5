// The driver's hive modes, for the every-user check: a user's hive written from a seeded key, and
// hives loaded and unloaded under HKEY_USERS as a logged-on user's session would hold them.
//
//   qz_driver --save-hive <HKCU subkey> <file>     RegSaveKeyA of HKEY_CURRENT_USER\<subkey>
//   qz_driver --load-hive <name> <file>            RegLoadKeyA as HKEY_USERS\<name>; it stays
//                                                  loaded while the wineserver runs
//   qz_driver --unload-hive <name>                 RegUnLoadKeyA of HKEY_USERS\<name>
//
// Each first enables SeBackupPrivilege and SeRestorePrivilege, and exits 0 or with the status.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "driver_support.h"

namespace {

LONG EnablePrivileges() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token))
    return static_cast<LONG>(GetLastError());
  LONG status = ERROR_SUCCESS;
  for (const char* name : {"SeBackupPrivilege", "SeRestorePrivilege"}) {
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    LookupPrivilegeValueA(nullptr, name, &privileges.Privileges[0].Luid);
    SetLastError(ERROR_SUCCESS);
    AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
    if (GetLastError() != ERROR_SUCCESS) status = static_cast<LONG>(GetLastError());
  }
  CloseHandle(token);
  return status;
}

}  // namespace

int RunHiveMode(int argc, char** argv) {
  if (argc < 3) return -1;
  const std::string mode = argv[1];
  if (mode != "--save-hive" && mode != "--load-hive" && mode != "--unload-hive") return -1;
  LONG status = EnablePrivileges();
  if (status == ERROR_SUCCESS) {
    if (mode == "--save-hive" && argc == 4) {
      HKEY key = nullptr;
      status = RegOpenKeyExA(HKEY_CURRENT_USER, argv[2], 0, KEY_READ, &key);
      if (status == ERROR_SUCCESS) {
        status = RegSaveKeyA(key, argv[3], nullptr);
        RegCloseKey(key);
      }
    } else if (mode == "--load-hive" && argc == 4) {
      status = RegLoadKeyA(HKEY_USERS, argv[2], argv[3]);
    } else if (mode == "--unload-hive" && argc == 3) {
      status = RegUnLoadKeyA(HKEY_USERS, argv[2]);
    } else {
      status = ERROR_INVALID_PARAMETER;
    }
  }
  std::printf("%s %s: %ld\n", mode.c_str(), argv[2], static_cast<long>(status));
  return static_cast<int>(status);
}
