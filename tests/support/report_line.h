// Reads a report line of the results pane and the log back into the item it reports, so that tests
// can compare a run's JSON report with the lines of its log. The tool itself builds its report
// entries from the engine's own values, never by reading its lines.
//
// The line forms, as ReportItem and the deep scan write them:
//   "Removed <kind> <path>"                        removed
//   "<Kind> <path>"                                found (a search; the kind word capitalised)
//   "Found registry key <path>"                    found (the deep scan; also "registry value")
//   "Unable to remove <kind> <path> (<detail>)"    failed, or scheduled when the detail ends with
//                                                  "removed at the next restart"
//   "Unable to open <kind> <path> (<detail>)"      failed (a search)
//   "Restored <kind> <path>"                       restored (a restore)
//   "Unable to restore <kind> <path> (<detail>)"   failed (a restore)
//   "Unable to restore from <folder> (<detail>)"   failed, kind "backup" (a restore)
// where <kind> is "registry key", "registry value", "file" or "folder". A detail never holds a
// parenthesis, a path may ("C:\Program Files (x86)"): the detail is the last " (" to the end.
#pragma once

#include <string>

#include "app/run_report.h"
#include "engine/pass/item_kind.h"

inline bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

inline bool EndsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// "<kind> <path>" into kind and path; false when the kind word is not one of the four.
inline bool SplitKindAndPath(const std::string& item, CReportEntry* entry) {
  for (ItemKind kind :
       {ItemKind::kRegistryKey, ItemKind::kRegistryValue, ItemKind::kFile, ItemKind::kFolder}) {
    const std::string word = std::string(KindWord(kind)) + " ";
    if (StartsWith(item, word) && item.size() > word.size()) {
      entry->kind = KindWord(kind);
      entry->path = item.substr(word.size());
      return true;
    }
  }
  return false;
}

// The entry that line reports (stage left as it was); false for any other line (separators, the
// deep scan's enumeration errors, the log's start and summary lines).
inline bool ParseReportLine(const std::string& line, CReportEntry* entry) {
  entry->detail.clear();
  const std::string unreadable = "Unable to restore from ";
  if (StartsWith(line, unreadable) && EndsWith(line, ")")) {
    const std::size_t open = line.rfind(" (");
    if (open == std::string::npos || open < unreadable.size()) return false;
    entry->kind = KindWord(ItemKind::kBackup);
    entry->path = line.substr(unreadable.size(), open - unreadable.size());
    entry->detail = line.substr(open + 2, line.size() - open - 3);
    entry->outcome = "failed";
    return true;
  }
  for (const char* prefix : {"Unable to remove ", "Unable to open ", "Unable to restore "}) {
    if (!StartsWith(line, prefix)) continue;
    const std::size_t open = line.rfind(" (");
    if (!EndsWith(line, ")") || open == std::string::npos || open < std::string(prefix).size()) {
      return false;
    }
    entry->detail = line.substr(open + 2, line.size() - open - 3);
    entry->outcome =
        EndsWith(entry->detail, "removed at the next restart") ? "scheduled" : "failed";
    const std::size_t start = std::string(prefix).size();
    return SplitKindAndPath(line.substr(start, open - start), entry);
  }
  if (StartsWith(line, "Removed ")) {
    entry->outcome = "removed";
    return SplitKindAndPath(line.substr(8), entry);
  }
  if (StartsWith(line, "Restored ")) {
    entry->outcome = "restored";
    return SplitKindAndPath(line.substr(9), entry);
  }
  if (StartsWith(line, "Found registry ")) {
    entry->outcome = "found";
    return SplitKindAndPath(line.substr(6), entry);
  }
  if (line.empty() || line[0] < 'A' || line[0] > 'Z') return false;
  entry->outcome = "found";
  std::string item = line;
  item[0] = static_cast<char>(item[0] - 'A' + 'a');
  return SplitKindAndPath(item, entry);
}
