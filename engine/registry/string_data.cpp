/*
 * Reads a value's bytes into the caller's buffer and accepts them only when the value is REG_SZ
 * (or REG_EXPAND_SZ, when that is asked for) and is not empty. The text is cut at its first
 * terminator. A 1113 status still yields the lossy text, but the read reports false.
 */
#include "engine/registry/string_data.h"

#include <algorithm>

#include "engine/registry/value_bytes.h"

namespace {

bool IsAccepted(std::uint32_t type, StringTypes types) {
  return type == kRegSz || (types == StringTypes::kPlainOrExpandable && type == kRegExpandSz);
}

}  // namespace

std::string StringFromData(const char* data, std::uint32_t size) {
  // std::find stops at the first NUL or at data + size: for example, "C:\A" followed by two NULs,
  // size 6, gives "C:\A".
  return std::string(data, std::find(data, data + size, '\0'));
}

bool ReadStringValue(RegKey key, const std::string& valueName, std::vector<char>& buffer,
                     StringTypes types, std::uint32_t* type, std::string* text) {
  bool notInCodePage = false;
  return ReadStringValue(key, valueName, buffer, types, type, text, &notInCodePage);
}

bool ReadStringValue(RegKey key, const std::string& valueName, std::vector<char>& buffer,
                     StringTypes types, std::uint32_t* type, std::string* text,
                     bool* notInCodePage) {
  CValueBytes value;
  const long status = ReadValueBytes(key, valueName, buffer, &value);
  if ((status != kErrorSuccess && status != kErrorNoUnicodeTranslation) ||
      !IsAccepted(value.type, types) || value.size == 0) {
    return false;
  }
  // *type is set before the 1113 check, so a lossy read still reports its type.
  if (type != nullptr) *type = value.type;
  *text = StringFromData(buffer.data(), value.size);
  if (status == kErrorNoUnicodeTranslation) {
    *notInCodePage = true;
    return false;
  }
  return true;
}

bool ReadStringData(RegKey key, const std::string& valueName, std::vector<char>& buffer,
                    std::string* data) {
  return ReadStringValue(key, valueName, buffer, StringTypes::kPlain, nullptr, data);
}
