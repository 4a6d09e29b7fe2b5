// CMemoryPlatform: an in-memory registry and file tree that answers like Windows (and Wine, where
// the two differ and the tool relies on Wine's answer). This file builds it and holds what serves
// every part: the environment, injected faults, the open-handle count and the call log; the parts
// themselves are the other tests/support/memory_*.cpp files (memory_platform_state.h lists them).
//
// Choices where Windows leaves room:
// - A handle to a key that has since been deleted answers 1018 (ERROR_KEY_DELETED) to every call
//   but RegCloseKey, as Windows does; a key created again under the same name is a new key.
// - _rmdir on a file gives EINVAL, as msvcrt answers on Wine (RemoveDirectory's ERROR_DIRECTORY).
// - Handles remember the access they were opened with: setting or deleting a value needs
//   KEY_SET_VALUE, reading values and RegQueryInfoKeyA need KEY_QUERY_VALUE, enumerating subkeys
//   needs KEY_ENUMERATE_SUB_KEYS; RegDeleteKeyA needs DELETE on the key it deletes (refused by
//   RestrictAccess without it). The predefined roots allow everything.
// - Plain files carry the archive attribute (0x20), as files that Wine creates do.
#include "tests/support/memory_platform.h"

#include <memory>

#include "tests/support/memory_platform_state.h"

CMemoryPlatform::CMemoryPlatform() : state_(std::make_unique<State>()) {
  for (RegKey root : {kHkeyCurrentUser, kHkeyLocalMachine, kHkeyUsers, kHkeyCurrentConfig}) {
    auto key = std::make_shared<State::Key>();
    key->name = RootName(root);
    state_->roots[root] = key;
  }
  state_->classes = State::Walk(state_->roots[kHkeyLocalMachine], "Software\\Classes", true);
}

CMemoryPlatform::~CMemoryPlatform() = default;

void CMemoryPlatform::SetEnvironment(const std::string& name, const std::string& value) {
  state_->environment[UpperAnsi(name)] = value;
}

void CMemoryPlatform::InjectFault(const std::string& call, const std::string& path, long code) {
  state_->faults.push_back(State::Fault{call, path, code});
}

void CMemoryPlatform::ClearFaults() { state_->faults.clear(); }

int CMemoryPlatform::OpenHandleCount() const {
  return static_cast<int>(state_->keyHandles.size() + state_->streams.size() +
                          state_->searches.size());
}

const std::vector<std::string>& CMemoryPlatform::CallLog() const { return state_->callLog; }

void CMemoryPlatform::ClearCallLog() { state_->callLog.clear(); }
