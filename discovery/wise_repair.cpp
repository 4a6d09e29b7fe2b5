#include "discovery/wise_repair.h"

#include <cstdint>
#include <string>
#include <vector>

#include "discovery/app_folder.h"
#include "engine/growing_buffer.h"
#include "engine/pass_state.h"
#include "engine/removal.h"
#include "plan/stages.h"
#include "platform/handles.h"
#include "platform/platform.h"

namespace {

const char kRepairPath[] = "Software\\Wise Solutions\\Wise Installation System\\Repair";

// Entry names are read through this buffer; it lives for the run and only grows.
std::vector<char> g_entryNameBuffer;

// The names of the repair entries, in enumeration order; the repair key is closed on return,
// before any entry is examined.
std::vector<std::string> CollectEntryNames() {
  std::vector<std::string> names;
  CRegKey key;
  if (g_platform->RegOpenKeyExA(kHkeyLocalMachine, kRepairPath, 0, kKeyRead, key.Put()) !=
      kErrorSuccess) {
    return names;
  }
  std::uint32_t subKeys = 0;
  std::uint32_t maxSubKeyLen = 0;
  if (g_platform->RegQueryInfoKeyA(key.Get(), &subKeys, &maxSubKeyLen, nullptr, nullptr, nullptr) ==
      kErrorSuccess) {
    GrowForName(g_entryNameBuffer, maxSubKeyLen);
    for (std::uint32_t index = 0; index < subKeys; ++index) {
      std::uint32_t nameLen = maxSubKeyLen + 1;
      if (g_platform->RegEnumKeyExA(key.Get(), index, g_entryNameBuffer.data(), &nameLen) ==
          kErrorSuccess) {
        names.emplace_back(g_entryNameBuffer.data(), nameLen);
      }
      YieldToUi();
    }
  }
  return names;
}

}  // namespace

void RemoveWiseRepairEntries() {
  for (const std::string& name : CollectEntryNames()) {
    const std::string folder =
        FindProductFolderInRegistry(kHkeyLocalMachine, std::string(kRepairPath) + "\\" + name);
    if (folder.empty()) continue;
    RemoveRegistryKeyTree(kHkeyLocalMachine, kRepairPath, name, false);
    RemoveFolderTree(folder, true);
    YieldToUi();
  }
}

void RunStage2WiseRepairEntries() {
  RemoveWiseRepairEntries();
  YieldToUi();
}
