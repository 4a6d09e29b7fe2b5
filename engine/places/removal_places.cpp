// Where the removal takes registry items from; see removal_places.h.
#include "engine/places/removal_places.h"

#include <cstddef>

#include "engine/pass/known_products.h"
#include "engine/pass/pass_state.h"
#include "platform/ansi_text.h"

namespace {

const char kMakersKey[] = "Software\\Brindlewick";
const char kProductKeyName[] = "The Quazium";
const char kOpenSaveMru[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\OpenSaveMRU";
const char kFileExts[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts";
const char kClassesApplications[] = "Software\\Classes\\Applications";
const char kClasses[] = "Software\\Classes";

// A key path as its names, cut at backslashes (never inside a double-byte character), empty names
// left out.
std::vector<std::string> Names(const std::string& path) {
  std::vector<std::string> names;
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t cut = FindAnsi(path, "\\", start);
    if (cut == std::string::npos) cut = path.size();
    if (cut > start) names.push_back(path.substr(start, cut - start));
    start = cut + 1;
  }
  return names;
}

bool EndsWithNoCaseText(const std::string& text, const std::string& end) {
  return text.size() > end.size() && EqualNoCaseAnsi(text.substr(text.size() - end.size()), end);
}

// A user's SID as HKEY_USERS names the user's hive ("S-1-5-21-...", or with "_Classes"): "S-1-"
// and then digits and dashes alone.
bool IsUserSid(std::string name) {
  if (EndsWithNoCaseText(name, "_Classes")) name.resize(name.size() - 8);
  if (name.size() < 5 || !EqualNoCaseAnsi(name.substr(0, 4), "S-1-")) return false;
  for (std::size_t i = 4; i < name.size(); ++i)
    if (!((name[i] >= '0' && name[i] <= '9') || (name[i] == '-' && name[i - 1] != '-')))
      return false;
  return name.back() != '-';
}

// The key as HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER or another root names it in the 64-bit view:
// HKEY_CLASSES_ROOT as HKEY_LOCAL_MACHINE\Software\Classes, a 32-bit copy as what it copies.
std::vector<std::string> Normalised(RegKey* root, const std::string& path) {
  std::vector<std::string> names = Names(path);
  // Another user's key, HKEY_USERS\<SID>\..., is checked as that user's HKEY_CURRENT_USER, and
  // the user's classes, HKEY_USERS\<SID>_Classes\..., as the classes root they are part of.
  // Nothing else below HKEY_USERS is a place: names of other forms stay below HKEY_USERS, where
  // no row lies.
  if (*root == kHkeyUsers && !names.empty() && IsUserSid(names[0])) {
    const bool classes = EndsWithNoCaseText(names[0], "_Classes");
    names.erase(names.begin());
    *root = classes ? kHkeyClassesRoot : kHkeyCurrentUser;
  }
  if (*root == kHkeyClassesRoot) {
    *root = kHkeyLocalMachine;
    names.insert(names.begin(), {"Software", "Classes"});
  }
  const auto isWow = [&names](std::size_t at) {
    return names.size() > at && EqualNoCaseAnsi(names[at], "Wow6432Node");
  };
  if (names.size() > 1 && EqualNoCaseAnsi(names[0], "Software")) {
    if (isWow(1)) {
      names.erase(names.begin() + 1);
    } else if (names.size() > 2 && EqualNoCaseAnsi(names[1], "Classes") && isWow(2)) {
      names.erase(names.begin() + 2);
    }
  }
  return names;
}

// True when names begins with all of prefix, compared without regard to letter case; a name "*"
// of prefix stands for any one name (each user's SID).
bool StartsWith(const std::vector<std::string>& names, const std::vector<std::string>& prefix) {
  if (names.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (prefix[i] != kAnyUser && !EqualNoCaseAnsi(names[i], prefix[i])) return false;
  return true;
}

bool NamesKnownProduct(const std::string& text) {
  for (const KnownProduct& row : g_run.knownProducts) {
    for (const std::string* code : {&row.productCode, &row.packedProductCode}) {
      if (!code->empty() && FindAnsi(UpperAnsi(text), UpperAnsi(*code)) != std::string::npos)
        return true;
    }
  }
  return false;
}

// One location of the table: the key at root\names, and what of it may go.
struct CPlace {
  enum class Reach { kKeyAndBelow, kOnlyBelow, kItsValues, kMakersKey };
  RegKey root;
  std::vector<std::string> names;
  Reach reach;
};

void AddPlace(std::vector<CPlace>& places, RegKey root, const std::string& path,
              CPlace::Reach reach) {
  CPlace place{root, {}, reach};
  place.names = Normalised(&place.root, path);
  places.push_back(place);
}

// The table, built from the stages' own locations above.
std::vector<CPlace> Places() {
  using Reach = CPlace::Reach;
  std::vector<CPlace> places;
  for (const std::vector<CRemovedKey>* keys : {&kSettingsRemovedKeys, &kProgramListCacheKeys}) {
    for (const CRemovedKey& key : *keys) {
      const std::string parent = key.parentPath;
      AddPlace(places, key.root, parent.empty() ? key.keyName : parent + "\\" + key.keyName,
               Reach::kKeyAndBelow);
      if (key.makersKey) AddPlace(places, key.root, parent, Reach::kMakersKey);
    }
  }
  for (const char* versionKey : kVersionKeys)
    AddPlace(places, kHkeyLocalMachine, versionKey, Reach::kItsValues);
  for (const char* entries : {kUninstallKey, kInstallerProductsKey, kWiseRepairKey})
    AddPlace(places, kHkeyLocalMachine, entries, Reach::kOnlyBelow);
  AddPlace(places, kHkeyCurrentUser, kUninstallKey, Reach::kOnlyBelow);  // per-user installations
  AddPlace(places, kHkeyLocalMachine, kInstallerFoldersKey, Reach::kItsValues);
  return places;
}

bool InPlace(const CPlace& place, RegKey root, const std::vector<std::string>& names,
             bool isValue) {
  if (root != place.root || !StartsWith(names, place.names)) return false;
  const bool same = names.size() == place.names.size();
  switch (place.reach) {
    case CPlace::Reach::kKeyAndBelow: return true;
    case CPlace::Reach::kOnlyBelow: return !same;
    case CPlace::Reach::kItsValues: return same && isValue;
    case CPlace::Reach::kMakersKey: return same && !isValue;
  }
  return false;
}

// True when names lies strictly below one of the tree's emptyKeyParents.
bool BelowEmptyKeyParent(const CSharedTree& tree, RegKey root,
                         const std::vector<std::string>& names) {
  for (const char* parent : tree.emptyKeyParents) {
    RegKey parentRoot = tree.root;
    const std::vector<std::string> parentNames = Normalised(&parentRoot, parent);
    if (root == parentRoot && StartsWith(names, parentNames) && names.size() > parentNames.size())
      return true;
  }
  return false;
}

bool InSharedTree(const CSharedTree& tree, RegKey root, const std::vector<std::string>& names,
                  const std::string* valueName) {
  RegKey treeRoot = tree.root;
  const std::vector<std::string> treeNames = Normalised(&treeRoot, tree.path);
  if (root != treeRoot || !StartsWith(names, treeNames)) return false;
  for (std::size_t i = treeNames.size(); i < names.size(); ++i)
    if (NamesKnownProduct(names[i])) return true;
  if (valueName == nullptr || !NamesKnownProduct(*valueName)) return false;
  return BelowEmptyKeyParent(tree, root, names);
}

}  // namespace

const std::vector<CRemovedKey> kSettingsRemovedKeys = {
    {kHkeyCurrentUser, "AppEvents\\Schemes\\Apps", "Quazapp"},  // sound events
    {kHkeyClassesRoot, "", ".qzp"},                             // project file association
    {kHkeyClassesRoot, "", "Quazium Project"},                  // file type
    {kHkeyClassesRoot, "", "Quazapp.exe"},
    {kHkeyClassesRoot, "", "Quazapp.Document"},  // document type
    {kHkeyLocalMachine, kClassesApplications, ".qzp"},
    {kHkeyLocalMachine, kClassesApplications, "Quazium Project"},
    {kHkeyLocalMachine, kClassesApplications, "Quazapp.exe"},
    {kHkeyLocalMachine, kClassesApplications, "Quazapp.Document"},
    {kHkeyLocalMachine, kClasses, ".qzp"},
    {kHkeyLocalMachine, kClasses, "Quazium Project"},
    {kHkeyLocalMachine, kClasses, "Quazapp.exe"},
    {kHkeyLocalMachine, kClasses, "Quazapp.Document"},
    {kHkeyCurrentUser, kOpenSaveMru, "qzi"},  // open and save dialog history
    {kHkeyCurrentUser, kOpenSaveMru, "qzi$"},
    {kHkeyCurrentUser, kOpenSaveMru, "qzp"},
    {kHkeyCurrentUser, kFileExts, ".qzi"},  // the shell's per-extension settings
    {kHkeyCurrentUser, kFileExts, ".qzi$"},
    {kHkeyCurrentUser, kFileExts, ".qzp"},
    {kHkeyCurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\RecentDocs",
     ".qzp"},
    {kHkeyCurrentUser, kMakersKey, kProductKeyName, true},   // the user's settings
    {kHkeyLocalMachine, kMakersKey, kProductKeyName, true},  // machine settings, versions
};

const std::vector<const char*> kVersionKeys = {"Software\\Brindlewick\\The Quazium\\4",
                                               "Software\\Brindlewick\\The Quazium\\5"};
const std::vector<const char*> kBookkeepingValues = {"package", "productcode", "version"};

const std::vector<CRemovedKey> kProgramListCacheKeys = {
    {kHkeyLocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Management\\ARPCache",
     "The Quazium V4"},
    {kHkeyClassesRoot, "Applications", "Quazapp.exe"},
};

const std::vector<CSharedTree> kSharedInstallerTrees = {
    {kHkeyClassesRoot, "Installer", {"Installer\\UpgradeCodes"}},
    {kHkeyLocalMachine, "Software\\Classes\\Installer", {"Software\\Classes\\Installer\\UpgradeCodes"}},
    {kHkeyLocalMachine,
     "Software\\Microsoft\\Windows\\CurrentVersion",
     {"Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\UpgradeCodes",
      "Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\UserData\\*\\Components"}},
    // A per-user installation's registrations in the user's own hive. Its Products, Features
    // and UpgradeCodes keys hold nothing but the user's per-user installations: emptied, they go.
    {kHkeyCurrentUser,
     "Software\\Microsoft\\Installer",
     {"Software\\Microsoft\\Installer", "Software\\Microsoft\\Installer\\UpgradeCodes"}},
};

bool IsRegistryRemovalPlace(RegKey root, const std::string& keyPath,
                            const std::string* valueName) {
  const std::vector<std::string> names = Normalised(&root, keyPath);
  static const std::vector<CPlace> places = Places();  // built from constant tables only
  for (const CPlace& place : places)
    if (InPlace(place, root, names, valueName != nullptr)) return true;
  for (const CSharedTree& tree : kSharedInstallerTrees)
    if (InSharedTree(tree, root, names, valueName)) return true;
  return false;
}

bool IsEmptiedKeyPlace(RegKey root, const std::string& keyPath) {
  const std::vector<std::string> names = Normalised(&root, keyPath);
  for (const CSharedTree& tree : kSharedInstallerTrees)
    if (BelowEmptyKeyParent(tree, root, names)) return true;
  return false;
}
