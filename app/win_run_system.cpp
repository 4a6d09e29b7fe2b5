#include "app/win_run_system.h"

#include <vector>

#include "app/pump.h"

namespace {

PumpTime SystemClock() {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  return PumpTimeFromFileTime((static_cast<std::uint64_t>(now.dwHighDateTime) << 32) |
                              now.dwLowDateTime);
}

}  // namespace

bool CWin32RunSystem::IsLocalSystemAccount() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<BYTE> user(size > 0 ? size : 1);
  const bool read = size > 0 && GetTokenInformation(token, TokenUser, user.data(), size, &size);
  CloseHandle(token);
  if (!read) return false;
  BYTE localSystem[SECURITY_MAX_SID_SIZE];
  DWORD sidSize = sizeof localSystem;
  if (!CreateWellKnownSid(WinLocalSystemSid, nullptr, localSystem, &sidSize)) return false;
  return EqualSid(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, localSystem) != FALSE;
}

std::string CWin32RunSystem::FullPath(const std::string& path) {
  const DWORD needed = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return path;
  std::vector<char> buffer(needed + 1, '\0');
  const DWORD written =
      GetFullPathNameA(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
  return written == 0 || written >= buffer.size() ? path : std::string(buffer.data(), written);
}

std::string CWin32RunSystem::ComputerName() {
  char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD length = sizeof name;
  return GetComputerNameA(name, &length) ? std::string(name, length) : std::string();
}

std::string CWin32RunSystem::UserName() {
  char name[257] = {};  // UNLEN + 1
  DWORD length = sizeof name;
  return GetUserNameA(name, &length) ? std::string(name) : std::string();
}

IPassWindow& CWin32RunSystem::Window(bool quiet) {
  if (!quiet) return searchWindow_;
  if (!quietWindow_) {
    console_ = std::make_unique<CWin32RunConsole>();
    quietWindow_ = std::make_unique<CQuietPassWindow>(console_.get(), SystemClock);
  }
  return *quietWindow_;
}
