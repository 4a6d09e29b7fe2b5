#include "engine/registry/value_bytes.h"

#include "engine/registry/growing_buffer.h"

namespace {

std::uint8_t* Bytes(std::vector<char>& data) { return reinterpret_cast<std::uint8_t*>(data.data()); }

std::uint32_t SizeOf(const std::vector<char>& buffer) {
  return static_cast<std::uint32_t>(buffer.size());
}

}  // namespace

long ReadValueBytes(RegKey key, const std::string& valueName, std::vector<char>& data,
                    CValueBytes* value) {
  std::uint32_t type = 0;
  std::uint32_t size = 0;
  long status = g_platform->RegQueryValueExA(key, valueName, &type, nullptr, &size);
  if (status != kErrorSuccess) return status;
  for (int attempt = 0; attempt < kValueReadAttempts; ++attempt) {
    GrowForData(data, size);
    size = SizeOf(data);
    status = g_platform->RegQueryValueExA(key, valueName, &type, Bytes(data), &size);
    // 234: the value grew since its size was asked; size is the one it has now.
    if (status != kErrorMoreData) break;
  }
  // 1113: text the code page cannot hold, read in its lossy form for the caller's line.
  if (status == kErrorSuccess || status == kErrorNoUnicodeTranslation) {
    if (size > data.size()) return kErrorMoreData;  // a platform that says more than it wrote
    value->type = type;
    value->size = size;
  }
  return status;
}

long ReadValueBytesAt(RegKey key, std::uint32_t index, std::vector<char>& name,
                      std::uint32_t* nameLength, std::vector<char>& data, std::uint32_t dataLimit,
                      CValueBytes* value) {
  long status = kErrorMoreData;
  for (int attempt = 0; attempt < kValueReadAttempts; ++attempt) {
    std::uint32_t length = SizeOf(name);
    std::uint32_t size = SizeOf(data);
    std::uint32_t type = 0;
    status = g_platform->RegEnumValueA(key, index, name.data(), &length, &type, Bytes(data), &size);
    if (status == kErrorSuccess) {
      if (size > data.size() || length >= name.size()) return kErrorMoreData;
      *nameLength = length;
      value->type = type;
      value->size = size;
      return status;
    }
    if (status != kErrorMoreData) return status;
    // The data did not fit: it grew since the key was counted, or the count was short.
    if (size > data.size()) {
      if (size > dataLimit) return status;
      GrowForData(data, size);
      continue;
    }
    // Else the name did not: one written since the key was counted is longer than the count.
    if (!GrowAfterMoreData(name)) return status;
  }
  return status;
}
