// CMemoryPlatform's other users' registries: hive files, the privileges that load them, the
// running account, RegLoadUserHiveA and RegUnLoadUserHiveA.
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/memory_platform_state.h"

void CMemoryPlatform::SaveHiveFile(RegKey root, const std::string& path, const std::string& file) {
  std::shared_ptr<State::Key> key = state_->FixtureKey(root, path, false);
  if (!key) throw std::invalid_argument("CMemoryPlatform: no such key to save");
  if (!PathExists(file)) AddFile(file, "WINE REGISTRY Version 2\n");
  state_->hiveFiles[UpperAnsi(file)] = State::CopyTree(*key, "", nullptr);
}

void CMemoryPlatform::SetHivePrivilegesHeld(bool held) {
  state_->hivePrivilegesHeld = held;
  if (!held) state_->hivePrivilegesEnabled = false;  // a privilege not held is not enabled either
}

void CMemoryPlatform::SetRunningAccount(const std::string& sid) { state_->runningAccount = sid; }

std::vector<std::string> CMemoryPlatform::LoadedHiveNames() const {
  std::vector<std::string> names;
  for (const auto& entry : state_->loadedHives) names.push_back(entry.second.key->name);
  return names;
}

std::string CMemoryPlatform::RunningAccountSid() { return state_->runningAccount; }

bool CMemoryPlatform::RunsAsLocalSystem() { return state_->runningAccount == "S-1-5-18"; }

long CMemoryPlatform::EnableHivePrivileges() {
  if (const long fault = state_->Enter("EnableHivePrivileges", "")) return fault;
  if (!state_->hivePrivilegesHeld) return kErrorPrivilegeNotHeld;
  state_->hivePrivilegesEnabled = true;
  return kErrorSuccess;
}

long CMemoryPlatform::RegLoadUserHiveA(const std::string& name, const std::string& path) {
  if (const long fault = state_->Enter("RegLoadUserHiveA", "HKEY_USERS\\" + name, {path}))
    return fault;
  if (!state_->hivePrivilegesEnabled) return kErrorPrivilegeNotHeld;
  if (name.empty() || name.find('\\') != std::string::npos) return kErrorInvalidParameter;
  const std::shared_ptr<State::Node> file = state_->Lookup(path, true);
  if (!file || file->isFolder) return kErrorFileNotFound;
  State::Key* users = state_->roots[kHkeyUsers].get();
  if (State::SharedSubkey(users, name)) return kErrorAlreadyExists;
  // A hive loaded already holds its file, as a logged-on user's session holds his.
  for (const auto& loaded : state_->loadedHives)
    if (EqualNoCaseAnsi(loaded.second.file, path)) return kErrorSharingViolation;
  if (State::InUse(*file)) return kErrorSharingViolation;
  auto stored = state_->hiveFiles.find(UpperAnsi(path));
  if (stored == state_->hiveFiles.end()) return 1017;  // ERROR_BADDB: not a hive file
  std::shared_ptr<State::Key> hive = State::CopyTree(*stored->second, name, users);
  InsertByName(users->subkeys, hive);
  state_->loadedHives[UpperAnsi(name)] = State::LoadedHive{hive, path};
  return kErrorSuccess;
}

long CMemoryPlatform::RegUnLoadUserHiveA(const std::string& name) {
  if (const long fault = state_->Enter("RegUnLoadUserHiveA", "HKEY_USERS\\" + name)) return fault;
  if (!state_->hivePrivilegesEnabled) return kErrorPrivilegeNotHeld;
  State::Key* users = state_->roots[kHkeyUsers].get();
  const std::shared_ptr<State::Key> key = State::SharedSubkey(users, name);
  if (!key) return kErrorFileNotFound;
  auto loaded = state_->loadedHives.find(UpperAnsi(name));
  if (loaded != state_->loadedHives.end()) {
    // Windows refuses while any handle is open in the hive (Wine only for its root's).
    if (state_->HandleOpenIn(key.get())) return kErrorAccessDenied;
    state_->hiveFiles[UpperAnsi(loaded->second.file)] = State::CopyTree(*key, "", nullptr);
    state_->loadedHives.erase(loaded);
  }
  // A name that is no hive is deleted with everything below it, as Wine does.
  State::MarkDeleted(key.get());
  auto& kids = users->subkeys;
  kids.erase(std::remove(kids.begin(), kids.end(), key), kids.end());
  return kErrorSuccess;
}
