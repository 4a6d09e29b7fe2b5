/*
 * Reads string registry data into the caller's reusable buffer. A first query takes the type and
 * size, GrowForData sizes the buffer, and a second query reads the data. The type is checked again
 * after the read, and the text is cut at its first terminator.
 */
#include "engine/string_data.h"

#include <algorithm>

#include "engine/growing_buffer.h"

namespace {

bool IsAccepted(std::uint32_t type, bool expandableToo) {
  return type == kRegSz || (expandableToo && type == kRegExpandSz);
}

}  // namespace

std::string StringFromData(const char* data, std::uint32_t size) {
  // The text stops at the first NUL within size bytes, or at size if there is none; for example
  // "ab\0c" with size 4 gives "ab".
  return std::string(data, std::find(data, data + size, '\0'));
}

bool ReadStringValue(RegKey key, const std::string& valueName, std::vector<char>& buffer,
                     bool expandableToo, std::uint32_t* type, std::string* text) {
  bool notInCodePage = false;
  // This overload discards the flag that says the data was not in the code page.
  return ReadStringValue(key, valueName, buffer, expandableToo, type, text, &notInCodePage);
}

bool ReadStringValue(RegKey key, const std::string& valueName, std::vector<char>& buffer,
                     bool expandableToo, std::uint32_t* type, std::string* text,
                     bool* notInCodePage) {
  std::uint32_t foundType = 0;
  std::uint32_t size = 0;
  if (g_platform->RegQueryValueExA(key, valueName, &foundType, nullptr, &size) != kErrorSuccess ||
      !IsAccepted(foundType, expandableToo) || size == 0) {
    return false;
  }
  GrowForData(buffer, size);
  std::uint32_t readSize = static_cast<std::uint32_t>(buffer.size());
  // The value may have changed between the two calls: its type and size are taken from the read.
  const long status = g_platform->RegQueryValueExA(
      key, valueName, &foundType, reinterpret_cast<std::uint8_t*>(buffer.data()), &readSize);
  if ((status != kErrorSuccess && status != kErrorNoUnicodeTranslation) ||
      !IsAccepted(foundType, expandableToo) || readSize == 0 || readSize > buffer.size()) {
    return false;
  }
  if (type != nullptr) *type = foundType;
  // For data that could not be translated, the text is still filled in and the flag set, but false
  // is returned so that callers of the short overloads treat it as unreadable.
  if (status == kErrorNoUnicodeTranslation) {
    *notInCodePage = true;
    *text = StringFromData(buffer.data(), readSize);
    return false;
  }
  if (type != nullptr) *type = foundType;
  *text = StringFromData(buffer.data(), readSize);
  return true;
}

bool ReadStringData(RegKey key, const std::string& valueName, std::vector<char>& buffer,
                    std::string* data) {
  // Only REG_SZ is accepted here, and the type is not wanted.
  return ReadStringValue(key, valueName, buffer, false, nullptr, data);
}
