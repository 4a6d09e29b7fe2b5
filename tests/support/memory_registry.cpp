// CMemoryPlatform's registry: the registry fixtures, the Reg* calls on keys and values, and
// ExpandEnvironmentStringsA.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tests/support/memory_platform_state.h"

namespace {

// The standard DELETE access right. RegDeleteKeyA looks for it in the target key's allowedMask,
// not in the rights of the handle it is given.
constexpr std::uint32_t kKeyDelete = 0x10000;
// These bits are removed from samDesired before any access check. A request for a registry view
// therefore never counts as a right that the key has to allow.
constexpr std::uint32_t kKeyWow64Flags = 0x0300;  // KEY_WOW64_64KEY | KEY_WOW64_32KEY

// Only these three types have their data narrowed through the code page by RegQueryValueExA and
// RegEnumValueA. REG_DWORD and binary data are handed back byte for byte.
bool IsStringType(std::uint32_t type) {
  return type == kRegSz || type == kRegExpandSz || type == kRegMultiSz;
}

// The ANSI registry calls widen a subkey path into a buffer of 260 characters (the thread's static
// Unicode string) and refuse a longer one with 234, before they look for the key.
constexpr std::uint32_t kMaxAnsiSubKeyCharacters = 260;

// Builds the path text that fault injection and new handles see. subKey is split and rejoined. If
// the rejoined parts are empty, the result is pathText itself with no trailing backslash.
std::string Below(const std::string& pathText, const std::string& subKey) {
  const std::string rest = JoinPath(SplitPath(subKey, false));
  return rest.empty() ? pathText : pathText + "\\" + rest;
}

// Copies name into a caller's buffer as RegEnumKeyExA does.
long CopyName(const std::string& source, char* name, std::uint32_t* nameLen) {
  // On entry *nameLen is the buffer's capacity, counting the terminator. On success it holds the
  // length without the terminator. Example: "Run" needs 4; with *nameLen 3 the call returns
  // kErrorMoreData and leaves both the buffer and *nameLen unchanged.
  if (name == nullptr || nameLen == nullptr) return kErrorInvalidParameter;
  if (source.size() + 1 > *nameLen) return kErrorMoreData;
  std::memcpy(name, source.c_str(), source.size() + 1);
  *nameLen = static_cast<std::uint32_t>(source.size());
  return kErrorSuccess;
}

}  // namespace

// src with each %NAME% that environment (by upper-case name) knows replaced by its value.
std::string ExpandedText(const std::map<std::string, std::string>& environment,
                         const std::string& src) {
  // Example with environment {"WINDIR": "C:\\Windows"}: "%windir%\\x" becomes "C:\\Windows\\x",
  // because the name is upper-cased before lookup. "%nope%" stays as written. A lone '%' with no
  // partner is copied through.
  std::string out;
  std::size_t i = 0;
  while (i < src.size()) {
    const std::size_t open = src.find('%', i);
    if (open == std::string::npos) {
      out += src.substr(i);
      break;
    }
    out += src.substr(i, open - i);
    const std::size_t close = src.find('%', open + 1);
    if (close == std::string::npos) {
      out += src.substr(open);
      break;
    }
    const std::string name = src.substr(open + 1, close - open - 1);
    // Two adjacent '%' give an empty name, which is never looked up. So "%%" is kept as the two
    // characters.
    auto it = name.empty() ? environment.end() : environment.find(UpperAnsi(name));
    if (it != environment.end()) {
      out += it->second;
      // Both branches resume after the closing '%', so it is never reused as the opening of the
      // next name. Trace of "%A%B%" with A unknown: "%A%" is kept, then "B" is copied, then the
      // trailing '%' has no partner and is copied, giving "%A%B%".
      i = close + 1;
    } else {
      out += src.substr(open, close - open + 1);  // unknown: kept as written, both '%' too
      i = close + 1;
    }
  }
  return out;
}

void CMemoryPlatform::AddKey(RegKey root, const std::string& path) {
  // Passing true makes FixtureKey create the key when it is missing. This is the same call
  // SetBinary and RestrictAccess use.
  state_->FixtureKey(root, path, true);
}

void CMemoryPlatform::SetString(RegKey root, const std::string& path, const std::string& name,
                                const std::string& value, std::uint32_t type) {
  // The data stored carries its terminators. REG_SZ "abc" is stored as 4 bytes "abc\0".
  // REG_MULTI_SZ "a\0b" is stored as "a\0b\0\0". An empty REG_MULTI_SZ is stored as "\0\0".
  std::string data = value + '\0';
  if (type == kRegMultiSz && value.size() > 0 && value.back() != '\0') data += '\0';
  if (type == kRegMultiSz && value.empty()) data += '\0';
  SetBinary(root, path, name, data, type);
}

void CMemoryPlatform::SetDword(RegKey root, const std::string& path, const std::string& name,
                               std::uint32_t value) {
  std::string data(4, '\0');
  // Little-endian byte order, as REG_DWORD data is laid out. 0x12345678 is stored as the bytes 78
  // 56 34 12.
  for (int i = 0; i < 4; ++i) data[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  SetBinary(root, path, name, data, kRegDword);
}

void CMemoryPlatform::SetBinary(RegKey root, const std::string& path, const std::string& name,
                                const std::string& bytes, std::uint32_t type) {
  std::shared_ptr<State::Key> key = state_->FixtureKey(root, path, true);
  // A matching value is overwritten in place, so it keeps its position in enumeration order. A new
  // value is appended at the end.
  if (State::Value* existing = State::FindValue(key.get(), name)) {
    existing->type = type;
    existing->data = bytes;
  } else {
    key->values.push_back(State::Value{name, type, bytes});
  }
}

bool CMemoryPlatform::KeyExists(RegKey root, const std::string& path) const {
  // Passing false makes this a pure lookup: a missing key yields null and nothing is created.
  return state_->FixtureKey(root, path, false) != nullptr;
}

bool CMemoryPlatform::ValueExists(RegKey root, const std::string& path,
                                  const std::string& name) const {
  std::shared_ptr<State::Key> key = state_->FixtureKey(root, path, false);
  return key && State::FindValue(key.get(), name) != nullptr;
}

std::vector<std::string> CMemoryPlatform::SubkeyNames(RegKey root, const std::string& path) const {
  std::vector<std::string> names;
  // Names come back in the order the key stores its subkeys. That is the same order RegEnumKeyExA
  // walks by index.
  if (std::shared_ptr<State::Key> key = state_->FixtureKey(root, path, false))
    for (const auto& sub : key->subkeys) names.push_back(sub->name);
  return names;
}

std::vector<std::string> CMemoryPlatform::ValueNames(RegKey root, const std::string& path) const {
  std::vector<std::string> names;
  if (std::shared_ptr<State::Key> key = state_->FixtureKey(root, path, false))
    for (const auto& value : key->values) names.push_back(value.name);
  return names;
}

void CMemoryPlatform::RestrictAccess(RegKey root, const std::string& path,
                                     std::uint32_t allowedMask) {
  // Creates the key if it is missing. RegOpenKeyExA and RegCreateKeyExA check requested rights
  // against this mask. RegDeleteKeyA checks kKeyDelete in it.
  state_->FixtureKey(root, path, true)->allowedMask = allowedMask;
}

long CMemoryPlatform::RegOpenKeyExA(RegKey key, const std::string& subKey, std::uint32_t,
                                    std::uint32_t samDesired, RegKey* result) {
  std::shared_ptr<State::Key> base;
  std::string pathText;
  std::uint32_t access = 0;
  const long status = state_->Resolve(key, &base, &pathText, &access);
  // If the handle does not resolve, the raw subKey is used as the fault target, because pathText
  // has no meaning.
  const std::string target = status == 0 ? Below(pathText, subKey) : subKey;
  // Enter runs before the status checks, so an injected fault wins even over a bad handle or a
  // null result pointer.
  if (long fault = state_->Enter("RegOpenKeyExA", target)) return fault;
  if (status != kErrorSuccess) return status;
  if (result == nullptr) return kErrorInvalidParameter;
  // The limit is checked on NameLength rather than on subKey.size(). Whether a name fits can
  // therefore depend on the code-page settings.
  if (state_->NameLength(subKey) > kMaxAnsiSubKeyCharacters)
    return kErrorMoreData;
  std::shared_ptr<State::Key> found = State::Walk(base, subKey, false);
  if (!found) return kErrorFileNotFound;
  const std::uint32_t wanted = samDesired & ~kKeyWow64Flags;
  // Any requested bit outside the key's allowedMask is refused. Example: asking for 0x20019 on a
  // key whose mask lacks 0x10 gives kErrorAccessDenied.
  if ((wanted & ~found->allowedMask) != 0) return kErrorAccessDenied;
  // Opening a predefined root with an empty path hands back the root itself and allocates no
  // handle. Closing it later takes RegCloseKey's root branch.
  if (RootName(key) != nullptr && SplitPath(subKey, false).empty()) {
    *result = key;  // the predefined root itself
    return kErrorSuccess;
  }
  *result = state_->NewKeyHandle(found, target, wanted);
  return kErrorSuccess;
}

long CMemoryPlatform::RegCreateKeyExA(RegKey key, const std::string& subKey,
                                      std::uint32_t samDesired, RegKey* result) {
  std::shared_ptr<State::Key> base;
  std::string pathText;
  std::uint32_t access = 0;
  const long status = state_->Resolve(key, &base, &pathText, &access);
  const std::string target = status == 0 ? Below(pathText, subKey) : subKey;
  if (long fault = state_->Enter("RegCreateKeyExA", target)) return fault;
  if (status != kErrorSuccess) return status;
  if (result == nullptr) return kErrorInvalidParameter;
  if (state_->NameLength(subKey) > kMaxAnsiSubKeyCharacters)
    return kErrorMoreData;
  const std::uint32_t wanted = samDesired & ~kKeyWow64Flags;
  std::shared_ptr<State::Key> existing = State::Walk(base, subKey, false);
  // Rights are checked only against a key that already exists. A key created here gets a handle
  // with whatever was asked, whatever mask it later receives.
  if (existing && (wanted & ~existing->allowedMask) != 0) return kErrorAccessDenied;
  std::shared_ptr<State::Key> found = existing ? existing : State::Walk(base, subKey, true);
  *result = state_->NewKeyHandle(found, target, wanted);
  return kErrorSuccess;
}

long CMemoryPlatform::RegCloseKey(RegKey key) {
  // Closing a predefined root always succeeds. Enter is still called so the call is recorded, but
  // any fault it returns is ignored.
  if (const char* rootName = RootName(key)) {
    state_->Enter("RegCloseKey", rootName);
    return kErrorSuccess;
  }
  auto it = state_->keyHandles.find(key);
  const std::string pathText = it == state_->keyHandles.end() ? "?" : it->second.pathText;
  const long fault = state_->Enter("RegCloseKey", pathText);
  // For an unknown handle, an injected fault takes precedence over kErrorInvalidHandle.
  if (it == state_->keyHandles.end()) return fault ? fault : kErrorInvalidHandle;
  state_->keyHandles.erase(it);  // released even when a fault is injected
  return fault;
}

long CMemoryPlatform::RegQueryInfoKeyA(RegKey key, std::uint32_t* subKeys,
                                       std::uint32_t* maxSubKeyLen, std::uint32_t* values,
                                       std::uint32_t* maxValueNameLen,
                                       std::uint32_t* maxValueLen) {
  std::shared_ptr<State::Key> found;
  std::string pathText;
  std::uint32_t access = 0;
  const long status = state_->Resolve(key, &found, &pathText, &access);
  // The fault target is pathText even when Resolve failed, so it may be empty or partial here.
  if (long fault = state_->Enter("RegQueryInfoKeyA", pathText)) return fault;
  if (status != kErrorSuccess) return status;
  // KEY_QUERY_VALUE is needed, and it is checked after the fault and handle checks. Each output
  // pointer is optional. Name lengths use NameLength, without the terminator. The largest value
  // size is the size of the stored data in bytes, before any narrowing.
  if ((access & kKeyQueryValue) == 0) return kErrorAccessDenied;
  std::uint32_t longestSub = 0, longestName = 0, largestData = 0;
  for (const auto& sub : found->subkeys)
    longestSub = std::max(longestSub, state_->NameLength(sub->name));
  for (const auto& value : found->values) {
    longestName = std::max(longestName, state_->NameLength(value.name));
    largestData = std::max(largestData, static_cast<std::uint32_t>(value.data.size()));
  }
  if (subKeys) *subKeys = static_cast<std::uint32_t>(found->subkeys.size());
  if (maxSubKeyLen) *maxSubKeyLen = longestSub;
  if (values) *values = static_cast<std::uint32_t>(found->values.size());
  if (maxValueNameLen) *maxValueNameLen = longestName;
  if (maxValueLen) *maxValueLen = largestData;
  return kErrorSuccess;
}

long CMemoryPlatform::RegEnumKeyExA(RegKey key, std::uint32_t index, char* name,
                                    std::uint32_t* nameLen) {
  std::shared_ptr<State::Key> found;
  std::string pathText;
  std::uint32_t access = 0;
  const long status = state_->Resolve(key, &found, &pathText, &access);
  std::vector<std::string> also;
  // The child's full path is passed to Enter as an extra target, so a fault can be aimed at one
  // particular entry. For an index past the end, nothing extra is passed.
  if (status == kErrorSuccess && index < found->subkeys.size())
    also.push_back(pathText + "\\" + found->subkeys[index]->name);
  if (long fault = state_->Enter("RegEnumKeyExA", pathText, also)) return fault;
  if (status != kErrorSuccess) return status;
  if ((access & kKeyEnumerateSubKeys) == 0) return kErrorAccessDenied;
  // An index past the end is reported only after the access check. An enumeration over a handle
  // without rights therefore ends with kErrorAccessDenied, not kErrorNoMoreItems.
  if (index >= found->subkeys.size()) return kErrorNoMoreItems;
  std::string handed;
  const bool lossy = state_->Narrowed(found->subkeys[index]->name, &handed);
  const long copied = CopyName(handed, name, nameLen);
  // A lossy conversion still copies the name. Only a successful copy is turned into
  // kErrorNoUnicodeTranslation; a buffer error is returned as it is.
  return copied == kErrorSuccess && lossy ? kErrorNoUnicodeTranslation : copied;
}

long CMemoryPlatform::RegEnumValueA(RegKey key, std::uint32_t index, char* name,
                                    std::uint32_t* nameLen, std::uint32_t* type,
                                    std::uint8_t* data, std::uint32_t* dataSize) {
  std::shared_ptr<State::Key> found;
  std::string pathText;
  std::uint32_t access = 0;
  const long status = state_->Resolve(key, &found, &pathText, &access);
  std::vector<std::string> also;
  if (status == kErrorSuccess && index < found->values.size())
    also.push_back(pathText + "\\" + found->values[index].name);
  if (long fault = state_->Enter("RegEnumValueA", pathText, also)) return fault;
  if (status != kErrorSuccess) return status;
  if ((access & kKeyQueryValue) == 0) return kErrorAccessDenied;
  if (index >= found->values.size()) return kErrorNoMoreItems;
  if (data != nullptr && dataSize == nullptr) return kErrorInvalidParameter;
  const State::Value& value = found->values[index];
  std::string handedName;
  bool lossy = state_->Narrowed(value.name, &handedName);
  const long copied = CopyName(handedName, name, nameLen);
  // A name buffer that is too small returns before *type or the data are written.
  if (copied != kErrorSuccess) return copied;
  std::string handedData;
  // For string types, Narrowed's output replaces the data only when it reports a loss. Otherwise
  // the stored bytes are used unchanged.
  const bool lossyData = IsStringType(value.type) && state_->Narrowed(value.data, &handedData);
  if (!lossyData) handedData = value.data;
  // A lossy name always counts. Lossy data counts only when the caller asked for the data.
  lossy = lossy || (lossyData && data != nullptr);
  const auto size = static_cast<std::uint32_t>(handedData.size());
  if (type) *type = value.type;
  if (data != nullptr) {
    // *type has already been written at this point. Example: a 10-byte value with *dataSize 8
    // returns kErrorMoreData, sets *dataSize to 10 and writes nothing to data.
    if (*dataSize < size) {
      *dataSize = size;
      return kErrorMoreData;
    }
    std::memcpy(data, handedData.data(), size);
  }
  // With data null this is a size-only query. It reports the size of the narrowed or raw bytes
  // that a later fetch would copy.
  if (dataSize) *dataSize = size;
  return lossy ? kErrorNoUnicodeTranslation : kErrorSuccess;
}

long CMemoryPlatform::RegQueryValueExA(RegKey key, const std::string& valueName,
                                       std::uint32_t* type, std::uint8_t* data,
                                       std::uint32_t* dataSize) {
  std::shared_ptr<State::Key> found;
  std::string pathText;
  std::uint32_t access = 0;
  const long status = state_->Resolve(key, &found, &pathText, &access);
  // The fault target is the key's path plus the value name, so a fault can be aimed at a single
  // value.
  if (long fault = state_->Enter("RegQueryValueExA", pathText + "\\" + valueName)) return fault;
  if (status != kErrorSuccess) return status;
  if ((access & kKeyQueryValue) == 0) return kErrorAccessDenied;
  if (data != nullptr && dataSize == nullptr) return kErrorInvalidParameter;
  const State::Value* value = State::FindValue(found.get(), valueName);
  if (!value) return kErrorFileNotFound;
  std::string handed;
  const bool lossy = IsStringType(value->type) && state_->Narrowed(value->data, &handed);
  if (!lossy) handed = value->data;
  const auto size = static_cast<std::uint32_t>(handed.size());
  if (type) *type = value->type;
  if (data != nullptr) {
    if (*dataSize < size) {
      *dataSize = size;
      return kErrorMoreData;
    }
    std::memcpy(data, handed.data(), size);
  }
  if (dataSize) *dataSize = size;
  // A lossy conversion is reported only when data is requested. A size probe therefore succeeds,
  // and the fetch that follows reports the loss.
  return lossy && data != nullptr ? kErrorNoUnicodeTranslation : kErrorSuccess;
}

long CMemoryPlatform::RegSetValueExA(RegKey key, const std::string& valueName, std::uint32_t type,
                                     const std::uint8_t* data, std::uint32_t dataSize) {
  std::shared_ptr<State::Key> found;
  std::string pathText;
  std::uint32_t access = 0;
  const long status = state_->Resolve(key, &found, &pathText, &access);
  if (long fault = state_->Enter("RegSetValueExA", pathText + "\\" + valueName)) return fault;
  if (status != kErrorSuccess) return status;
  // Needs KEY_SET_VALUE on the handle. The bytes are stored exactly as given: unlike SetString, no
  // terminator is added.
  if ((access & kKeySetValue) == 0) return kErrorAccessDenied;
  // Null data with size zero is allowed and stores an empty value.
  if (data == nullptr && dataSize != 0) return kErrorInvalidParameter;
  std::string bytes = data ? std::string(reinterpret_cast<const char*>(data), dataSize) : "";
  if (State::Value* existing = State::FindValue(found.get(), valueName)) {
    existing->type = type;
    existing->data = std::move(bytes);
  } else {
    found->values.push_back(State::Value{valueName, type, std::move(bytes)});
  }
  return kErrorSuccess;
}

long CMemoryPlatform::RegDeleteValueA(RegKey key, const std::string& valueName) {
  std::shared_ptr<State::Key> found;
  std::string pathText;
  std::uint32_t access = 0;
  const long status = state_->Resolve(key, &found, &pathText, &access);
  if (long fault = state_->Enter("RegDeleteValueA", pathText + "\\" + valueName)) return fault;
  if (status != kErrorSuccess) return status;
  if ((access & kKeySetValue) == 0) return kErrorAccessDenied;
  auto& values = found->values;
  for (auto it = values.begin(); it != values.end(); ++it) {
    // Names are compared ignoring ANSI case. Only the first match is erased, and the remaining
    // values keep their order.
    if (EqualNoCaseAnsi(it->name, valueName)) {
      values.erase(it);
      return kErrorSuccess;
    }
  }
  return kErrorFileNotFound;
}

long CMemoryPlatform::RegDeleteKeyA(RegKey key, const std::string& subKey) {
  std::shared_ptr<State::Key> base;
  std::string pathText;
  std::uint32_t access = 0;
  const long status = state_->Resolve(key, &base, &pathText, &access);
  // The fault target is computed from pathText even when Resolve failed.
  if (long fault = state_->Enter("RegDeleteKeyA", Below(pathText, subKey))) return fault;
  if (status != kErrorSuccess) return status;
  std::shared_ptr<State::Key> target = State::Walk(base, subKey, false);
  if (!target) return kErrorFileNotFound;
  // Roots, keys whose mask lacks DELETE, and keys that still have subkeys are all refused with
  // kErrorAccessDenied. No recursive delete is done. The handle's own rights are not consulted.
  if (state_->IsRootNode(target.get())) return kErrorAccessDenied;
  if ((target->allowedMask & kKeyDelete) == 0) return kErrorAccessDenied;
  if (!target->subkeys.empty()) return kErrorAccessDenied;
  State::Key* parent = target->parent;
  auto& siblings = parent->subkeys;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), target), siblings.end());
  target->values.clear();
  State::MarkDeleted(target.get());
  return kErrorSuccess;
}

std::uint32_t CMemoryPlatform::ExpandEnvironmentStringsA(const std::string& src, char* dst,
                                                         std::uint32_t size) {
  // An injected fault is reported as 0, the same return as a failed conversion.
  if (state_->Enter("ExpandEnvironmentStringsA", src)) return 0;
  std::string out;
  if (state_->Narrowed(ExpandedText(state_->environment, src), &out)) return 0;
  // The count includes the terminator. Example: "%TEMP%" expanding to "C:\\T" returns 5. With size
  // 4 the call leaves dst untouched but still returns 5, so the caller can retry with a larger
  // buffer.
  const auto needed = static_cast<std::uint32_t>(out.size() + 1);
  if (dst != nullptr && size >= needed) std::memcpy(dst, out.c_str(), needed);
  return needed;
}
