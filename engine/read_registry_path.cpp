#include "engine/read_registry_path.h"

#include <algorithm>
#include <vector>

#include "engine/growing_buffer.h"

namespace {

// Raw value data and expanded text; each only grows, to the needed size + 100 bytes.
std::vector<char> g_rawBuffer;
std::vector<char> g_expandBuffer;

// The text in the first size bytes of buffer, up to its first NUL. A value stored without its
// terminator keeps its last character: cutting it would turn "C:\Apps\Q" into the parent folder.
std::string TextOf(const std::vector<char>& buffer, std::uint32_t size) {
  const auto end = buffer.begin() + size;
  return std::string(buffer.begin(), std::find(buffer.begin(), end, '\0'));
}

}  // namespace

std::string ReadRegistryPath(RegKey root, const std::string& keyPath,
                             const std::string& valueName) {
  RegKey key = 0;
  if (g_platform->RegOpenKeyExA(root, keyPath, 0, kKeyRead, &key) != kErrorSuccess) return {};
  std::uint32_t type = 0;
  std::uint32_t size = 0;
  if (g_platform->RegQueryValueExA(key, valueName, &type, nullptr, &size) != kErrorSuccess ||
      (type != kRegSz && type != kRegExpandSz)) {
    g_platform->RegCloseKey(key);
    return {};
  }
  GrowForData(g_rawBuffer, size);
  std::uint32_t readSize = size;
  const long status = g_platform->RegQueryValueExA(
      key, valueName, &type, reinterpret_cast<std::uint8_t*>(g_rawBuffer.data()), &readSize);
  g_platform->RegCloseKey(key);
  if (status != kErrorSuccess || readSize == 0) return {};
  if (readSize > size) return {};
  if (type == kRegSz) return TextOf(g_rawBuffer, readSize);
  if (type != kRegExpandSz) return {};
  const std::string raw = TextOf(g_rawBuffer, readSize);
  const std::uint32_t needed = g_platform->ExpandEnvironmentStringsA(raw, nullptr, 0);
  if (needed == 0) return {};
  GrowForData(g_expandBuffer, needed);
  const std::uint32_t written =
      g_platform->ExpandEnvironmentStringsA(raw, g_expandBuffer.data(), needed);
  if (written == 0 || written > needed) return {};
  return TextOf(g_expandBuffer, needed);
}
