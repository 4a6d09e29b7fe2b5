#include "app/win_run_system.h"

#include <vector>

#include "app/pump.h"

namespace {

// One name for every build (x64 and x86) and every session.
constexpr wchar_t kInstanceLockName[] = L"Global\\Brindlewick.QZRemove.OneInstance";

PumpTime SystemClock() {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  return PumpTimeFromFileTime((static_cast<std::uint64_t>(now.dwHighDateTime) << 32) |
                              now.dwLowDateTime);
}

}  // namespace

CWin32RunSystem::~CWin32RunSystem() {
  if (lock_ != nullptr) CloseHandle(lock_);
}

bool CWin32RunSystem::TakeInstanceLock() {
  HANDLE lock = CreateMutexW(nullptr, FALSE, kInstanceLockName);
  const DWORD error = GetLastError();
  if (lock == nullptr) return error != ERROR_ACCESS_DENIED;
  if (error == ERROR_ALREADY_EXISTS) {
    CloseHandle(lock);
    return false;
  }
  lock_ = lock;
  return true;
}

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
