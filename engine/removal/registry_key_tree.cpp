// Removal of a registry key with everything below it, deepest keys first; in search mode the
// tree is only reported.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/backup/backup.h"
#include "engine/lines/status_detail.h"
#include "engine/pass/pass_state.h"
#include "engine/registry/registry_names.h"
#include "engine/removal/removal.h"
#include "platform/handles.h"

namespace {

// The detail of a key that stays because a value in it has a name the code page cannot hold.
const char kHoldsNameNotInCodePage[] = "holds a name not in the code page";

// Where some names may not convert: whether a value of key has such a name; each gets its line.
// The key is checked before anything of its tree goes, since deleting it would take that value.
bool HoldsValueNotInCodePage(RegKey key, RegKey root, const std::string& keyPath,
                             const CKeyCounts& counts) {
  if (counts.values == 0 || !g_platform->NamesMayNotConvert()) return false;
  std::vector<std::string> notInCodePage;
  GatherValueNames(key, counts, &notInCodePage);
  for (const std::string& lossyName : notInCodePage) {
    ReportItem(ItemKind::kRegistryValue, RegistryPathText(root, keyPath) + "\\" + lossyName,
               kNameNotInCodePage);
  }
  return !notInCodePage.empty();
}

// A backup pass puts the records of this many keys on the disk at once, before the first of them
// goes: one disk write per group instead of one per key keeps a removal with its backup near the
// speed of one without (bench/README.md), and the keys of a group stay open until they go, so
// the group is bounded to keep the open handles few.
constexpr std::size_t kKeysPerBackupGroup = 512;

// Where a key lies in the tree being removed: the top key stays pending for the caller's Flush, the
// keys below it go as their walks end (or with their group).
enum class KeyLevel { kTop, kBelow };

// One key whose walk has ended: it goes (or is reported) when its group is flushed.
struct CPendingKey {
  RegKey parent = 0;  // open until after this key goes: its subkeys' keys come first
  std::string name;
  std::string keyText;  // its RegistryPathText, for its line
  CRegKey key;  // open while its subkeys are pending: they are deleted through it
  std::string failure;
  bool reportFailure = false;  // a failure to open is silent unless asked for
};

// The removal of one key tree, deepest keys first. Each subkey is opened relative to its parent's
// open handle, so only the limit on one name applies, never one on the whole path (the ANSI calls
// refuse a path of more than 260 characters); the lines still name every key by its full path.
//
// The walk writes each key's backup as it reaches it (parents first) and hands the keys whose
// walk ended to Flush in that order (children before parents). Without a backup every key goes
// as soon as its walk ends; with one, Flush runs once per kKeysPerBackupGroup keys: the group's
// records go to the disk (CommitPassBackup), then its keys go, then their lines are reported.
class CTreeRemoval {
 public:
  // The tree of keyName below parentPath; parent is the parent key, open for full access.
  // The tree's top key is left pending for the caller's Flush.
  void Walk(RegKey parent, RegKey root, const std::string& parentPath, const std::string& keyName,
            OpenFailures openFailures, KeyLevel level) {
    const std::string keyPath = parentPath + "\\" + keyName;
    auto entry = std::make_unique<CPendingKey>();
    entry->parent = parent;
    entry->name = keyName;
    entry->keyText = RegistryPathText(root, keyPath);
    entry->reportFailure = openFailures == OpenFailures::kReport;
    {
      CKeyCounts counts;
      long status =
          g_platform->RegOpenKeyExA(parent, keyName, 0, kKeyAllAccess, entry->key.Put());
      if (status != kErrorSuccess) {
        entry->failure = StatusDetail("RegOpenKeyEx", status);
      } else if ((status = QueryKeyCounts(entry->key.Get(), &counts)) != kErrorSuccess) {
        entry->failure = StatusDetail("RegQueryInfoKey", status);
      } else if (HoldsValueNotInCodePage(entry->key.Get(), root, keyPath, counts)) {
        // The key would take the value with it: it stays, and so does everything below it.
        entry->failure = kHoldsNameNotInCodePage;
        entry->reportFailure = true;
      } else if (BackupsKept() &&
                 !BackUpKey(entry->key.Get(), RegistryPathText(root, keyPath), counts)) {
        // Written before anything of the tree goes, parents first; without it the key stays,
        // and so does everything below it.
        entry->failure = kBackupFailed;
        entry->reportFailure = true;
      } else {
        // All names of this level are gathered before anything is deleted, so the indexes stay
        // stable; a name that cannot be read leaves its subkey out of the walk. A subkey whose
        // name the code page cannot hold gets its line and stays (so its parent stays too).
        std::vector<std::string> notInCodePage;
        for (const std::string& subkeyName :
             GatherSubkeyNames(entry->key.Get(), counts, &notInCodePage)) {
          if (Enter(root, keyPath, subkeyName))
            Walk(entry->key.Get(), root, keyPath, subkeyName, OpenFailures::kReport,
                 KeyLevel::kBelow);
        }
        for (const std::string& lossyName : notInCodePage) {
          ReportItem(ItemKind::kRegistryKey, RegistryPathText(root, keyPath + "\\" + lossyName),
                     kNameNotInCodePage);
        }
      }
    }
    pending_.push_back(std::move(entry));
    if (level == KeyLevel::kBelow && (!BackupsKept() || pending_.size() >= kKeysPerBackupGroup))
      Flush(nullptr);
  }

  // Whether the key below parentPath is to be walked: not empty (an empty name would open the
  // parent itself and take the parent's whole tree with it) and not handled already this pass.
  // Entered before any registry access, so a missing key is not looked for again this pass.
  static bool Enter(RegKey root, const std::string& parentPath, const std::string& keyName) {
    if (keyName.empty()) return false;
    const std::string keyText = RegistryPathText(root, parentPath + "\\" + keyName);
    if (g_pass.handledKeys.Contains(keyText)) return false;
    g_pass.handledKeys.Add(keyText);
    return true;
  }

  // The pending keys go (in really-remove mode) and are reported, in the order their walks
  // ended. ownParent, when given, is closed after the keys go and before their lines.
  void Flush(CRegKey* ownParent) {
    const bool removing = ReallyRemove();
    bool recorded = true;
    if (removing && BackupsKept()) {
      for (const auto& entry : pending_) {
        if (entry->failure.empty()) {
          recorded = CommitPassBackup();
          break;
        }
      }
    }
    for (const auto& entry : pending_) {
      entry->key.Reset();
      if (!entry->failure.empty() || !removing) continue;
      entry->reportFailure = true;
      if (!recorded) {
        entry->failure = kBackupFailed;
        continue;
      }
      const long status = g_platform->RegDeleteKeyA(entry->parent, entry->name);
      if (status != kErrorSuccess) entry->failure = StatusDetail("RegDeleteKey", status);
    }
    if (ownParent != nullptr) ownParent->Reset();  // closed before the lines, as every handle
    std::vector<std::unique_ptr<CPendingKey>> done;
    done.swap(pending_);
    for (const auto& entry : done) {
      if (!entry->failure.empty() && !entry->reportFailure) continue;
      ReportItem(ItemKind::kRegistryKey, entry->keyText, entry->failure);
    }
  }

 private:
  std::vector<std::unique_ptr<CPendingKey>> pending_;
};

void RemoveKeyTree(RegKey parent, RegKey root, const std::string& parentPath,
                   const std::string& keyName, OpenFailures openFailures) {
  if (!CTreeRemoval::Enter(root, parentPath, keyName)) return;
  // The parent stays open while the tree is removed: the top key is deleted through it.
  CRegKey ownParent;
  if (parent == 0) {
    const long status =
        g_platform->RegOpenKeyExA(root, parentPath, 0, kKeyAllAccess, ownParent.Put());
    if (status != kErrorSuccess) {
      if (openFailures == OpenFailures::kReport) {
        ReportItem(ItemKind::kRegistryKey, RegistryPathText(root, parentPath + "\\" + keyName),
                   StatusDetail("RegOpenKeyEx", status));
      }
      return;
    }
    parent = ownParent.Get();
  }
  CTreeRemoval removal;
  removal.Walk(parent, root, parentPath, keyName, openFailures, KeyLevel::kTop);
  removal.Flush(&ownParent);
}

}  // namespace

void RemoveRegistryKeyTree(RegKey root, const std::string& parentPath, const std::string& keyName,
                           OpenFailures openFailures) {
  RemoveKeyTree(0, root, parentPath, keyName, openFailures);
}

void RemoveRegistryKeyTreeBelow(RegKey parent, RegKey root, const std::string& parentPath,
                                const std::string& keyName, OpenFailures openFailures) {
  RemoveKeyTree(parent, root, parentPath, keyName, openFailures);
}
