// Selective cleanup of a registry tree that the product shares with other programs: only values
// and subkeys that name a known product code go; everything else stays.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/pass/known_products.h"
#include "engine/pass/pass_state.h"
#include "engine/registry/registry_names.h"
#include "engine/registry/string_data.h"
#include "engine/removal/removal.h"
#include "platform/ansi_text.h"
#include "platform/handles.h"

namespace {

// String data of every level of the walk is read through this buffer; it only grows.
std::vector<char> g_dataBuffer;

// An empty code would be found in every text, so it never takes part in a test. Only whole
// characters count: a double-byte character's trail byte does not begin a code.
bool ContainsCode(const std::string& text, const std::string& code) {
  return !code.empty() && FindAnsi(text, code) != std::string::npos;
}

// A name names a product when it contains the packed or the plain product code of any row,
// letter case as the registry gives it.
bool NamesProduct(const std::string& name) {
  for (const KnownProduct& row : g_run.knownProducts) {
    if (ContainsCode(name, row.packedProductCode) || ContainsCode(name, row.productCode)) {
      return true;
    }
  }
  return false;
}

// String data is matched against the first row's codes only.
bool DataNamesProduct(const std::string& data) {
  if (g_run.knownProducts.empty()) return false;
  const KnownProduct& first = g_run.knownProducts.front();
  return ContainsCode(data, first.packedProductCode) || ContainsCode(data, first.productCode);
}

// What one key holds, sorted by what the cleanup does with it.
struct KeyContents {
  CKeyCounts counts;
  std::vector<std::string> valuesToRemove;
  std::vector<std::string> productSubkeys;
  std::vector<std::string> otherSubkeys;
};

void SortValues(RegKey key, KeyContents* contents) {
  for (const std::string& name : GatherValueNames(key, contents->counts)) {
    std::string data;
    if (NamesProduct(name) ||
        (ReadStringData(key, name, g_dataBuffer, &data) && DataNamesProduct(data))) {
      contents->valuesToRemove.push_back(name);
    }
  }
}

void SortSubkeys(RegKey key, KeyContents* contents) {
  for (std::string& name : GatherSubkeyNames(key, contents->counts))
    (NamesProduct(name) ? contents->productSubkeys : contents->otherSubkeys).push_back(name);
}

// Removes (or in search mode reports) the values to remove; returns how many are accounted for. A
// value the pass handled before counts in a search, where it is still there but listed already,
// and not in a removal, where it is still there because its removal failed.
std::uint32_t RemoveValues(RegKey key, RegKey root, const std::string& keyPath,
                           const std::vector<std::string>& names) {
  const bool reallyRemove = ReallyRemove();
  std::uint32_t counted = 0;
  for (const std::string& name : names) {
    const ValueTaken taken = RemoveValueOfOpenKey(key, root, keyPath, name);
    if (taken == ValueTaken::kTaken || (taken == ValueTaken::kHandledBefore && !reallyRemove)) {
      ++counted;
    }
  }
  return counted;
}

bool IsListed(const std::vector<std::string>& parents, const std::string& parentText) {
  for (const std::string& parent : parents)
    if (EqualNoCaseAnsi(parent, parentText)) return true;
  return false;
}

// The cleanup of the key name below path. parent is the key at path, open for full access, or 0 to
// open the key from the root. Each subkey is opened relative to its parent's open handle, so a
// tree of any depth is reached (the ANSI calls refuse a path of more than 260 characters).
void CleanKey(RegKey parent, RegKey root, const std::string& path, const std::string& name,
              const std::vector<std::string>& emptyKeyParents,
              const std::vector<std::string>& skippedKeys) {
  const std::string keyPath = name.empty() ? path : path + "\\" + name;
  if (IsListed(skippedKeys, RegistryPathText(root, keyPath))) return;

  KeyContents contents;
  std::uint32_t countedValues = 0;
  {
    CRegKey key;
    const long status =
        parent == 0 ? g_platform->RegOpenKeyExA(root, keyPath, 0, kKeyAllAccess, key.Put())
                    : g_platform->RegOpenKeyExA(parent, name, 0, kKeyAllAccess, key.Put());
    if (status != kErrorSuccess || QueryKeyCounts(key.Get(), &contents.counts) != kErrorSuccess)
      return;
    SortValues(key.Get(), &contents);
    SortSubkeys(key.Get(), &contents);
    countedValues = RemoveValues(key.Get(), root, keyPath, contents.valuesToRemove);

    // The key stays open while the walk descends: its subkeys are opened and removed through it.
    for (const std::string& subkey : contents.productSubkeys)
      RemoveRegistryKeyTreeBelow(key.Get(), root, keyPath, subkey, OpenFailures::kQuiet);
    for (const std::string& subkey : contents.otherSubkeys)
      CleanKey(key.Get(), root, keyPath, subkey, emptyKeyParents, skippedKeys);
  }  // closed before the key itself may be removed or reported

  const std::uint32_t productSubkeyCount =
      static_cast<std::uint32_t>(contents.productSubkeys.size());
  const bool emptied = (countedValues > 0 || productSubkeyCount > 0) &&
                       countedValues == contents.counts.values &&
                       productSubkeyCount == contents.counts.subkeys;
  if (!emptied) return;
  if (IsListed(emptyKeyParents, RegistryPathText(root, path))) {
    if (parent == 0) {
      RemoveRegistryKeyTree(root, path, name, OpenFailures::kQuiet);
    } else {
      RemoveRegistryKeyTreeBelow(parent, root, path, name, OpenFailures::kQuiet);
    }
  } else {
    ReportItem(ItemKind::kRegistryKey, RegistryPathText(root, path + "\\" + name),
               "preserved empty key");
  }
}

}  // namespace

void RemoveKeyPreserving(RegKey root, const std::string& path, const std::string& name,
                         const std::vector<std::string>& emptyKeyParents,
                         const std::vector<std::string>& skippedKeys) {
  CleanKey(0, root, path, name, emptyKeyParents, skippedKeys);
}
