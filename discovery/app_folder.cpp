#include "discovery/app_folder.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/growing_buffer.h"
#include "engine/pass_state.h"
#include "platform/handles.h"

namespace {

const std::string kExeSuffix = "\\Quazapp.exe";

// Value names, value data and subkey names of every level of the search; only grows.
std::vector<char> g_searchBuffer;

// The folder named by the REG_SZ value valueName of key, or the empty text.
std::string FolderFromValue(RegKey key, const std::string& valueName) {
  std::uint32_t type = 0;
  std::uint32_t size = 0;
  if (g_platform->RegQueryValueExA(key, valueName, &type, nullptr, &size) != kErrorSuccess ||
      type != kRegSz || size == 0) {
    return {};
  }
  GrowForData(g_searchBuffer, size);
  std::uint32_t readSize = size;
  if (g_platform->RegQueryValueExA(key, valueName, &type,
                                   reinterpret_cast<std::uint8_t*>(g_searchBuffer.data()),
                                   &readSize) != kErrorSuccess ||
      readSize == 0 || readSize > g_searchBuffer.size()) {
    return {};
  }
  g_searchBuffer[readSize - 1] = '\0';
  return ProductFolderFromExePath(std::string(g_searchBuffer.data()));
}

}  // namespace

std::string ProductFolderFromExePath(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  if (path.size() < kExeSuffix.size() ||
      path.compare(path.size() - kExeSuffix.size(), kExeSuffix.size(), kExeSuffix) != 0) {
    return {};
  }
  path.resize(path.size() - kExeSuffix.size());
  return path;
}

std::string FindProductFolderInRegistry(RegKey root, const std::string& path) {
  CRegKey owner;
  if (g_platform->RegOpenKeyExA(root, path, 0, kKeyRead, owner.Put()) != kErrorSuccess &&
      g_platform->RegOpenKeyExA(root, path, 0, kKeyQueryValue | kKeyEnumerateSubKeys,
                                owner.Put()) != kErrorSuccess) {
    return {};
  }
  const RegKey key = owner.Get();
  std::uint32_t subKeys = 0;
  std::uint32_t maxSubKeyLen = 0;
  std::uint32_t values = 0;
  std::uint32_t maxValueNameLen = 0;
  if (g_platform->RegQueryInfoKeyA(key, &subKeys, &maxSubKeyLen, &values, &maxValueNameLen,
                                   nullptr) != kErrorSuccess) {
    return {};
  }

  GrowForName(g_searchBuffer, maxValueNameLen);
  for (std::uint32_t index = 0; index < values; ++index) {
    YieldToUi();
    std::uint32_t nameLen = maxValueNameLen + 1;
    if (g_platform->RegEnumValueA(key, index, g_searchBuffer.data(), &nameLen, nullptr,
                                  nullptr, nullptr) != kErrorSuccess) {
      continue;
    }
    const std::string valueName(g_searchBuffer.data(), nameLen);
    std::string folder = FolderFromValue(key, valueName);
    if (!folder.empty()) return folder;
  }

  GrowForName(g_searchBuffer, maxSubKeyLen);
  for (std::uint32_t index = 0; index < subKeys; ++index) {
    YieldToUi();
    std::uint32_t nameLen = maxSubKeyLen + 1;
    if (g_platform->RegEnumKeyExA(key, index, g_searchBuffer.data(), &nameLen) !=
        kErrorSuccess) {
      continue;
    }
    const std::string name(g_searchBuffer.data(), nameLen);
    const std::string childPath = path.empty() ? name : path + "\\" + name;
    std::string folder = FindProductFolderInRegistry(root, childPath);
    if (!folder.empty()) return folder;
  }
  return {};
}
