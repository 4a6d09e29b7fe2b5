#include "engine/string_data.h"

#include "engine/growing_buffer.h"

void TakeStringData(std::vector<char>& buffer, std::uint32_t size, std::string* data) {
  buffer[size - 1] = '\0';
  data->assign(buffer.data());
}

bool ReadStringData(RegKey key, const std::string& valueName, std::vector<char>& buffer,
                    std::string* data) {
  std::uint32_t type = 0;
  std::uint32_t size = 0;
  if (g_platform->RegQueryValueExA(key, valueName, &type, nullptr, &size) != kErrorSuccess ||
      type != kRegSz || size == 0) {
    return false;
  }
  GrowForData(buffer, size);
  std::uint32_t readSize = size;
  if (g_platform->RegQueryValueExA(key, valueName, &type,
                                   reinterpret_cast<std::uint8_t*>(buffer.data()),
                                   &readSize) != kErrorSuccess ||
      readSize == 0 || readSize > buffer.size()) {
    return false;
  }
  TakeStringData(buffer, readSize, data);
  return true;
}
