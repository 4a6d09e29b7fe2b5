// Outcome lines of the removal engine and the text form of registry locations.
#include <cstdio>

#include "engine/lines/report.h"
#include "engine/pass/pass_state.h"
#include "engine/users/user_profiles.h"
#include "platform/ansi_text.h"

namespace {

const char* const kKindWords[] = {"registry key ", "registry value ", "file ", "folder "};

// The item's kind word (without its blank) and path; an item without a known kind word is all path.
CReportedItem SplitItem(const std::string& item) {
  CReportedItem split;
  split.path = item;
  for (const char* word : kKindWords) {
    const std::string kind = word;
    if (item.compare(0, kind.size(), kind) == 0) {
      split.kind = kind.substr(0, kind.size() - 1);
      split.path = item.substr(kind.size());
      break;
    }
  }
  return split;
}

}  // namespace

void ReportItem(std::string item, std::string detail, bool scheduled) {
  const bool reallyRemove = CurrentOptions().passMode != PassMode::kSearch;
  CReportedItem reported = SplitItem(item);
  reported.detail = detail;
  if (detail.empty()) {
    reported.outcome = reallyRemove ? ItemOutcome::kRemoved : ItemOutcome::kFound;
  } else {
    reported.outcome = scheduled ? ItemOutcome::kScheduled : ItemOutcome::kFailed;
    if (scheduled) ++g_pass.scheduledCount;
  }
  g_ui->ItemReported(reported);
  std::string line;
  if (detail == "") {
    if (reallyRemove) {
      line = "Removed " + item;
    } else {
      // The kind words ("registry key ", "file ", ...) start the line as a sentence.
      line = item;
      if (!line.empty()) line.replace(0, 1, UpperAnsi(line.substr(0, 1)));
    }
  } else {
    line = (reallyRemove ? "Unable to remove " : "Unable to open ") + item + " (" + detail + ")";
    ++g_pass.failedCount;
  }
  AppendResult(line);
}

void ReportFound(const std::string& kind, const std::string& text) {
  g_ui->ItemReported(CReportedItem{kind, text, ItemOutcome::kFound, std::string()});
  AppendResult("Found " + kind + " " + text);
}

std::string RegistryPathText(RegKey root, const std::string& path) {
  static const char* const kRootNames[] = {
      "HKEY_CLASSES_ROOT",     "HKEY_CURRENT_USER",    "HKEY_LOCAL_MACHINE", "HKEY_USERS",
      "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG",  "HKEY_DYN_DATA",
  };
  const std::uint32_t value = static_cast<std::uint32_t>(root);
  std::string name;
  if (value >= 0x80000000u && value - 0x80000000u < sizeof kRootNames / sizeof kRootNames[0]) {
    name = kRootNames[value - 0x80000000u];
  } else {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(value));
    name = text;
  }
  if (path.empty() || path[0] == '\\') return name + path;
  // A user's hive that the tool loaded is named as the user's own key.
  if (root == kHkeyUsers) return name + "\\" + UserHivePathText(path);
  return name + "\\" + path;
}
