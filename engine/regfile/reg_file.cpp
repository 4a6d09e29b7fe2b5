// What the registry-file writer and parser share: the data model's comparison and the key text's
// root.
#include "engine/regfile/reg_file.h"

#include "platform/root_names.h"

// Two deletions compare equal whatever their type and data hold, since a deletion uses neither;
// fitsAnsi does take part, so a parsed value whose name is only its nearest ANSI form never equals
// a value read from the registry.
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

// The root name runs up to the first backslash, or over the whole text when there is none, so
// "HKEY_USERS" alone gives an empty path; *root is set only by RegFileRootOfName and *path only
// after it succeeds.
bool SplitRegFileKeyText(const std::string& keyText, RegKey* root, std::string* path) {
  const std::size_t cut = keyText.find('\\');
  const std::size_t rootLength = cut == std::string::npos ? keyText.size() : cut;
  if (!RegFileRootOfName(keyText, rootLength, root)) return false;
  *path = cut == std::string::npos ? std::string() : keyText.substr(cut + 1);
  return true;
}
