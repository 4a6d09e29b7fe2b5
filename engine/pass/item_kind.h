// What an item of an outcome line or of a backup is, and the one word for each kind: the same
// words stand in the pane and log lines, in the machine-readable report and in a backup's items.txt.
#pragma once

#include <string>

enum class ItemKind {
  kRegistryKey,    // "registry key"
  kRegistryValue,  // "registry value"
  kFile,           // "file"
  kFolder,         // "folder"
  kLink,           // "link": items.txt only, a link the removal recorded and took as a link
  kBackup,         // "backup": a restore's backup folder that cannot be read
};

// The kind's word ("registry key").
const char* KindWord(ItemKind kind);

// The kind whose word is word exactly; false for any other text (*kind is then untouched).
bool KindOfWord(const std::string& word, ItemKind* kind);
