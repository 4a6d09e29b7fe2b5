// CMemoryPlatform's answers around a removal: the operations MoveFileExA records for the next
// restart and that restart, ProbeDeleteAccessA (why a file cannot be removed), and durability
// (CrtCommit, CommitFileA, the bytes on the disk and a loss of power).
#include <string>
#include <utility>
#include <vector>

#include "tests/support/memory_platform_state.h"

namespace {

constexpr long kErrorNotSupported = 50;

}  // namespace

// ---- Operations for the next restart ----

std::vector<std::pair<std::string, std::string>> CMemoryPlatform::RestartOperations() const {
  return state_->restartOperations;
}

void CMemoryPlatform::Restart() {
  // Every program has ended: nothing holds a file any more.
  std::vector<State::Node*> pending;
  for (auto& drive : state_->drives) pending.push_back(drive.second.get());
  while (!pending.empty()) {
    State::Node* node = pending.back();
    pending.pop_back();
    node->inUse = false;
    for (auto& child : node->children) pending.push_back(child.get());
  }
  // The recorded operations in order, as the session manager runs them; one that cannot be done
  // is dropped.
  for (const auto& operation : state_->restartOperations) {
    std::shared_ptr<State::Node> node = state_->Lookup(operation.first, false);
    if (!node || !node->parent) continue;
    if (operation.second.empty()) {
      if (!node->isFolder || node->isLink || node->children.empty())
        State::RemoveChild(node->parent, node.get());
    } else {
      std::string leaf;
      std::shared_ptr<State::Node> folder = state_->LookupParent(operation.second, &leaf);
      if (!folder || State::Child(folder.get(), leaf)) continue;
      State::RemoveChild(node->parent, node.get());
      node->name = leaf;
      node->upper = UpperAnsi(leaf);
      node->parent = folder.get();
      InsertByName(folder->children, node);
    }
  }
  state_->restartOperations.clear();
}

long CMemoryPlatform::MoveFileExA(const std::string& existing, const std::string& newName,
                                  std::uint32_t flags) {
  if (long fault = state_->Enter("MoveFileExA", existing)) return fault;
  if ((flags & kMoveFileDelayUntilReboot) == 0) return kErrorNotSupported;
  state_->restartOperations.emplace_back(existing, newName);
  return kErrorSuccess;
}

// ---- Why a file cannot be removed ----

long CMemoryPlatform::ProbeDeleteAccessA(const std::string& path) {
  if (long fault = state_->Enter("ProbeDeleteAccessA", path)) return fault;
  std::shared_ptr<State::Node> node = state_->Lookup(path, false);
  if (!node) return kErrorFileNotFound;
  if (node->deleteDenied) return kErrorAccessDenied;
  if (State::InUse(*node)) return kErrorSharingViolation;
  return kErrorSuccess;
}

// ---- Durability ----

std::string CMemoryPlatform::DurableContents(const std::string& path) const {
  std::shared_ptr<State::Node> node = state_->Lookup(path, false);
  return node && !node->isFolder ? node->durable : std::string();
}

void CMemoryPlatform::LosePower() {
  for (auto& stream : state_->streams) --stream.second.file->openStreams;
  state_->streams.clear();
  std::vector<State::Node*> pending;
  for (auto& drive : state_->drives) pending.push_back(drive.second.get());
  while (!pending.empty()) {
    State::Node* node = pending.back();
    pending.pop_back();
    if (node->isLink) continue;  // its entries are its target's
    for (auto& child : node->children) pending.push_back(child.get());
    if (node->isFolder) continue;
    std::string kept = node->durable.substr(0, node->contents.size());
    kept.resize(node->contents.size(), '\0');
    node->contents = kept;
    node->durable = kept;
  }
}

int CMemoryPlatform::CrtCommit(FileStream stream) {
  auto it = state_->streams.find(stream);
  const bool valid = it != state_->streams.end();
  if (long fault = state_->Enter("CrtCommit", valid ? it->second.path : "?"))
    return static_cast<int>(fault);
  if (!valid) return kEbadf;
  it->second.file->durable = it->second.file->contents;
  return 0;
}

long CMemoryPlatform::CommitFileA(const std::string& path) {
  if (long fault = state_->Enter("CommitFileA", path)) return fault;
  std::shared_ptr<State::Node> node = state_->Lookup(path, false);
  if (!node) return kErrorFileNotFound;
  if (node->isFolder) return kErrorAccessDenied;
  node->durable = node->contents;
  return kErrorSuccess;
}
