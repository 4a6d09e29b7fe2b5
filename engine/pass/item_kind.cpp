#include "engine/pass/item_kind.h"

namespace {

struct CKindWord {
  ItemKind kind;
  const char* word;
};

constexpr CKindWord kKindWords[] = {
    {ItemKind::kRegistryKey, "registry key"}, {ItemKind::kRegistryValue, "registry value"},
    {ItemKind::kFile, "file"},                {ItemKind::kFolder, "folder"},
    {ItemKind::kLink, "link"},                {ItemKind::kBackup, "backup"},
};

}  // namespace

const char* KindWord(ItemKind kind) {
  for (const CKindWord& entry : kKindWords) {
    if (entry.kind == kind) return entry.word;
  }
  return "";  // not reached: every kind has its word
}

bool KindOfWord(const std::string& word, ItemKind* kind) {
  for (const CKindWord& entry : kKindWords) {
    if (word == entry.word) {
      *kind = entry.kind;
      return true;
    }
  }
  return false;
}
