#include "discovery/app_folder.h"

#include <algorithm>
#include <vector>

#include "engine/pass/pass_state.h"
#include "engine/registry/registry_names.h"
#include "engine/registry/string_data.h"
#include "platform/ansi_text.h"
#include "platform/handles.h"

namespace {

const std::string kExeSuffix = "\\Quazapp.exe";

// Value data of every level of the search; only grows.
std::vector<char> g_dataBuffer;

}  // namespace

std::string ProductFolderFromExePath(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');  // '/' is never a trail byte
  // The name's backslash must be a character of its own, not a double-byte character's trail.
  if (!EndsWithAnsi(path, kExeSuffix)) return {};
  path.resize(path.size() - kExeSuffix.size());
  return path;
}

namespace {

// The search of the key at path; parent is the open key above it and name its name there, or 0 to
// open the key from the root. Subkeys are opened relative to their parent's open handle, so only
// the limit on one name applies, never the ANSI calls' limit on a whole path.
std::string FindInKey(RegKey parent, const std::string& name, RegKey root,
                      const std::string& path) {
  const RegKey base = parent == 0 ? root : parent;
  const std::string& subKey = parent == 0 ? path : name;
  CRegKey key;
  if (g_platform->RegOpenKeyExA(base, subKey, 0, kKeyRead, key.Put()) != kErrorSuccess &&
      g_platform->RegOpenKeyExA(base, subKey, 0, kKeyQueryValue | kKeyEnumerateSubKeys,
                                key.Put()) != kErrorSuccess) {
    return {};
  }
  CKeyCounts counts;
  if (QueryKeyCounts(key.Get(), &counts) != kErrorSuccess) return {};

  for (const std::string& valueName : GatherValueNames(key.Get(), counts)) {
    std::string text;
    if (!ReadStringData(key.Get(), valueName, g_dataBuffer, &text)) continue;
    std::string folder = ProductFolderFromExePath(text);
    if (!folder.empty()) return folder;
  }
  // The key stays open while its subkeys are searched: one open key per level.
  for (const std::string& subkeyName : GatherSubkeyNames(key.Get(), counts)) {
    const std::string childPath = path.empty() ? subkeyName : path + "\\" + subkeyName;
    std::string folder = FindInKey(key.Get(), subkeyName, root, childPath);
    if (!folder.empty()) return folder;
  }
  return {};
}

}  // namespace

std::string FindProductFolderInRegistry(RegKey root, const std::string& path) {
  return FindInKey(0, std::string(), root, path);
}
