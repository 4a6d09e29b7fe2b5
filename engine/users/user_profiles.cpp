// Every user on the machine; see user_profiles.h.
#include "engine/users/user_profiles.h"

#include <algorithm>

#include "engine/registry/read_registry_path.h"
#include "engine/registry/registry_names.h"
#include "platform/ansi_text.h"
#include "platform/handles.h"

namespace {

// The names this process loaded and has not unloaded yet.
std::vector<std::string> g_loadedHives;

// Asks only whether the name can be opened for reading below HKEY_USERS; the handle closes when
// key leaves scope.
bool KeyThere(const std::string& name) {
  CRegKey key;
  return g_platform->RegOpenKeyExA(kHkeyUsers, name, 0, kKeyRead, key.Put()) == kErrorSuccess;
}

bool FileThere(const std::string& path) {
  StatInfo info;
  // A failed stat counts as absent, as does a folder where a file is expected.
  return g_platform->CrtStat(path, &info) == 0 && !info.isFolder;
}

bool FolderThere(const std::string& path) {
  StatInfo info;
  return g_platform->CrtStat(path, &info) == 0 && info.isFolder;
}

bool EndsWithNoCase(const std::string& text, const std::string& end) {
  return text.size() >= end.size() &&
         EqualNoCaseAnsi(text.substr(text.size() - end.size()), end);
}

bool HasLoadedPrefix(const std::string& name) {
  const std::string prefix = kLoadedHivePrefix;
  // The name must be longer than the prefix, so a bare "QZRemove " does not count as one of the
  // tool's hives.
  return name.size() > prefix.size() && EqualNoCaseAnsi(name.substr(0, prefix.size()), prefix);
}

}  // namespace

std::vector<CUserProfile> ReadUserProfiles(std::vector<std::string>* leftOut) {
  std::vector<CUserProfile> profiles;
  for (const std::string& sid : SubkeyNamesOf(kHkeyLocalMachine, kProfileListKey)) {
    const std::string entry = "User profile " + sid + " left out (";
    if (sid == "S-1-5-18" || sid == "S-1-5-19" || sid == "S-1-5-20") {
      leftOut->push_back(entry + "a service account)");
      continue;
    }
    // The suffix test ignores letter case, so ".BAK" is left out too.
    if (EndsWithNoCase(sid, ".bak")) {
      leftOut->push_back(entry + "the system's copy of a profile it could not load)");
      continue;
    }
    const std::string folder =
        ReadRegistryPath(kHkeyLocalMachine, std::string(kProfileListKey) + "\\" + sid,
                         "ProfileImagePath");
    // An empty ProfileImagePath and a folder that does not exist get different wording in the
    // line.
    if (folder.empty() || !FolderThere(folder)) {
      leftOut->push_back(entry + "its folder " + (folder.empty() ? "is not named" : folder + " is missing") + ")");
      continue;
    }
    if (!FileThere(folder + "\\NTUSER.DAT")) {
      leftOut->push_back(entry + folder + "\\NTUSER.DAT is missing)");
      continue;
    }
    profiles.push_back(CUserProfile{sid, folder});
  }
  return profiles;
}

CUserHives::~CUserHives() {
  // The classes hive first: the reverse of the order loaded.
  for (auto it = loaded_.rbegin(); it != loaded_.rend(); ++it) {
    // A hive that fails to unload stays in g_loadedHives. AnyUserHiveLoaded then stays true, and
    // UnloadLeftOverHives in this process passes it over.
    if (g_platform->RegUnLoadUserHiveA(*it) == kErrorSuccess) {
      g_loadedHives.erase(std::remove(g_loadedHives.begin(), g_loadedHives.end(), *it),
                          g_loadedHives.end());
    }
  }
}

long CUserHives::Load(const std::string& name, const std::string& file) {
  // Enabled before each load: the call is cheap, and its status is the one that tells.
  const long privileges = g_platform->EnableHivePrivileges();
  // When the privileges cannot be enabled, that status is returned and no load is tried.
  if (privileges != kErrorSuccess) return privileges;
  const long status = g_platform->RegLoadUserHiveA(name, file);
  if (status == kErrorSuccess) {
    // The name goes both into this visit's list, for the destructor, and into the process-wide
    // list.
    loaded_.push_back(name);
    g_loadedHives.push_back(name);
  }
  return status;
}

long CUserHives::Open(const CUserProfile& profile) {
  const std::string& sid = profile.sid;
  // For a logged-on user nothing is loaded, so the destructor has nothing of this user's to
  // unload.
  if (KeyThere(sid)) {
    userKey_ = sid;
  } else {
    const std::string name = kLoadedHivePrefix + sid;
    const long status = Load(name, profile.folder + "\\NTUSER.DAT");
    // When loading fails because the hive is in use, and the user's key has appeared meanwhile,
    // the live key is used instead of failing.
    if (status == kErrorSharingViolation && KeyThere(sid)) {
      userKey_ = sid;
    } else if (status != kErrorSuccess) {
      return status;
    } else {
      userKey_ = name;
    }
  }
  const std::string classes = sid + "_Classes";
  if (KeyThere(classes)) {
    classesKey_ = classes;
  } else {
    const std::string file = profile.folder + "\\AppData\\Local\\Microsoft\\Windows\\UsrClass.dat";
    const std::string name = kLoadedHivePrefix + classes;
    // A classes hive that is missing or fails to load leaves ClassesKey empty, while Open still
    // reports success for the user's own hive.
    if (FileThere(file) && Load(name, file) == kErrorSuccess) classesKey_ = name;
  }
  return kErrorSuccess;
}

bool AnyUserHiveLoaded() { return !g_loadedHives.empty(); }

void UnloadLeftOverHives(std::vector<std::string>* lines) {
  // The empty path lists the names directly below HKEY_USERS.
  for (const std::string& name : SubkeyNamesOf(kHkeyUsers, "")) {
    if (!HasLoadedPrefix(name) ||
        std::find(g_loadedHives.begin(), g_loadedHives.end(), name) != g_loadedHives.end())
      continue;
    long status = g_platform->EnableHivePrivileges();
    if (status == kErrorSuccess) status = g_platform->RegUnLoadUserHiveA(name);
    // The raw status is written into the failure line, so a hive that stays loaded is still
    // reported.
    lines->push_back(status == kErrorSuccess
                         ? "Unloaded HKEY_USERS\\" + name + ", left loaded by an earlier run"
                         : "Unable to unload HKEY_USERS\\" + name + ", left loaded by an earlier run (error " +
                               std::to_string(status) + ")");
  }
}

std::string UserHivePathText(const std::string& path) {
  // "QZRemove S-1\Software" becomes "S-1\Software"; a path without the prefix is returned
  // unchanged.
  return HasLoadedPrefix(path) ? path.substr(std::string(kLoadedHivePrefix).size()) : path;
}
