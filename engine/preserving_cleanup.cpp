// Selective cleanup of a registry tree that the product shares with other programs: only values
// and subkeys that name a known product code go; everything else stays.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "discovery/known_products.h"
#include "engine/growing_buffer.h"
#include "engine/string_data.h"
#include "engine/pass_state.h"
#include "engine/removal.h"

namespace {

// Name and data buffers shared by every call and every level of the walk; they only grow.
std::vector<char> g_nameBuffer;
std::vector<char> g_dataBuffer;

// An empty code would be found in every text, so it never takes part in a test.
bool ContainsCode(const std::string& text, const std::string& code) {
  return !code.empty() && text.find(code) != std::string::npos;
}

// A name names a product when it contains the packed or the plain product code of any row,
// letter case as the registry gives it.
bool NamesProduct(const std::string& name) {
  for (const KnownProduct& row : g_knownProducts) {
    if (ContainsCode(name, row.packedProductCode) || ContainsCode(name, row.productCode)) {
      return true;
    }
  }
  return false;
}

// String data is matched against the first row's codes only.
bool DataNamesProduct(const std::string& data) {
  if (g_knownProducts.empty()) return false;
  const KnownProduct& first = g_knownProducts.front();
  return ContainsCode(data, first.packedProductCode) || ContainsCode(data, first.productCode);
}

// What one key holds, sorted by what the cleanup does with it.
struct KeyContents {
  std::uint32_t valueCount = 0;
  std::uint32_t subkeyCount = 0;
  std::vector<std::string> valuesToRemove;
  std::vector<std::string> productSubkeys;
  std::vector<std::string> otherSubkeys;
};

void SortValues(RegKey key, std::uint32_t maxValueNameLen, KeyContents* contents) {
  for (std::uint32_t index = 0; index < contents->valueCount; ++index) {
    YieldToUi();
    std::uint32_t nameLen = maxValueNameLen + 1;
    std::uint32_t type = 0;
    std::uint32_t dataSize = 0;
    if (g_platform->RegEnumValueA(key, index, g_nameBuffer.data(), &nameLen, &type, nullptr,
                                  &dataSize) != kErrorSuccess) {
      continue;
    }
    const std::string name(g_nameBuffer.data(), nameLen);
    if (NamesProduct(name)) {
      contents->valuesToRemove.push_back(name);
      continue;
    }
    std::string data;
    if (ReadStringData(key, name, g_dataBuffer, &data) && DataNamesProduct(data)) {
      contents->valuesToRemove.push_back(name);
    }
  }
}

void SortSubkeys(RegKey key, std::uint32_t maxSubKeyLen, KeyContents* contents) {
  for (std::uint32_t index = 0; index < contents->subkeyCount; ++index) {
    YieldToUi();
    std::uint32_t nameLen = maxSubKeyLen + 1;
    if (g_platform->RegEnumKeyExA(key, index, g_nameBuffer.data(), &nameLen) != kErrorSuccess) {
      continue;
    }
    const std::string name(g_nameBuffer.data(), nameLen);
    (NamesProduct(name) ? contents->productSubkeys : contents->otherSubkeys).push_back(name);
  }
}

// Removes (or in search mode reports) the values to remove; returns how many are accounted for.
std::uint32_t RemoveValues(RegKey key, RegKey root, const std::string& keyPath,
                           const std::vector<std::string>& names) {
  const bool reallyRemove = CurrentOptions().reallyRemove != 0;
  std::uint32_t counted = 0;
  for (const std::string& name : names) {
    const std::string item = "registry value " + RegistryPathText(root, keyPath + "\\" + name);
    if (reallyRemove) {
      const long status = g_platform->RegDeleteValueA(key, name);
      if (status != kErrorSuccess) {
        ReportItem(item, "RegDeleteValue returned " + std::to_string(status));
        continue;
      }
    }
    ReportItem(item, "");
    ++counted;
  }
  return counted;
}

}  // namespace

void RemoveKeyPreserving(RegKey root, const std::string& path, const std::string& name) {
  const std::string keyPath = name.empty() ? path : path + "\\" + name;

  RegKey key = 0;
  if (g_platform->RegOpenKeyExA(root, keyPath, 0, kKeyAllAccess, &key) != kErrorSuccess) return;

  KeyContents contents;
  std::uint32_t maxSubKeyLen = 0;
  std::uint32_t maxValueNameLen = 0;
  if (g_platform->RegQueryInfoKeyA(key, &contents.subkeyCount, &maxSubKeyLen, &contents.valueCount,
                                   &maxValueNameLen, nullptr) != kErrorSuccess) {
    g_platform->RegCloseKey(key);
    return;
  }
  GrowForName(g_nameBuffer, maxValueNameLen);
  GrowForName(g_nameBuffer, maxSubKeyLen);

  SortValues(key, maxValueNameLen, &contents);
  SortSubkeys(key, maxSubKeyLen, &contents);
  const std::uint32_t countedValues = RemoveValues(key, root, keyPath, contents.valuesToRemove);
  g_platform->RegCloseKey(key);

  // The walk below reuses the shared buffers; every name is already copied out.
  for (const std::string& subkey : contents.productSubkeys) {
    RemoveRegistryKeyTree(root, keyPath, subkey, false);
  }
  for (const std::string& subkey : contents.otherSubkeys) {
    RemoveKeyPreserving(root, keyPath, subkey);
  }

  const std::uint32_t productSubkeyCount =
      static_cast<std::uint32_t>(contents.productSubkeys.size());
  const bool emptied = (countedValues > 0 || productSubkeyCount > 0) &&
                       countedValues == contents.valueCount &&
                       productSubkeyCount == contents.subkeyCount;
  if (!emptied) return;
  if (g_emptyKeyParents.Contains(RegistryPathText(root, path))) {
    RemoveRegistryKeyTree(root, path, name, false);
  } else {
    ReportItem("registry key " + RegistryPathText(root, path + "\\" + name), "preserved empty key");
  }
}
