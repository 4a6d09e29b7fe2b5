// Removal of a registry key with everything below it, deepest keys first; in search mode the
// tree is only reported.
#include <string>
#include <vector>

#include "engine/growing_buffer.h"
#include "engine/pass_state.h"
#include "engine/removal.h"
#include "engine/status_detail.h"
#include "platform/handles.h"

namespace {

// Subkey names are read through one buffer for the whole run. It starts empty and, when a key's
// longest subkey name does not fit, grows to that length + 100 bytes; it never shrinks. Names are
// copied out before any recursion, so the nested calls can share it.
std::vector<char> g_subkeyNameBuffer;

}  // namespace

void RemoveRegistryKeyTree(RegKey root, const std::string& parentPath, const std::string& keyName,
                           bool reportOpenFailures) {
  // An empty name would open the parent itself and take the parent's whole tree with it.
  if (keyName.empty()) return;
  const std::string keyText = RegistryPathText(root, parentPath + "\\" + keyName);
  if (g_handledKeys.Contains(keyText)) return;
  // Entered before any registry access, so a missing key is not looked for again this pass.
  g_handledKeys.Add(keyText);
  const std::string item = "registry key " + keyText;

  // The parent stays open while the subkeys are removed: the key is deleted through it.
  CRegKey parent;
  long status = g_platform->RegOpenKeyExA(root, parentPath, 0, kKeyAllAccess, parent.Put());
  if (status != kErrorSuccess) {
    if (reportOpenFailures) ReportItem(item, StatusDetail("RegOpenKeyEx", status));
    return;
  }

  std::vector<std::string> subkeyNames;
  {
    CRegKey key;
    status = g_platform->RegOpenKeyExA(parent.Get(), keyName, 0, kKeyAllAccess, key.Put());
    if (status != kErrorSuccess) {
      parent.Reset();
      if (reportOpenFailures) ReportItem(item, StatusDetail("RegOpenKeyEx", status));
      return;
    }
    std::uint32_t subkeyCount = 0;
    std::uint32_t longestName = 0;
    std::uint32_t values = 0;
    std::uint32_t longestValueName = 0;
    std::uint32_t longestData = 0;
    status = g_platform->RegQueryInfoKeyA(key.Get(), &subkeyCount, &longestName, &values,
                                          &longestValueName, &longestData);
    if (status != kErrorSuccess) {
      key.Reset();
      parent.Reset();
      if (reportOpenFailures) ReportItem(item, StatusDetail("RegQueryInfoKey", status));
      return;
    }
    GrowForName(g_subkeyNameBuffer, longestName);
    // All names of this level are gathered before anything is deleted, so the indexes stay
    // stable; a name that cannot be read leaves its subkey out of the walk.
    for (std::uint32_t index = 0; index < subkeyCount; ++index) {
      YieldToUi();
      std::uint32_t nameLength = longestName + 1;
      if (g_platform->RegEnumKeyExA(key.Get(), index, g_subkeyNameBuffer.data(), &nameLength) ==
          kErrorSuccess)
        subkeyNames.emplace_back(g_subkeyNameBuffer.data(), nameLength);
    }
  }  // the key is closed before descending: one open handle per level

  const std::string keyPath = parentPath + "\\" + keyName;
  for (const std::string& subkeyName : subkeyNames)
    RemoveRegistryKeyTree(root, keyPath, subkeyName, true);

  if (CurrentOptions().reallyRemove != 0) {
    status = g_platform->RegDeleteKeyA(parent.Get(), keyName);
    if (status != kErrorSuccess) {
      parent.Reset();
      ReportItem(item, StatusDetail("RegDeleteKey", status));
      return;
    }
  }
  parent.Reset();
  ReportItem(item, "");
}
