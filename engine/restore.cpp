// The restore of a backup: its items.txt read and split into the registry half and the file half,
// and the restore's report lines.
#include "engine/restore.h"

#include "engine/backup.h"
#include "engine/known_products.h"
#include "engine/own_folders.h"
#include "engine/pass_state.h"
#include "engine/restore_parts.h"
#include "engine/status_detail.h"
#include "platform/ansi_text.h"
#include "platform/handles.h"
#include "platform/platform.h"

namespace {

struct CKindWord {
  const char* word;  // with its TAB
  CBackupItem::Kind kind;
};

constexpr CKindWord kKindWords[] = {
    {"registry key\t", CBackupItem::Kind::kRegistryKey},
    {"registry value\t", CBackupItem::Kind::kRegistryValue},
    {"file\t", CBackupItem::Kind::kFile},
    {"folder\t", CBackupItem::Kind::kFolder},
    {"link\t", CBackupItem::Kind::kLink},
};

// The kind word that begins line, and its length with the TAB; false for a line that begins none.
bool KindOfLine(const std::string& line, CBackupItem::Kind* kind, std::size_t* length) {
  for (const CKindWord& candidate : kKindWords) {
    const std::string word = candidate.word;
    if (line.compare(0, word.size(), word) == 0) {
      *kind = candidate.kind;
      *length = word.size();
      return true;
    }
  }
  return false;
}

// The path and the where of an item from the text after its kind word; false without a TAB.
bool SplitItemText(const std::string& text, CBackupItem* item) {
  const std::size_t lastTab = text.rfind('\t');
  if (lastTab == std::string::npos) return false;
  item->path = text.substr(0, lastTab);
  item->where = text.substr(lastTab + 1);
  if (item->kind != CBackupItem::Kind::kFile) return true;
  const auto takeSuffix = [item](const std::string& suffix) {
    if (item->where.size() <= suffix.size() ||
        item->where.compare(item->where.size() - suffix.size(), suffix.size(), suffix) != 0) {
      return false;
    }
    item->where.erase(item->where.size() - suffix.size());
    return true;
  };
  item->atNextRestart = takeSuffix(kMovedAtRestartSuffix);
  item->removedAtNextRestart = !item->atNextRestart && takeSuffix(kRemovedAtRestartSuffix);
  return true;
}

// The line that says the backup folder cannot be read at all, or a line of items.txt cannot.
void ReportBackupUnreadable(const std::string& folder, const std::string& reason) {
  g_ui->ItemReported(CReportedItem{"backup", folder, ItemOutcome::kFailed, reason});
  AppendResult("Unable to restore from " + folder + " (" + reason + ")");
  ++g_pass.failedCount;
}

}  // namespace

std::vector<CBackupItem> ParseBackupItems(const std::string& text,
                                          std::vector<std::size_t>* badLines) {
  // Lines end in CR LF; a file with none (edited elsewhere) is read by its LFs.
  const std::string lineEnd = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
  // Each item with the text after its kind word, its continuation lines joined.
  std::vector<CBackupItem> items;
  std::vector<std::string> texts;
  std::size_t lineNumber = 0;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find(lineEnd, start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + lineEnd.size();
    ++lineNumber;

    CBackupItem::Kind kind;
    std::size_t wordLength = 0;
    if (KindOfLine(line, &kind, &wordLength)) {
      CBackupItem item;
      item.kind = kind;
      item.line = lineNumber;
      items.push_back(item);
      texts.push_back(line.substr(wordLength));
    } else if (!texts.empty()) {
      texts.back() += lineEnd + line;
    } else {
      badLines->push_back(lineNumber);
    }
  }

  std::vector<CBackupItem> complete;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (SplitItemText(texts[i], &items[i])) {
      complete.push_back(items[i]);
    } else {
      badLines->push_back(items[i].line);
    }
  }
  return complete;
}

int ReadWholeFile(const std::string& path, std::string* bytes) {
  CFileStream stream;
  if (const int error = g_platform->CrtFopen(path, "rb", stream.Put())) return error;
  std::string read;
  char block[65536];
  for (;;) {
    const std::size_t count = g_platform->CrtFread(block, sizeof block, stream.Get());
    read.append(block, count);
    if (count < sizeof block) break;
  }
  *bytes = std::move(read);
  return 0;
}

void ReportRestored(const std::string& kind, const std::string& path) {
  g_ui->ItemReported(CReportedItem{kind, path, ItemOutcome::kRestored, std::string()});
  AppendResult("Restored " + kind + " " + path);
}

void ReportNotRestored(const std::string& kind, const std::string& path,
                       const std::string& reason) {
  g_ui->ItemReported(CReportedItem{kind, path, ItemOutcome::kFailed, reason});
  AppendResult("Unable to restore " + kind + " " + path + " (" + reason + ")");
  ++g_pass.failedCount;
}

void RestoreBackup(const std::string& backupFolder) {
  // Items below the shared installer trees are restored only when they name a known product.
  if (g_knownProducts.empty()) BuildKnownProductTable();
  // "D:\Backup\" and "D:\Backup" are the same folder; the files inside are named below it.
  const std::string folder = TrimTrailingCharAnsi(backupFolder, '\\');
  std::uint32_t attributes = 0;
  if (!g_platform->GetFileAttributesA(folder, &attributes) || (attributes & kAttrSubdir) == 0) {
    ReportBackupUnreadable(folder, "no such folder");
    return;
  }
  if (!WrittenByAdministrator(folder)) {
    ReportBackupUnreadable(folder, "not written by an administrator");
    return;
  }
  std::string text;
  if (const int error = ReadWholeFile(folder + "\\items.txt", &text)) {
    ReportBackupUnreadable(folder, "cannot read items.txt: " + ErrnoDetail(error));
    return;
  }
  std::vector<std::size_t> badLines;
  const std::vector<CBackupItem> items = ParseBackupItems(text, &badLines);
  for (const std::size_t line : badLines) {
    ReportBackupUnreadable(folder, "items.txt line " + std::to_string(line) + " is not an item");
  }

  std::vector<const CBackupItem*> registryItems;
  std::vector<const CBackupItem*> fileItems;
  for (const CBackupItem& item : items) {
    const bool registry = item.kind == CBackupItem::Kind::kRegistryKey ||
                          item.kind == CBackupItem::Kind::kRegistryValue;
    (registry ? registryItems : fileItems).push_back(&item);
  }
  if (!registryItems.empty()) RestoreRegistryItems(folder, registryItems);
  if (!fileItems.empty()) RestoreFileItems(folder, fileItems);
}
