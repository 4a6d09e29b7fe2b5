// CWin32Platform's calls for the tool's own folders and files: whether the process is elevated,
// folders made with a descriptor of their own, whether an existing path can be trusted, and files
// opened, written and replaced so that no link redirects them.
#include <windows.h>

#include <aclapi.h>
#include <bcrypt.h>
#include <fcntl.h>
#include <sddl.h>

#include <io.h>
#include <stdio.h>

#include <string>

#include "platform/win_platform.h"
#include "platform/win_platform_internal.h"

namespace {

using win32::CheckOpenedFile;
using win32::CHandleCloser;
using win32::DiscardNewFile;
using win32::ErrnoOfWin32;
using win32::FolderAndName;
using win32::PlainFullPath;
using win32::ProcessUserSid;

// The service SID of the TrustedInstaller service, which owns the system's own files.
const char kTrustedInstallerSid[] =
    "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";

bool IsAdministrativeSid(PSID sid) {
  if (sid == nullptr || !::IsValidSid(sid)) return false;
  if (::IsWellKnownSid(sid, WinLocalSystemSid) ||
      ::IsWellKnownSid(sid, WinBuiltinAdministratorsSid)) {
    return true;
  }
  PSID trustedInstaller = nullptr;
  if (!::ConvertStringSidToSidA(kTrustedInstallerSid, &trustedInstaller)) return false;
  const bool same = ::EqualSid(sid, trustedInstaller) != FALSE;
  ::LocalFree(trustedInstaller);
  return same;
}

// Wine keeps no owners or descriptors of its own for files (measured with Wine 8: every file
// reads back owned by the user who runs the program, with a DACL made from the host's permission
// bits, whatever descriptor it was made with).
bool RunningUnderWine() {
  const HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Rights that let their holder change what the tool writes into a folder or reads from a file.
constexpr DWORD kChangingRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_DELETE_CHILD |
                                  DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

// Whether an allow entry of dacl gives a changing right to an account other than SYSTEM,
// Administrators and TrustedInstaller (and alsoTrusted, when given). A missing DACL lets everyone
// do everything.
bool OthersMayWrite(PACL dacl, PSID alsoTrusted = nullptr) {
  if (dacl == nullptr) return true;
  for (DWORD index = 0; index < dacl->AceCount; ++index) {
    void* entry = nullptr;
    if (!::GetAce(dacl, index, &entry)) return true;
    const ACE_HEADER* header = static_cast<const ACE_HEADER*>(entry);
    if ((header->AceFlags & INHERIT_ONLY_ACE) != 0) continue;  // applies to children only
    if (header->AceType == ACCESS_DENIED_ACE_TYPE || header->AceType == SYSTEM_AUDIT_ACE_TYPE)
      continue;
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) return true;  // not read: not trusted
    const ACCESS_ALLOWED_ACE* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
    if ((allowed->Mask & kChangingRights) == 0) continue;
    PSID sid = const_cast<DWORD*>(&allowed->SidStart);
    if (alsoTrusted != nullptr && ::EqualSid(sid, alsoTrusted)) continue;
    if (!IsAdministrativeSid(sid)) return true;
  }
  return false;
}

}  // namespace

bool CWin32Platform::IsElevated() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  CHandleCloser closer(token);
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  if (::GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) &&
      elevation.TokenIsElevated != 0) {
    return true;
  }
  return ProcessUserSid() == "S-1-5-18";  // the local system account
}

int CWin32Platform::MakeOwnFolder(const std::string& path) {
  std::string sddl;
  if (IsElevated()) {
    sddl = "O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
  } else {
    const std::string user = ProcessUserSid();
    if (user.empty()) return EACCES;
    sddl = "O:" + user + "D:P(A;OICI;FA;;;" + user + ")(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
  }
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1,
                                                             &descriptor, nullptr)) {
    return EACCES;
  }
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  const BOOL made = ::CreateDirectoryA(path.c_str(), &attributes);
  const DWORD error = ::GetLastError();
  ::LocalFree(descriptor);
  return made ? 0 : ErrnoOfWin32(error);
}

int CWin32Platform::ReadPathTrust(const std::string& path, PathTrust* trust) {
  // The entry itself: a link at the last name is opened, not followed.
  CHandleCloser handle(::CreateFileA(
      path.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (handle.Get() == INVALID_HANDLE_VALUE) return ErrnoOfWin32(::GetLastError());
  BY_HANDLE_FILE_INFORMATION information{};
  if (!::GetFileInformationByHandle(handle.Get(), &information)) return EACCES;
  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const DWORD status = ::GetSecurityInfo(handle.Get(), SE_FILE_OBJECT,
                                         OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                         &owner, nullptr, &dacl, nullptr, &descriptor);
  if (status != ERROR_SUCCESS) return EACCES;
  // Wine shows a host's folder link as a reparse point through the path's attributes only.
  const DWORD pathAttributes = ::GetFileAttributesA(path.c_str());
  const bool byPath = pathAttributes != INVALID_FILE_ATTRIBUTES &&
                      (pathAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  if (trust != nullptr) {
    trust->isReparsePoint =
        byPath || (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    trust->ownersKept = !RunningUnderWine();
    trust->ownerIsAdministrative = IsAdministrativeSid(owner);
    trust->othersMayWrite = OthersMayWrite(dacl);
    PSID runningAccount = nullptr;
    const std::string user = ProcessUserSid();
    if (!user.empty() && ::ConvertStringSidToSidA(user.c_str(), &runningAccount)) {
      trust->ownerIsRunningAccount = owner != nullptr && ::EqualSid(owner, runningAccount);
      trust->othersThanRunningAccountMayWrite = OthersMayWrite(dacl, runningAccount);
      ::LocalFree(runningAccount);
    } else {
      trust->othersThanRunningAccountMayWrite = trust->othersMayWrite;
    }
  }
  ::LocalFree(descriptor);
  return 0;
}

int CWin32Platform::OpenFileForWriting(const std::string& folder, const std::string& name,
                                       WriteOpening how, FileStream* stream) {
  const bool append = how == WriteOpening::kAppend;
  const std::string path = FolderAndName(folder, name);
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  const DWORD flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
  HANDLE opened = INVALID_HANDLE_VALUE;
  DWORD error = ERROR_FILE_NOT_FOUND;
  if (append) {
    // An existing file is opened without delete access, so that a viewer that holds it open
    // (sharing writing, as fopen does, but not deletion) does not keep it from being appended to.
    opened = ::CreateFileA(path.c_str(), GENERIC_WRITE, share, nullptr, OPEN_EXISTING, flags,
                           nullptr);
    if (opened == INVALID_HANDLE_VALUE) error = ::GetLastError();
  }
  bool madeNow = false;
  if (opened == INVALID_HANDLE_VALUE && error == ERROR_FILE_NOT_FOUND) {
    // A new file, with delete access to take it back should its final path be wrong.
    opened = ::CreateFileA(path.c_str(), GENERIC_WRITE | DELETE, share, nullptr, CREATE_NEW,
                           flags, nullptr);
    if (opened == INVALID_HANDLE_VALUE) error = ::GetLastError();
    madeNow = opened != INVALID_HANDLE_VALUE;
  }
  if (opened == INVALID_HANDLE_VALUE) return ErrnoOfWin32(error);
  CHandleCloser handle(opened);
  if (const int error = CheckOpenedFile(handle.Get(), folder, name)) {
    if (madeNow) DiscardNewFile(handle.Get());
    return error;
  }
  const int descriptor =
      _open_osfhandle(reinterpret_cast<intptr_t>(handle.Get()),
                      _O_WRONLY | (append ? (_O_APPEND | _O_TEXT) : _O_BINARY));
  if (descriptor == -1) {
    if (madeNow) DiscardNewFile(handle.Get());
    return EACCES;
  }
  handle.Release();  // the descriptor owns it now
  FILE* file = _fdopen(descriptor, append ? "at" : "wb");
  if (file == nullptr) {
    _close(descriptor);
    return EACCES;
  }
  if (stream != nullptr) {
    *stream = reinterpret_cast<FileStream>(file);
  } else {
    fclose(file);
  }
  return 0;
}

int CWin32Platform::ReplaceFileInFolder(const std::string& folder, const std::string& from,
                                        const std::string& to) {
  CHandleCloser handle(::CreateFileA(
      FolderAndName(folder, from).c_str(), DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
      FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (handle.Get() == INVALID_HANDLE_VALUE) return ErrnoOfWin32(::GetLastError());
  if (const int error = CheckOpenedFile(handle.Get(), folder, from)) return error;
  const std::string target = FolderAndName(PlainFullPath(folder), to);
  const int characters = ::MultiByteToWideChar(CP_ACP, 0, target.c_str(), -1, nullptr, 0);
  if (characters <= 0) return EINVAL;
  const std::size_t nameBytes = static_cast<std::size_t>(characters) * sizeof(WCHAR);
  std::string buffer(sizeof(FILE_RENAME_INFO) + nameBytes, '\0');
  FILE_RENAME_INFO* rename = reinterpret_cast<FILE_RENAME_INFO*>(&buffer[0]);
  rename->ReplaceIfExists = TRUE;
  rename->RootDirectory = nullptr;
  ::MultiByteToWideChar(CP_ACP, 0, target.c_str(), -1, rename->FileName, characters);
  rename->FileNameLength = static_cast<DWORD>(nameBytes - sizeof(WCHAR));  // no terminator
  if (!::SetFileInformationByHandle(handle.Get(), FileRenameInfo, rename,
                                    static_cast<DWORD>(buffer.size()))) {
    return ErrnoOfWin32(::GetLastError());
  }
  return 0;
}

std::string CWin32Platform::UnguessableName() {
  unsigned char bytes[16] = {};
  if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, bytes, sizeof bytes,
                                        BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
    return std::string();
  }
  static const char kDigits[] = "0123456789abcdef";
  std::string name;
  for (unsigned char byte : bytes) {
    name += kDigits[byte >> 4];
    name += kDigits[byte & 0xF];
  }
  return name;
}
