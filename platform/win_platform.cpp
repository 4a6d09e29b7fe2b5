// CWin32Platform: each IPlatform call passed to the Win32 ANSI function or the C runtime.
#include <windows.h>

#include <aclapi.h>
#include <bcrypt.h>
#include <fcntl.h>
#include <sddl.h>

#include <direct.h>
#include <errno.h>
#include <io.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/win_platform.h"

namespace {

struct RootPair {
  RegKey key;
  HKEY hkey;
};

const RootPair kRoots[] = {
    {kHkeyClassesRoot, HKEY_CLASSES_ROOT},   {kHkeyCurrentUser, HKEY_CURRENT_USER},
    {kHkeyLocalMachine, HKEY_LOCAL_MACHINE}, {kHkeyUsers, HKEY_USERS},
    {kHkeyCurrentConfig, HKEY_CURRENT_CONFIG},
};

HKEY ToHkey(RegKey key) {
  for (const RootPair& root : kRoots)
    if (root.key == key) return root.hkey;
  return reinterpret_cast<HKEY>(key);
}

RegKey FromHkey(HKEY hkey) {
  for (const RootPair& root : kRoots)
    if (root.hkey == hkey) return root.key;
  return reinterpret_cast<RegKey>(hkey);
}

// The subkey path without its leading backslashes.
const char* WithoutLeadingBackslash(const std::string& subKey) {
  const char* path = subKey.c_str();
  while (*path == '\\') ++path;
  return path;
}

FILE* ToFile(FileStream stream) { return reinterpret_cast<FILE*>(stream); }

int LastErrno() { return errno != 0 ? errno : EINVAL; }

FindEntry FromFindData(const _finddata_t& data) {
  FindEntry entry;
  entry.name = data.name;
  entry.attrib = data.attrib;
  entry.size = static_cast<std::uint64_t>(data.size);
  return entry;
}

FindEntry FromFindData(const WIN32_FIND_DATAA& data) {
  FindEntry entry;
  entry.name = data.cFileName;
  entry.attrib = data.dwFileAttributes;
  entry.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return entry;
}

// ---- Names the code page cannot hold ----
// Where the ANSI code page is not UTF-8, names are read with the wide calls and converted here, so
// that a name the code page cannot hold is known as such instead of arriving with '?' or a
// look-alike letter in it.

bool WideNames() {
  static const bool wide = ::GetACP() != CP_UTF8;
  return wide;
}

// Text in the ANSI code page (every name the tool passes in came from it) as UTF-16.
std::wstring WideOf(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int length = ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
  return wide;
}

// length UTF-16 units of text in the ANSI code page, no best-fit letters: true when exact, else
// *narrow is the lossy form with '?' for each unit the code page cannot hold.
bool NarrowExactly(const wchar_t* text, std::size_t length, std::string* narrow) {
  narrow->clear();
  if (length == 0) return true;
  BOOL usedDefault = FALSE;
  const int bytes = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text,
                                          static_cast<int>(length), nullptr, 0, "?", &usedDefault);
  narrow->assign(static_cast<std::size_t>(bytes), '\0');
  usedDefault = FALSE;
  ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, static_cast<int>(length), &(*narrow)[0],
                        bytes, "?", &usedDefault);
  return usedDefault == FALSE;
}

bool IsStringType(DWORD type) {
  return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// Copies name into a caller's buffer of *nameLen bytes as the ANSI enumeration calls do: 234
// when it does not fit (nothing written), else *nameLen set to its length.
long CopyNarrowName(const std::string& narrow, char* name, std::uint32_t* nameLen) {
  if (narrow.size() + 1 > *nameLen) return ERROR_MORE_DATA;
  std::memcpy(name, narrow.c_str(), narrow.size() + 1);
  *nameLen = static_cast<std::uint32_t>(narrow.size());
  return ERROR_SUCCESS;
}

// The string data of a value (named in UTF-16) in the ANSI code page, terminators included as
// stored: ERROR_SUCCESS (exact), kErrorNoUnicodeTranslation (lossy form) or the read's error.
long ReadNarrowString(HKEY key, const wchar_t* name, std::string* narrow) {
  DWORD size = 0;
  DWORD type = 0;
  LONG status = ::RegQueryValueExW(key, name, nullptr, &type, nullptr, &size);
  std::vector<wchar_t> data;
  for (int attempt = 0; status == ERROR_SUCCESS && attempt < 8; ++attempt) {
    data.assign(size / sizeof(wchar_t) + 1, L'\0');
    DWORD read = static_cast<DWORD>(data.size() * sizeof(wchar_t));
    status = ::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                                &read);
    if (status == ERROR_MORE_DATA) {
      size = read;
      status = ERROR_SUCCESS;
      continue;
    }
    if (status != ERROR_SUCCESS) return status;
    return NarrowExactly(data.data(), read / sizeof(wchar_t), narrow) ? ERROR_SUCCESS
                                                                       : kErrorNoUnicodeTranslation;
  }
  return status == ERROR_SUCCESS ? ERROR_MORE_DATA : status;
}

// Hands string data on as the ANSI calls do, from its converted form: data null asks for the
// size alone; too small a buffer gives 234 with the size.
long HandNarrowData(const std::string& narrow, long converted, std::uint8_t* data,
                    std::uint32_t* dataSize) {
  const auto size = static_cast<std::uint32_t>(narrow.size());
  if (data == nullptr) {
    if (dataSize != nullptr) *dataSize = size;
    return ERROR_SUCCESS;
  }
  if (*dataSize < size) {
    *dataSize = size;
    return ERROR_MORE_DATA;
  }
  std::memcpy(data, narrow.data(), size);
  *dataSize = size;
  return converted;
}

}  // namespace

namespace {

FindEntry FromWideFindData(const _wfinddata_t& data) {
  FindEntry entry;
  entry.nameNotInCodePage = !NarrowExactly(data.name, std::wcslen(data.name), &entry.name);
  entry.attrib = data.attrib;
  entry.size = static_cast<std::uint64_t>(data.size);
  return entry;
}

FindEntry FromWideFindData(const WIN32_FIND_DATAW& data) {
  FindEntry entry;
  entry.nameNotInCodePage =
      !NarrowExactly(data.cFileName, std::wcslen(data.cFileName), &entry.name);
  entry.attrib = data.dwFileAttributes;
  entry.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return entry;
}

// RegEnumValueA where names are read whole: the name through RegEnumValueW, string data through
// RegQueryValueExW, other data through RegEnumValueW as it is.
long EnumValueWhole(RegKey key, std::uint32_t index, char* name, std::uint32_t* nameLen,
                    std::uint32_t* type, std::uint8_t* data, std::uint32_t* dataSize) {
  static std::vector<wchar_t> wideName(16384);  // a value name has at most 16383 units
  DWORD units = static_cast<DWORD>(wideName.size());
  DWORD valueType = 0;
  DWORD size = 0;
  LONG status = ::RegEnumValueW(ToHkey(key), index, wideName.data(), &units, nullptr,
                                &valueType, nullptr, &size);
  if (status != ERROR_SUCCESS) return status;
  std::string narrowName;
  const bool exactName = NarrowExactly(wideName.data(), units, &narrowName);
  if (narrowName.size() + 1 > *nameLen) return ERROR_MORE_DATA;
  long result = exactName ? ERROR_SUCCESS : kErrorNoUnicodeTranslation;
  std::uint32_t handedSize = size;
  if (IsStringType(valueType)) {
    std::string narrow;
    const long converted = ReadNarrowString(ToHkey(key), wideName.data(), &narrow);
    if (converted != ERROR_SUCCESS && converted != kErrorNoUnicodeTranslation) return converted;
    handedSize = data != nullptr ? *dataSize : 0;
    const long handed = HandNarrowData(narrow, converted, data, &handedSize);
    if (handed == ERROR_MORE_DATA) {
      *dataSize = handedSize;
      return handed;
    }
    if (handed != ERROR_SUCCESS) result = handed;
  } else if (data != nullptr) {
    DWORD units2 = static_cast<DWORD>(wideName.size());
    DWORD read = *dataSize;
    status = ::RegEnumValueW(ToHkey(key), index, wideName.data(), &units2, nullptr, &valueType,
                             data, &read);
    if (status == ERROR_MORE_DATA) {
      *dataSize = read;
      return status;
    }
    if (status != ERROR_SUCCESS) return status;
    handedSize = read;
  }
  CopyNarrowName(narrowName, name, nameLen);
  if (type != nullptr) *type = valueType;
  if (dataSize != nullptr) *dataSize = handedSize;
  return result;
}

}  // namespace

// ---- Registry ----

long CWin32Platform::RegOpenKeyExA(RegKey key, const std::string& subKey, std::uint32_t options,
                                   std::uint32_t samDesired, RegKey* result) {
  HKEY opened = nullptr;
  const LONG status = ::RegOpenKeyExA(ToHkey(key), WithoutLeadingBackslash(subKey), options,
                                      samDesired, &opened);
  if (status == ERROR_SUCCESS && result != nullptr) *result = FromHkey(opened);
  return status;
}

long CWin32Platform::RegCreateKeyExA(RegKey key, const std::string& subKey,
                                     std::uint32_t samDesired, RegKey* result) {
  HKEY created = nullptr;
  const LONG status =
      ::RegCreateKeyExA(ToHkey(key), WithoutLeadingBackslash(subKey), 0, nullptr,
                        REG_OPTION_NON_VOLATILE, samDesired, nullptr, &created, nullptr);
  if (status == ERROR_SUCCESS && result != nullptr) *result = FromHkey(created);
  return status;
}

long CWin32Platform::RegCloseKey(RegKey key) { return ::RegCloseKey(ToHkey(key)); }

long CWin32Platform::RegQueryInfoKeyA(RegKey key, std::uint32_t* subKeys,
                                     std::uint32_t* maxSubKeyLen, std::uint32_t* values,
                                     std::uint32_t* maxValueNameLen, std::uint32_t* maxValueLen) {
  DWORD counts[5] = {};
  const LONG status = ::RegQueryInfoKeyA(ToHkey(key), nullptr, nullptr, nullptr, &counts[0],
                                         &counts[1], nullptr, &counts[2], &counts[3], &counts[4],
                                         nullptr, nullptr);
  if (status != ERROR_SUCCESS) return status;
  std::uint32_t* outs[5] = {subKeys, maxSubKeyLen, values, maxValueNameLen, maxValueLen};
  for (int i = 0; i < 5; ++i)
    if (outs[i] != nullptr) *outs[i] = counts[i];
  return status;
}

long CWin32Platform::RegEnumKeyExA(RegKey key, std::uint32_t index, char* name,
                                   std::uint32_t* nameLen) {
  if (name == nullptr || nameLen == nullptr) return ERROR_INVALID_PARAMETER;
  if (WideNames()) {
    wchar_t wide[256];  // a key name has at most 255 units
    DWORD units = 256;
    const LONG status =
        ::RegEnumKeyExW(ToHkey(key), index, wide, &units, nullptr, nullptr, nullptr, nullptr);
    if (status != ERROR_SUCCESS) return status;
    std::string narrow;
    const bool exact = NarrowExactly(wide, units, &narrow);
    const long copied = CopyNarrowName(narrow, name, nameLen);
    return copied == ERROR_SUCCESS && !exact ? kErrorNoUnicodeTranslation : copied;
  }
  DWORD length = *nameLen;
  const LONG status =
      ::RegEnumKeyExA(ToHkey(key), index, name, &length, nullptr, nullptr, nullptr, nullptr);
  if (status == ERROR_SUCCESS) *nameLen = length;
  return status;
}

long CWin32Platform::RegEnumValueA(RegKey key, std::uint32_t index, char* name,
                                   std::uint32_t* nameLen, std::uint32_t* type,
                                   std::uint8_t* data, std::uint32_t* dataSize) {
  if (name == nullptr || nameLen == nullptr) return ERROR_INVALID_PARAMETER;
  if (data != nullptr && dataSize == nullptr) return ERROR_INVALID_PARAMETER;
  if (WideNames()) return EnumValueWhole(key, index, name, nameLen, type, data, dataSize);
  DWORD length = *nameLen;
  DWORD valueType = 0;
  DWORD size = data != nullptr ? *dataSize : 0;
  const LONG status = ::RegEnumValueA(ToHkey(key), index, name, &length, nullptr, &valueType,
                                      data, &size);
  if (status == ERROR_MORE_DATA && data != nullptr) {
    *dataSize = size;
    return status;
  }
  if (status != ERROR_SUCCESS) return status;
  *nameLen = length;
  if (type != nullptr) *type = valueType;
  if (dataSize != nullptr) *dataSize = size;
  return status;
}

long CWin32Platform::RegQueryValueExA(RegKey key, const std::string& valueName,
                                      std::uint32_t* type, std::uint8_t* data,
                                      std::uint32_t* dataSize) {
  if (data != nullptr && dataSize == nullptr) return ERROR_INVALID_PARAMETER;
  if (WideNames()) {
    DWORD wideType = 0;
    const std::wstring wideName = WideOf(valueName);
    const LONG status =
        ::RegQueryValueExW(ToHkey(key), wideName.c_str(), nullptr, &wideType, nullptr, nullptr);
    if (status != ERROR_SUCCESS) return status;
    if (IsStringType(wideType)) {
      std::string narrow;
      const long converted = ReadNarrowString(ToHkey(key), wideName.c_str(), &narrow);
      if (converted != ERROR_SUCCESS && converted != kErrorNoUnicodeTranslation) return converted;
      if (type != nullptr) *type = wideType;
      return HandNarrowData(narrow, converted, data, dataSize);
    }
  }
  DWORD valueType = 0;
  DWORD size = dataSize != nullptr ? *dataSize : 0;
  const LONG status = ::RegQueryValueExA(ToHkey(key), valueName.c_str(), nullptr, &valueType,
                                         data, dataSize != nullptr ? &size : nullptr);
  if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA) return status;
  if (type != nullptr) *type = valueType;
  if (dataSize != nullptr) *dataSize = size;
  return status;
}

long CWin32Platform::RegSetValueExA(RegKey key, const std::string& valueName, std::uint32_t type,
                                    const std::uint8_t* data, std::uint32_t dataSize) {
  return ::RegSetValueExA(ToHkey(key), valueName.c_str(), 0, type, data, dataSize);
}

long CWin32Platform::RegDeleteValueA(RegKey key, const std::string& valueName) {
  return ::RegDeleteValueA(ToHkey(key), valueName.c_str());
}

long CWin32Platform::RegDeleteKeyA(RegKey key, const std::string& subKey) {
  return ::RegDeleteKeyA(ToHkey(key), WithoutLeadingBackslash(subKey));
}

std::uint32_t CWin32Platform::ExpandEnvironmentStringsA(const std::string& src, char* dst,
                                                        std::uint32_t size) {
  if (WideNames()) {
    std::string expanded;
    if (ExpandEnvironmentTextA(src, &expanded) != ERROR_SUCCESS) return 0;
    const auto needed = static_cast<std::uint32_t>(expanded.size() + 1);
    if (dst != nullptr && size >= needed) std::memcpy(dst, expanded.c_str(), needed);
    return needed;
  }
  return ::ExpandEnvironmentStringsA(src.c_str(), dst, dst != nullptr ? size : 0);
}

// ---- C runtime files ----

int CWin32Platform::CrtAccess(const std::string& path, int mode) {
  errno = 0;
  return _access(path.c_str(), mode) == 0 ? 0 : LastErrno();
}

int CWin32Platform::CrtChmod(const std::string& path, int mode) {
  errno = 0;
  return _chmod(path.c_str(), mode) == 0 ? 0 : LastErrno();
}

int CWin32Platform::CrtRemove(const std::string& path) {
  errno = 0;
  return remove(path.c_str()) == 0 ? 0 : LastErrno();
}

int CWin32Platform::CrtRmdir(const std::string& path) {
  errno = 0;
  return _rmdir(path.c_str()) == 0 ? 0 : LastErrno();
}

int CWin32Platform::CrtMkdir(const std::string& path) {
  errno = 0;
  return _mkdir(path.c_str()) == 0 ? 0 : LastErrno();
}

int CWin32Platform::CrtRename(const std::string& from, const std::string& to) {
  errno = 0;
  return rename(from.c_str(), to.c_str()) == 0 ? 0 : LastErrno();
}

int CWin32Platform::CrtStat(const std::string& path, StatInfo* info) {
  struct _stat data;
  errno = 0;
  if (_stat(path.c_str(), &data) != 0) return LastErrno();
  if (info != nullptr) {
    info->isFolder = (data.st_mode & _S_IFDIR) != 0;
    info->size = static_cast<std::uint64_t>(data.st_size);
  }
  return 0;
}

int CWin32Platform::CrtFindFirst(const std::string& searchPath, FindEntry* entry,
                                 FindHandle* handle) {
  if (WideNames()) {
    _wfinddata_t wide;
    errno = 0;
    const intptr_t found = _wfindfirst(WideOf(searchPath).c_str(), &wide);
    if (found == -1) return LastErrno();
    if (entry != nullptr) *entry = FromWideFindData(wide);
    if (handle != nullptr) {
      *handle = found;
    } else {
      _findclose(found);
    }
    return 0;
  }
  _finddata_t data;
  errno = 0;
  const intptr_t found = _findfirst(searchPath.c_str(), &data);
  if (found == -1) return LastErrno();
  if (entry != nullptr) *entry = FromFindData(data);
  if (handle != nullptr) {
    *handle = found;
  } else {
    _findclose(found);
  }
  return 0;
}

int CWin32Platform::CrtFindNext(FindHandle handle, FindEntry* entry) {
  if (handle == -1) return EINVAL;
  if (WideNames()) {
    _wfinddata_t wide;
    errno = 0;
    if (_wfindnext(handle, &wide) != 0) return LastErrno();
    if (entry != nullptr) *entry = FromWideFindData(wide);
    return 0;
  }
  _finddata_t data;
  errno = 0;
  if (_findnext(handle, &data) != 0) return LastErrno();
  if (entry != nullptr) *entry = FromFindData(data);
  return 0;
}

int CWin32Platform::CrtFindClose(FindHandle handle) {
  if (handle == -1) return EINVAL;
  errno = 0;
  return _findclose(handle) == 0 ? 0 : LastErrno();
}

int CWin32Platform::CrtFopen(const std::string& path, const std::string& mode,
                             FileStream* stream) {
  errno = 0;
  FILE* file = fopen(path.c_str(), mode.c_str());
  if (file == nullptr) return LastErrno();
  if (stream != nullptr) {
    *stream = reinterpret_cast<FileStream>(file);
  } else {
    fclose(file);
  }
  return 0;
}

int CWin32Platform::CrtFseek(FileStream stream, long offset, int origin) {
  if (stream == 0) return EINVAL;
  errno = 0;
  return fseek(ToFile(stream), offset, origin) == 0 ? 0 : LastErrno();
}

long CWin32Platform::CrtFtell(FileStream stream) {
  if (stream == 0) return -1;
  return ftell(ToFile(stream));
}

std::size_t CWin32Platform::CrtFread(void* buffer, std::size_t size, FileStream stream) {
  if (stream == 0 || buffer == nullptr) return 0;
  return fread(buffer, 1, size, ToFile(stream));
}

int CWin32Platform::CrtFputs(const std::string& text, FileStream stream) {
  if (stream == 0) return EINVAL;
  errno = 0;
  return fputs(text.c_str(), ToFile(stream)) >= 0 ? 0 : LastErrno();
}

int CWin32Platform::CrtFwrite(const std::string& bytes, FileStream stream) {
  if (stream == 0) return EINVAL;
  errno = 0;
  if (bytes.empty()) return 0;
  return fwrite(bytes.data(), 1, bytes.size(), ToFile(stream)) == bytes.size() ? 0 : LastErrno();
}

int CWin32Platform::CrtFflush(FileStream stream) {
  if (stream == 0) return EINVAL;
  errno = 0;
  return fflush(ToFile(stream)) == 0 ? 0 : LastErrno();
}

int CWin32Platform::CrtFclose(FileStream stream) {
  if (stream == 0) return EINVAL;
  errno = 0;
  return fclose(ToFile(stream)) == 0 ? 0 : LastErrno();
}

// ---- Win32 file search ----

bool CWin32Platform::FindFirstFileA(const std::string& searchPath, FindEntry* entry,
                                    FindHandle* handle) {
  if (WideNames()) {
    WIN32_FIND_DATAW wide;
    HANDLE found = ::FindFirstFileW(WideOf(searchPath).c_str(), &wide);
    if (found == INVALID_HANDLE_VALUE) return false;
    if (entry != nullptr) *entry = FromWideFindData(wide);
    if (handle != nullptr) {
      *handle = reinterpret_cast<FindHandle>(found);
    } else {
      ::FindClose(found);
    }
    return true;
  }
  WIN32_FIND_DATAA data;
  HANDLE found = ::FindFirstFileA(searchPath.c_str(), &data);
  if (found == INVALID_HANDLE_VALUE) return false;
  if (entry != nullptr) *entry = FromFindData(data);
  if (handle != nullptr) {
    *handle = reinterpret_cast<FindHandle>(found);
  } else {
    ::FindClose(found);
  }
  return true;
}

bool CWin32Platform::FindNextFileA(FindHandle handle, FindEntry* entry) {
  if (handle == -1) return false;
  if (WideNames()) {
    WIN32_FIND_DATAW wide;
    if (!::FindNextFileW(reinterpret_cast<HANDLE>(handle), &wide)) return false;
    if (entry != nullptr) *entry = FromWideFindData(wide);
    return true;
  }
  WIN32_FIND_DATAA data;
  if (!::FindNextFileA(reinterpret_cast<HANDLE>(handle), &data)) return false;
  if (entry != nullptr) *entry = FromFindData(data);
  return true;
}

bool CWin32Platform::FindClose(FindHandle handle) {
  if (handle == -1) return false;
  return ::FindClose(reinterpret_cast<HANDLE>(handle)) != 0;
}

bool CWin32Platform::GetFileIdentityA(const std::string& path, FileIdentity* identity) {
  // No access to the data is asked, so files held open by others open too; FILE_FLAG_BACKUP_
  // SEMANTICS opens folders.
  HANDLE handle = ::CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION information{};
  std::string finalPath(32768, '\0');
  const BOOL haveInformation = ::GetFileInformationByHandle(handle, &information);
  const DWORD length =
      ::GetFinalPathNameByHandleA(handle, &finalPath[0], static_cast<DWORD>(finalPath.size()),
                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  ::CloseHandle(handle);
  if (!haveInformation || length == 0 || length >= finalPath.size()) return false;
  finalPath.resize(length);
  if (finalPath.compare(0, 8, "\\\\?\\UNC\\") == 0) {
    finalPath = "\\\\" + finalPath.substr(8);
  } else if (finalPath.compare(0, 4, "\\\\?\\") == 0) {
    finalPath = finalPath.substr(4);
  }
  if (identity != nullptr) {
    identity->volumeSerial = information.dwVolumeSerialNumber;
    identity->fileIndex =
        (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    identity->finalPath = finalPath;
  }
  return true;
}

long CWin32Platform::MoveFileExA(const std::string& existing, const std::string& newName,
                                 std::uint32_t flags) {
  if (::MoveFileExA(existing.c_str(), newName.empty() ? nullptr : newName.c_str(), flags)) {
    return ERROR_SUCCESS;
  }
  const DWORD error = ::GetLastError();
  return error != ERROR_SUCCESS ? static_cast<long>(error) : ERROR_GEN_FAILURE;
}

long CWin32Platform::CopyFileA(const std::string& existing, const std::string& newName,
                               bool failIfExists) {
  if (::CopyFileA(existing.c_str(), newName.c_str(), failIfExists ? TRUE : FALSE)) {
    return ERROR_SUCCESS;
  }
  const DWORD error = ::GetLastError();
  return error != ERROR_SUCCESS ? static_cast<long>(error) : ERROR_GEN_FAILURE;
}

bool CWin32Platform::GetFileAttributesA(const std::string& path, std::uint32_t* attributes) {
  const DWORD found = ::GetFileAttributesA(path.c_str());
  if (found == INVALID_FILE_ATTRIBUTES) return false;
  if (attributes != nullptr) *attributes = found;
  return true;
}

// ---------------------------------------------------------------------------------------------
// The tool's own folders and files

namespace {

// Closes a Win32 handle when it goes out of scope.
class CHandleCloser {
 public:
  explicit CHandleCloser(HANDLE handle) : handle_(handle) {}
  ~CHandleCloser() {
    if (handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr) ::CloseHandle(handle_);
  }
  CHandleCloser(const CHandleCloser&) = delete;
  CHandleCloser& operator=(const CHandleCloser&) = delete;
  HANDLE Get() const { return handle_; }
  HANDLE Release() {
    HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return handle;
  }

 private:
  HANDLE handle_;
};

// The errno that a Win32 error of a file call stands for.
int ErrnoOfWin32(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return ENOENT;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_INVALID_PARAMETER:
    case ERROR_INVALID_NAME: return EINVAL;
    default: return EACCES;
  }
}

std::string FolderAndName(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '\\') return folder + name;
  return folder + "\\" + name;
}

// The path as the file system spells it: full, long names, with no trailing separator (but a
// drive root's). Names the file system does not know yet keep their spelling.
std::string PlainFullPath(const std::string& path) {
  std::string full(MAX_PATH * 4, '\0');
  DWORD length = ::GetFullPathNameA(path.c_str(), static_cast<DWORD>(full.size()), &full[0],
                                    nullptr);
  if (length == 0 || length >= full.size()) return path;
  full.resize(length);
  std::string longer(MAX_PATH * 4, '\0');
  length = ::GetLongPathNameA(full.c_str(), &longer[0], static_cast<DWORD>(longer.size()));
  if (length != 0 && length < longer.size()) {
    longer.resize(length);
    full = longer;
  }
  while (full.size() > 3 && full.back() == '\\') full.pop_back();
  return full;
}

// The opened handle's final path without its "\\?\" prefix; empty when it cannot be read.
std::string FinalPathOf(HANDLE handle) {
  std::string finalPath(32768, '\0');
  const DWORD length =
      ::GetFinalPathNameByHandleA(handle, &finalPath[0], static_cast<DWORD>(finalPath.size()),
                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length == 0 || length >= finalPath.size()) return std::string();
  finalPath.resize(length);
  if (finalPath.compare(0, 8, "\\\\?\\UNC\\") == 0) return "\\\\" + finalPath.substr(8);
  if (finalPath.compare(0, 4, "\\\\?\\") == 0) return finalPath.substr(4);
  return finalPath;
}

bool SamePathText(const std::string& a, const std::string& b) {
  return ::CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.c_str(), static_cast<int>(a.size()),
                          b.c_str(), static_cast<int>(b.size())) == CSTR_EQUAL;
}

// 0 when the opened handle is no reparse point and its final path is folder\name as the file
// system spells the folder (so no link at any step led elsewhere); else EACCES.
int CheckOpenedFile(HANDLE handle, const std::string& folder, const std::string& name) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (!::GetFileInformationByHandle(handle, &information)) return EACCES;
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return EACCES;
  const std::string finalPath = FinalPathOf(handle);
  const std::string wanted = FolderAndName(PlainFullPath(folder), name);
  return !finalPath.empty() && SamePathText(finalPath, wanted) ? 0 : EACCES;
}

// Marks a file this process has just made for removal when its handle closes.
void DiscardNewFile(HANDLE handle) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  ::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);
}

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

// ---- Why a file cannot be removed ----

long CWin32Platform::ProbeDeleteAccessA(const std::string& path) {
  HANDLE handle = ::CreateFileA(path.c_str(), DELETE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    return error != ERROR_SUCCESS ? static_cast<long>(error) : ERROR_GEN_FAILURE;
  }
  ::CloseHandle(handle);
  return ERROR_SUCCESS;
}

// ---- Durability ----

int CWin32Platform::CrtCommit(FileStream stream) {
  if (stream == 0) return EINVAL;
  errno = 0;
  FILE* const file = ToFile(stream);
  if (fflush(file) != 0) return LastErrno();
  errno = 0;
  return _commit(_fileno(file)) == 0 ? 0 : LastErrno();
}

long CWin32Platform::CommitFileA(const std::string& path) {
  // FlushFileBuffers needs a handle with write access, which a read-only file refuses: its
  // attribute is lifted for the flush and put back after it.
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return static_cast<long>(::GetLastError());
  const bool readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  if (readOnly && !::SetFileAttributesA(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY))
    return static_cast<long>(::GetLastError());
  long result = ERROR_SUCCESS;
  const HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    result = static_cast<long>(::GetLastError());
  } else {
    if (!::FlushFileBuffers(file)) result = static_cast<long>(::GetLastError());
    ::CloseHandle(file);
  }
  if (readOnly) ::SetFileAttributesA(path.c_str(), attributes);
  return result != ERROR_SUCCESS || !readOnly ? result : ERROR_SUCCESS;
}

// ---- Names the code page cannot hold ----

bool CWin32Platform::NamesMayNotConvert() { return WideNames(); }

long CWin32Platform::ExpandEnvironmentTextA(const std::string& src, std::string* expanded) {
  if (!WideNames()) {
    const DWORD needed = ::ExpandEnvironmentStringsA(src.c_str(), nullptr, 0);
    if (needed == 0) return static_cast<long>(::GetLastError());
    std::string text(needed, '\0');
    const DWORD written = ::ExpandEnvironmentStringsA(src.c_str(), &text[0], needed);
    if (written == 0 || written > needed) return ERROR_MORE_DATA;
    text.resize(written - 1);
    *expanded = std::move(text);
    return ERROR_SUCCESS;
  }
  const std::wstring wideSource = WideOf(src);
  const DWORD needed = ::ExpandEnvironmentStringsW(wideSource.c_str(), nullptr, 0);
  if (needed == 0) return static_cast<long>(::GetLastError());
  std::wstring wide(needed, L'\0');
  const DWORD written = ::ExpandEnvironmentStringsW(wideSource.c_str(), &wide[0], needed);
  if (written == 0 || written > needed) return ERROR_MORE_DATA;
  std::string narrow;
  const bool exact = NarrowExactly(wide.c_str(), written - 1, &narrow);
  *expanded = std::move(narrow);
  return exact ? ERROR_SUCCESS : kErrorNoUnicodeTranslation;
}

// ---- Other users' registries ----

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
