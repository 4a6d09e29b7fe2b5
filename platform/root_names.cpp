#include "platform/root_names.h"

#include <cctype>
#include <cstdint>

namespace {

struct CRootName {
  const char* name;
  RegKey root;
  bool inRegFiles;  // a registry file may name it
};

constexpr CRootName kRootNames[] = {
    {"HKEY_CLASSES_ROOT", kHkeyClassesRoot, true},
    {"HKEY_CURRENT_USER", kHkeyCurrentUser, true},
    {"HKEY_LOCAL_MACHINE", kHkeyLocalMachine, true},
    {"HKEY_USERS", kHkeyUsers, true},
    {"HKEY_PERFORMANCE_DATA", 0x80000004u, false},
    {"HKEY_CURRENT_CONFIG", kHkeyCurrentConfig, true},
    {"HKEY_DYN_DATA", 0x80000006u, false},
};

bool EqualNoCaseAscii(const std::string& text, std::size_t length, const char* name) {
  if (length > text.size()) return false;
  for (std::size_t i = 0; i < length; ++i) {
    if (name[i] == '\0' ||
        std::toupper(static_cast<unsigned char>(text[i])) != static_cast<unsigned char>(name[i]))
      return false;
  }
  return name[length] == '\0';
}

}  // namespace

std::string RootKeyName(RegKey root) {
  // A root compares by its low 32 bits, so that the sign-extended form a 64-bit program sees
  // (0xFFFFFFFF80000002) names the same root.
  for (const CRootName& candidate : kRootNames) {
    if (static_cast<std::uint32_t>(candidate.root) == static_cast<std::uint32_t>(root))
      return candidate.name;
  }
  return std::string();
}

bool RegFileRootOfName(const std::string& text, std::size_t length, RegKey* root) {
  for (const CRootName& candidate : kRootNames) {
    if (candidate.inRegFiles && EqualNoCaseAscii(text, length, candidate.name)) {
      *root = candidate.root;
      return true;
    }
  }
  return false;
}
