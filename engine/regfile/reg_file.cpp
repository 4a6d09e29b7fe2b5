// What the registry-file writer and parser share: the data model's comparison and the key text's
// root.
#include "engine/regfile/reg_file.h"

#include <cctype>

namespace {

struct CRootName {
  const char* name;
  RegKey root;
};

constexpr CRootName kRootNames[] = {
    {"HKEY_CLASSES_ROOT", kHkeyClassesRoot}, {"HKEY_CURRENT_USER", kHkeyCurrentUser},
    {"HKEY_LOCAL_MACHINE", kHkeyLocalMachine}, {"HKEY_USERS", kHkeyUsers},
    {"HKEY_CURRENT_CONFIG", kHkeyCurrentConfig},
};

bool EqualNoCaseAscii(const std::string& text, std::size_t length, const char* name) {
  for (std::size_t i = 0; i < length; ++i) {
    if (name[i] == '\0' ||
        std::toupper(static_cast<unsigned char>(text[i])) != static_cast<unsigned char>(name[i]))
      return false;
  }
  return name[length] == '\0';
}

}  // namespace

bool CRegFileValue::operator==(const CRegFileValue& other) const {
  if (name != other.name || isDeletion != other.isDeletion || fitsAnsi != other.fitsAnsi)
    return false;
  return isDeletion || (type == other.type && data == other.data);
}

bool CRegFileKey::operator==(const CRegFileKey& other) const {
  return keyText == other.keyText && values == other.values && isDeletion == other.isDeletion &&
         fitsAnsi == other.fitsAnsi;
}

std::string CRegFileError::Text() const {
  return line == 0 ? message : "line " + std::to_string(line) + ": " + message;
}

bool SplitRegFileKeyText(const std::string& keyText, RegKey* root, std::string* path) {
  const std::size_t cut = keyText.find('\\');
  const std::size_t rootLength = cut == std::string::npos ? keyText.size() : cut;
  for (const CRootName& candidate : kRootNames) {
    if (EqualNoCaseAscii(keyText, rootLength, candidate.name)) {
      *root = candidate.root;
      *path = cut == std::string::npos ? std::string() : keyText.substr(cut + 1);
      return true;
    }
  }
  return false;
}
