// Registry-file keys and values written briefly in tests, and texts as the UTF-16LE bytes that a
// registry file holds.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/regfile/reg_file.h"

inline CRegFileValue Value(std::string name, std::uint32_t type, std::string data) {
  CRegFileValue value;
  value.name = std::move(name);
  value.type = type;
  value.data = std::move(data);
  return value;
}

// "name"=- : the value is to be deleted.
inline CRegFileValue Deletion(std::string name) {
  CRegFileValue value;
  value.name = std::move(name);
  value.isDeletion = true;
  return value;
}

inline CRegFileKey Key(std::string keyText, std::vector<CRegFileValue> values = {}) {
  CRegFileKey key;
  key.keyText = std::move(keyText);
  key.values = std::move(values);
  return key;
}

// A text as UTF-16LE bytes, the way a registry file holds it (no byte-order mark).
inline std::string Utf16Bytes(const std::u16string& text) {
  std::string bytes;
  for (const char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}
