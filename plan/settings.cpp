// Stage 8: the product's file associations, document types, recently-used lists, sound events and
// settings keys (complete removal), or only the installation bookkeeping values of its version
// keys (partial removal, which keeps the user's settings for a reinstallation).
#include <string>

#include "engine/pass/pass_state.h"
#include "engine/places/removal_places.h"
#include "engine/registry/registry_names.h"
#include "engine/removal/removal.h"
#include "plan/other_users.h"
#include "plan/registry_views.h"
#include "plan/stages.h"
#include "platform/ansi_text.h"
#include "platform/handles.h"

namespace {

const char kProductKeyName[] = "The Quazium";

// The counts of the maker's key at makersPath (in either view), and whether it could be read.
bool MakersKeyCounts(RegKey root, const std::string& makersPath, CKeyCounts* counts,
                     std::string* onlySubkey) {
  CRegKey key;
  if (g_platform->RegOpenKeyExA(root, makersPath, 0, kKeyRead, key.Put()) != kErrorSuccess ||
      QueryKeyCounts(key.Get(), counts) != kErrorSuccess) {
    return false;
  }
  if (counts->subkeys == 1 &&
      EnumSubkeyName(key.Get(), 0, counts->longestSubkeyName, onlySubkey) != kErrorSuccess) {
    return false;
  }
  return true;
}

// True when the maker's key holds the product's key and nothing else: no value, no other subkey.
bool MakersKeyHoldsOnlyTheProduct(RegKey root, const std::string& makersPath) {
  CKeyCounts counts;
  std::string subkey;
  return MakersKeyCounts(root, makersPath, &counts, &subkey) && counts.values == 0 && counts.subkeys == 1 &&
         EqualNoCaseAnsi(subkey, kProductKeyName);
}

bool MakersKeyIsEmpty(RegKey root, const std::string& makersPath) {
  CKeyCounts counts;
  std::string subkey;
  return MakersKeyCounts(root, makersPath, &counts, &subkey) && counts.values == 0 && counts.subkeys == 0;
}

// The key keyName below parent (under root); the maker's key above it goes when the product's key
// was its only content: in search mode it is listed on that condition; in really-remove mode it
// is removed once it is left empty.
void RemoveSettingsKey(RegKey root, const std::string& parent, const char* keyName,
                       bool makersKey) {
  const bool onlyProduct = makersKey && MakersKeyHoldsOnlyTheProduct(root, parent);
  RemoveRegistryKeyTree(root, parent, keyName, OpenFailures::kQuiet);
  const bool searching = !ReallyRemove();
  if (onlyProduct && (searching || MakersKeyIsEmpty(root, parent))) {
    const std::size_t cut = parent.rfind('\\');
    RemoveRegistryKeyTree(root, parent.substr(0, cut), parent.substr(cut + 1),
                          OpenFailures::kQuiet);
  }
}

// Another user's rows: those of HKEY_CURRENT_USER in the user's hive, and the classes rows
// directly below HKEY_CLASSES_ROOT in the user's classes (HKEY_CURRENT_USER\Software\Classes).
void RemoveUsersSettings(const CUserVisit& user) {
  for (const CRemovedKey& key : kSettingsRemovedKeys) {
    if (key.root == kHkeyCurrentUser) {
      RemoveSettingsKey(kHkeyUsers, user.UserPath(key.parentPath), key.keyName, key.makersKey);
    } else if (key.root == kHkeyClassesRoot && *key.parentPath == '\0' &&
               !user.classesKey.empty()) {
      RemoveRegistryKeyTree(kHkeyUsers, user.classesKey, key.keyName, OpenFailures::kQuiet);
    }
  }
}

}  // namespace

void RunStage8Settings() {
  // Anything but a partial removal (no removal type chosen included) takes the settings.
  if (CurrentOptions().removalType != RemovalType::kPartial) {
    for (const CRemovedKey& key : kSettingsRemovedKeys) {
      for (const std::string& parent : PathsInViews(key.root, key.parentPath, key.keyName))
        RemoveSettingsKey(key.root, parent, key.keyName, key.makersKey);
    }
    ForEachOtherUser(RemoveUsersSettings);
    return;
  }
  for (const char* versionKey : kVersionKeys) {
    for (const std::string& keyPath : PathsInViews(kHkeyLocalMachine, versionKey)) {
      for (const char* valueName : kBookkeepingValues) {
        RemoveRegistryValue(kHkeyLocalMachine, keyPath, valueName, OpenFailures::kQuiet);
      }
    }
  }
}
