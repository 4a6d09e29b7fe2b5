// CWin32Platform's registry calls: each passed to the Win32 ANSI function, or, where names may
// not convert (win_platform_text.cpp), read whole through the wide calls and converted exactly.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/win_platform.h"
#include "platform/win_platform_internal.h"

namespace win32 {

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

}  // namespace

HKEY ToHkey(RegKey key) {
  for (const RootPair& root : kRoots)
    if (root.key == key) return root.hkey;
  return reinterpret_cast<HKEY>(key);
}

namespace {

RegKey FromHkey(HKEY hkey) {
  for (const RootPair& root : kRoots)
    if (root.hkey == hkey) return root.key;
  return reinterpret_cast<RegKey>(hkey);
}

}  // namespace

}  // namespace win32

namespace {

using win32::FromHkey;
using win32::NarrowExactly;
using win32::ToHkey;
using win32::WideNames;
using win32::WideOf;

// The subkey path without its leading backslashes.
const char* WithoutLeadingBackslash(const std::string& subKey) {
  const char* path = subKey.c_str();
  while (*path == '\\') ++path;
  return path;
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
