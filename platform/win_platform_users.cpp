// CWin32Platform's calls for other users' registries: the running account, the privileges that
// loading a hive needs, and the hive loads and unloads below HKEY_USERS.
#include <windows.h>

#include <sddl.h>

#include <string>

#include "platform/win_platform.h"
#include "platform/win_platform_internal.h"

namespace win32 {

// The SID text of the user the process runs as; empty when it cannot be read.
std::string ProcessUserSid() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return std::string();
  CHandleCloser closer(token);
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  if (size == 0) return std::string();
  std::string buffer(size, '\0');
  if (!::GetTokenInformation(token, TokenUser, &buffer[0], size, &size)) return std::string();
  const TOKEN_USER* user = reinterpret_cast<const TOKEN_USER*>(buffer.data());
  char* text = nullptr;
  if (!::ConvertSidToStringSidA(user->User.Sid, &text)) return std::string();
  std::string sid(text);
  ::LocalFree(text);
  return sid;
}

}  // namespace win32

using win32::CHandleCloser;
using win32::ProcessUserSid;

std::string CWin32Platform::RunningAccountSid() { return ProcessUserSid(); }

bool CWin32Platform::RunsAsLocalSystem() { return ProcessUserSid() == "S-1-5-18"; }

long CWin32Platform::EnableHivePrivileges() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token))
    return static_cast<long>(::GetLastError());
  CHandleCloser closer(token);
  for (const char* name : {"SeBackupPrivilege", "SeRestorePrivilege"}) {
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (!::LookupPrivilegeValueA(nullptr, name, &privileges.Privileges[0].Luid))
      return static_cast<long>(::GetLastError());
    // The call succeeds even when the token does not hold the privilege: only the last error
    // (ERROR_NOT_ALL_ASSIGNED, 1300) tells, and the registry then answers 1314.
    ::SetLastError(ERROR_SUCCESS);
    if (!::AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr))
      return static_cast<long>(::GetLastError());
    const DWORD error = ::GetLastError();
    if (error == ERROR_NOT_ALL_ASSIGNED) return ERROR_PRIVILEGE_NOT_HELD;
    if (error != ERROR_SUCCESS) return static_cast<long>(error);
  }
  return ERROR_SUCCESS;
}

long CWin32Platform::RegLoadUserHiveA(const std::string& name, const std::string& path) {
  return ::RegLoadKeyA(HKEY_USERS, name.c_str(), path.c_str());
}

long CWin32Platform::RegUnLoadUserHiveA(const std::string& name) {
  return ::RegUnLoadKeyA(HKEY_USERS, name.c_str());
}
