// The restore of a backup: its items.txt read and split into the registry half and the file half,
// and the restore's report lines.
#include "engine/backup/restore.h"

#include <map>

#include "engine/backup/backup.h"
#include "engine/backup/restore_parts.h"
#include "engine/folders/own_folders.h"
#include "engine/lines/report.h"
#include "engine/lines/status_detail.h"
#include "engine/pass/known_products.h"
#include "engine/pass/pass_state.h"
#include "platform/ansi_text.h"
#include "platform/handles.h"
#include "platform/platform.h"

namespace {

// The kind word that begins line, and its length with the TAB; false for a line that begins with
// no kind of items.txt.
bool KindOfLine(const std::string& line, ItemKind* kind, std::size_t* length) {
  const std::size_t tab = line.find('\t');
  if (tab == std::string::npos) return false;
  ItemKind found;
  if (!KindOfWord(line.substr(0, tab), &found) || found == ItemKind::kBackup) return false;
  *kind = found;
  *length = tab + 1;
  return true;
}

// The path and the where of an item from the text after its kind word; false without a TAB.
bool SplitItemText(const std::string& text, CBackupItem* item) {
  const std::size_t lastTab = text.rfind('\t');
  if (lastTab == std::string::npos) return false;
  item->path = text.substr(0, lastTab);
  item->where = text.substr(lastTab + 1);
  if (item->kind != ItemKind::kFile) return true;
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

}  // namespace

void ReportBackupUnreadable(const std::string& folder, const std::string& reason) {
  ReportItemLine(ItemAction::kRestore,
                 CReportedItem{ItemKind::kBackup, folder, ItemOutcome::kFailed, reason});
}

namespace {

// The items of an items.txt with kItemsHeader: every line ends in CR LF and holds exactly three
// escaped fields. The first line that holds a NUL, or a last line without its CR LF, is where the
// file is damaged (power lost while it was written): nothing from there on is read.
std::vector<CBackupItem> ParseEscapedItems(const std::string& text, std::size_t start,
                                           std::vector<std::size_t>* badLines,
                                           std::size_t* damagedLine) {
  std::vector<CBackupItem> items;
  std::size_t lineNumber = 1;
  while (start < text.size()) {
    ++lineNumber;
    const std::size_t end = text.find("\r\n", start);
    const std::string line =
        text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (end == std::string::npos || line.find('\0') != std::string::npos) {
      *damagedLine = lineNumber;
      break;
    }
    start = end + 2;
    CBackupItem item;
    item.line = lineNumber;
    std::size_t wordLength = 0;
    const std::size_t second = KindOfLine(line, &item.kind, &wordLength)
                                   ? line.find('\t', wordLength)
                                   : std::string::npos;
    if (second == std::string::npos || line.find('\t', second + 1) != std::string::npos ||
        !UnescapeItemField(line.substr(wordLength, second - wordLength), &item.path) ||
        !UnescapeItemField(line.substr(second + 1), &item.where)) {
      badLines->push_back(lineNumber);
      continue;
    }
    SplitItemText(item.path + "\t" + item.where, &item);
    items.push_back(std::move(item));
  }
  return items;
}

// The items of an items.txt written before fields were escaped, read as they were then; a line
// that holds a NUL (no ANSI name holds one) is where the file is damaged.
std::vector<CBackupItem> ParseUnescapedItems(const std::string& text,
                                             std::vector<std::size_t>* badLines,
                                             std::size_t* damagedLine) {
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
    if (line.find('\0') != std::string::npos) {
      *damagedLine = lineNumber;
      break;
    }

    ItemKind kind;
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

// A file's last line stands for it, at the place of its first ("(not removed)": nowhere).
std::vector<CBackupItem> LastLineOfEachFile(std::vector<CBackupItem> items) {
  std::map<std::string, std::size_t> firstOf;  // folded path: index in kept
  std::vector<CBackupItem> kept;
  std::vector<bool> dropped;
  for (CBackupItem& item : items) {
    if (item.kind != ItemKind::kFile) {
      kept.push_back(std::move(item));
      dropped.push_back(false);
      continue;
    }
    const bool notRemoved = item.where == kNotRemovedWhere;
    const auto [it, inserted] = firstOf.emplace(FoldCaseAnsi(item.path), kept.size());
    if (inserted) {
      kept.push_back(std::move(item));
      dropped.push_back(notRemoved);
    } else {
      const std::size_t line = kept[it->second].line;
      kept[it->second] = std::move(item);
      kept[it->second].line = line;
      dropped[it->second] = notRemoved;
    }
  }
  std::vector<CBackupItem> result;
  for (std::size_t i = 0; i < kept.size(); ++i)
    if (!dropped[i]) result.push_back(std::move(kept[i]));
  return result;
}

}  // namespace

std::vector<CBackupItem> ParseBackupItems(const std::string& text,
                                          std::vector<std::size_t>* badLines,
                                          std::size_t* damagedLine) {
  std::size_t damaged = 0;
  const std::string header = std::string(kItemsHeader) + "\r\n";
  std::vector<CBackupItem> items =
      text.compare(0, header.size(), header) == 0
          ? ParseEscapedItems(text, header.size(), badLines, &damaged)
          : ParseUnescapedItems(text, badLines, &damaged);
  if (damagedLine != nullptr) *damagedLine = damaged;
  return LastLineOfEachFile(std::move(items));
}

int ReadWholeFile(const std::string& path, std::string* bytes, std::size_t limit) {
  CFileStream stream;
  if (const int error = g_platform->CrtFopen(path, "rb", stream.Put())) return error;
  std::string read;
  char block[65536];
  for (;;) {
    const std::size_t count = g_platform->CrtFread(block, sizeof block, stream.Get());
    if (count > limit - read.size()) return kFileTooLarge;
    read.append(block, count);
    if (count < sizeof block) break;
  }
  *bytes = std::move(read);
  return 0;
}

std::string ReadFailure(const std::string& name, int error) {
  if (error == kFileTooLarge)
    return name + " is larger than " + std::to_string(kMaxRestoreFileBytes >> 20) + " MiB";
  return "cannot read " + name + ": " + ErrnoDetail(error);
}

void ReportRestored(ItemKind kind, const std::string& path) {
  ReportItemLine(ItemAction::kRestore,
                 CReportedItem{kind, path, ItemOutcome::kRestored, std::string()});
}

void ReportNotRestored(ItemKind kind, const std::string& path, const std::string& reason) {
  ReportItemLine(ItemAction::kRestore, CReportedItem{kind, path, ItemOutcome::kFailed, reason});
}

void RestoreBackup(const std::string& backupFolder) {
  // Items below the shared installer trees are restored only when they name a known product.
  if (g_run.knownProducts.empty()) BuildKnownProductTable();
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
    ReportBackupUnreadable(folder, ReadFailure("items.txt", error));
    return;
  }
  std::vector<std::size_t> badLines;
  std::size_t damagedLine = 0;
  const std::vector<CBackupItem> items = ParseBackupItems(text, &badLines, &damagedLine);
  for (const std::size_t line : badLines) {
    ReportBackupUnreadable(folder, "items.txt line " + std::to_string(line) + " is not an item");
  }
  if (damagedLine != 0) {
    ReportBackupUnreadable(folder, "items.txt is damaged from line " +
                                       std::to_string(damagedLine) +
                                       "; the items before it are restored");
  }

  std::vector<const CBackupItem*> registryItems;
  std::vector<const CBackupItem*> fileItems;
  for (const CBackupItem& item : items) {
    const bool registry = item.kind == ItemKind::kRegistryKey ||
                          item.kind == ItemKind::kRegistryValue;
    (registry ? registryItems : fileItems).push_back(&item);
  }
  if (!registryItems.empty()) RestoreRegistryItems(folder, registryItems);
  if (!fileItems.empty()) RestoreFileItems(folder, fileItems);
}
