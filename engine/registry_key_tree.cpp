// Removal of a registry key with everything below it, deepest keys first; in search mode the
// tree is only reported.
#include <string>
#include <vector>

#include "engine/backup.h"
#include "engine/pass_state.h"
#include "engine/registry_names.h"
#include "engine/removal.h"
#include "engine/status_detail.h"
#include "platform/handles.h"

namespace {

// The tree of keyName below parentPath. parent is the parent key, open for full access, or 0 to
// open it here from the root. Each subkey is opened relative to its parent's open handle, so only
// the limit on one name applies, never one on the whole path (the ANSI calls refuse a path of more
// than 260 characters); the lines still name every key by its full path.
void RemoveKeyTree(RegKey parent, RegKey root, const std::string& parentPath,
                   const std::string& keyName, bool reportOpenFailures) {
  // An empty name would open the parent itself and take the parent's whole tree with it.
  if (keyName.empty()) return;
  const std::string keyPath = parentPath + "\\" + keyName;
  const std::string keyText = RegistryPathText(root, keyPath);
  if (g_handledKeys.Contains(keyText)) return;
  // Entered before any registry access, so a missing key is not looked for again this pass.
  g_handledKeys.Add(keyText);
  const std::string item = "registry key " + keyText;

  std::string failure;
  bool reportFailure = reportOpenFailures;  // a failure to open is silent unless asked for
  {
    // The parent stays open while the subkeys are removed: the key is deleted through it.
    CRegKey ownParent;
    if (parent == 0) {
      const long status =
          g_platform->RegOpenKeyExA(root, parentPath, 0, kKeyAllAccess, ownParent.Put());
      if (status != kErrorSuccess) {
        if (reportOpenFailures) ReportItem(item, StatusDetail("RegOpenKeyEx", status));
        return;
      }
      parent = ownParent.Get();
    }
    {
      // The key stays open while its subkeys are removed: they are opened and deleted through it.
      CRegKey key;
      CKeyCounts counts;
      long status = g_platform->RegOpenKeyExA(parent, keyName, 0, kKeyAllAccess, key.Put());
      if (status != kErrorSuccess) {
        failure = StatusDetail("RegOpenKeyEx", status);
      } else if ((status = QueryKeyCounts(key.Get(), &counts)) != kErrorSuccess) {
        failure = StatusDetail("RegQueryInfoKey", status);
      } else if (BackupsKept() && !BackUpKey(key.Get(), keyText, counts)) {
        // Written before anything of the tree goes, parents first; without it the key stays,
        // and so does everything below it.
        failure = kBackupFailed;
        reportFailure = true;
      } else {
        // All names of this level are gathered before anything is deleted, so the indexes stay
        // stable; a name that cannot be read leaves its subkey out of the walk.
        for (const std::string& subkeyName : GatherSubkeyNames(key.Get(), counts))
          RemoveKeyTree(key.Get(), root, keyPath, subkeyName, true);
      }
    }
    if (failure.empty()) {
      if (CurrentOptions().reallyRemove != 0) {
        const long status = g_platform->RegDeleteKeyA(parent, keyName);
        if (status != kErrorSuccess) failure = StatusDetail("RegDeleteKey", status);
        reportFailure = true;
      }
    } else if (!reportFailure) {
      return;
    }
  }  // the handles this call opened are closed before its line is reported
  ReportItem(item, failure);
}

}  // namespace

void RemoveRegistryKeyTree(RegKey root, const std::string& parentPath, const std::string& keyName,
                           bool reportOpenFailures) {
  RemoveKeyTree(0, root, parentPath, keyName, reportOpenFailures);
}

void RemoveRegistryKeyTreeBelow(RegKey parent, RegKey root, const std::string& parentPath,
                                const std::string& keyName, bool reportOpenFailures) {
  RemoveKeyTree(parent, root, parentPath, keyName, reportOpenFailures);
}
