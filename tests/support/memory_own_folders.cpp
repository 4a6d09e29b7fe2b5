// CMemoryPlatform's answers for the tool's own folders and files: elevation, who owns and may
// change a path, the folders MakeOwnFolder makes, OpenFileForWriting, ReplaceFileInFolder and
// UnguessableName.
#include <stdexcept>
#include <string>

#include "tests/support/memory_platform_state.h"

void CMemoryPlatform::SetElevated(bool elevated) { state_->elevated = elevated; }

// Also clears ownership by the running account, and sets both write flags to othersMayWrite so
// they agree.
void CMemoryPlatform::SetPathTrust(const std::string& path, bool ownerIsAdministrative,
                                   bool othersMayWrite) {
  std::shared_ptr<State::Node> node = state_->Lookup(path, false);
  if (!node) throw std::invalid_argument("CMemoryPlatform: no such path: " + path);
  node->ownerIsAdministrative = ownerIsAdministrative;
  node->othersMayWrite = othersMayWrite;
  node->ownerIsRunningAccount = false;
  node->othersThanRunningAccountMayWrite = othersMayWrite;
}

// othersMayWrite stays true because the running account, which is not administrative, may write;
// only the narrower flag, which leaves that account out, is false.
void CMemoryPlatform::SetPathOwnedByRunningAccount(const std::string& path) {
  std::shared_ptr<State::Node> node = state_->Lookup(path, false);
  if (!node) throw std::invalid_argument("CMemoryPlatform: no such path: " + path);
  node->ownerIsAdministrative = false;
  node->othersMayWrite = true;  // the account itself may write
  node->ownerIsRunningAccount = true;
  node->othersThanRunningAccountMayWrite = false;
}

bool CMemoryPlatform::HasOwnDescriptor(const std::string& path) const {
  std::shared_ptr<State::Node> node = state_->Lookup(path, false);
  return node && node->ownDescriptor;
}

bool CMemoryPlatform::OwnDescriptorIsAdministrative(const std::string& path) const {
  std::shared_ptr<State::Node> node = state_->Lookup(path, false);
  return node && node->ownDescriptor && node->ownerIsAdministrative;
}

bool CMemoryPlatform::IsElevated() {
  // Enter's fault code is ignored, so the call is logged but always returns the flag.
  state_->Enter("IsElevated", std::string());
  return state_->elevated;
}

// Follows CrtMkdir's checks but marks the folder with its own descriptor. Its owner is
// administrative only when the process is elevated, and no one else may write to it.
int CMemoryPlatform::MakeOwnFolder(const std::string& path) {
  if (long fault = state_->Enter("MakeOwnFolder", path)) return static_cast<int>(fault);
  if (state_->Lookup(path, false)) return kEexist;
  std::string leaf;
  std::shared_ptr<State::Node> folder = state_->LookupParent(path, &leaf);
  if (!folder) return kEnoent;
  std::shared_ptr<State::Node> made = state_->AddChild(folder.get(), leaf, true);
  made->ownDescriptor = true;
  made->ownerIsAdministrative = state_->elevated;
  made->othersMayWrite = false;
  return 0;
}

int CMemoryPlatform::ReadPathTrust(const std::string& path, PathTrust* trust) {
  if (long fault = state_->Enter("ReadPathTrust", path)) return static_cast<int>(fault);
  std::shared_ptr<State::Node> node = state_->Lookup(path, false);
  if (!node) return kEnoent;
  if (trust != nullptr) {
    // A reparse point here means any link node, whether a folder link or a file link.
    trust->isReparsePoint = node->isLink;
    trust->ownerIsAdministrative = node->ownerIsAdministrative;
    trust->othersMayWrite = node->othersMayWrite;
    trust->ownerIsRunningAccount = node->ownerIsRunningAccount;
    trust->othersThanRunningAccountMayWrite = node->othersThanRunningAccountMayWrite;
  }
  return 0;
}

int CMemoryPlatform::OpenFileForWriting(const std::string& folder, const std::string& name,
                                        WriteOpening how, FileStream* stream) {
  const std::string path = folder + "\\" + name;
  if (long fault = state_->Enter("OpenFileForWriting", path, {folder}))
    return static_cast<int>(fault);
  int error = 0;
  // CheckedFolder's error code is returned unchanged when it finds no folder.
  std::shared_ptr<State::Node> parent = state_->CheckedFolder(folder, &error);
  if (!parent) return error;
  std::shared_ptr<State::Node> node = State::Child(parent.get(), name);
  // kCreateNew refuses any existing name with EEXIST. Every opening refuses a link, folder,
  // read-only or in-use file at the name, so a write never follows a link at the last name.
  if (node && how == WriteOpening::kCreateNew) return kEexist;
  if (node && (node->isLink || node->isFolder || node->readOnly || node->inUse)) return kEacces;
  if (!node) node = state_->AddChild(parent.get(), name, false);
  State::Stream s;
  s.path = path;
  s.canWrite = true;
  s.append = how == WriteOpening::kAppend;
  // Only append openings use text mode; the other openings write bytes unchanged.
  s.text = how == WriteOpening::kAppend;
  s.file = node;
  ++node->openStreams;
  const FileStream id = state_->nextStream++;
  state_->streams[id] = std::move(s);
  if (stream) *stream = id;
  return 0;
}

int CMemoryPlatform::ReplaceFileInFolder(const std::string& folder, const std::string& from,
                                         const std::string& to) {
  const std::string path = folder + "\\" + from;
  // Faults match only folder\from, not the destination name.
  if (long fault = state_->Enter("ReplaceFileInFolder", path)) return static_cast<int>(fault);
  int error = 0;
  std::shared_ptr<State::Node> parent = state_->CheckedFolder(folder, &error);
  if (!parent) return error;
  std::shared_ptr<State::Node> node = State::Child(parent.get(), from);
  if (!node) return kEnoent;
  if (node->isLink || node->isFolder || State::InUse(*node)) return kEacces;
  std::shared_ptr<State::Node> existing = State::Child(parent.get(), to);
  // Child ignores letter case, so replacing "a" by "A" finds the same node and returns 0 without
  // re-spelling it.
  if (existing == node) return 0;
  if (existing) {
    // A link at the name is replaced itself; what it points to stays as it is.
    if (existing->isFolder || existing->readOnly || State::InUse(*existing)) return kEacces;
    // The old node at the name is detached before the source moves, so the folder never holds two
    // children of one name.
    State::RemoveChild(parent.get(), existing.get());
  }
  State::RemoveChild(parent.get(), node.get());
  node->name = to;
  node->upper = UpperAnsi(to);
  InsertByName(parent->children, node);
  return 0;
}

std::string CMemoryPlatform::UnguessableName() {
  state_->Enter("UnguessableName", std::string());
  // Distinct on every call, which is all the in-memory tests need of it.
  std::uint64_t value = (++state_->nameCounter) * 0x9E3779B97F4A7C15ull;
  static const char kDigits[] = "0123456789abcdef";
  std::string name;
  for (int i = 0; i < 16; ++i) {
    name += kDigits[value & 0xF];
    value >>= 4;
  }
  return name;
}
