// Outcome lines of the removal engine and the text form of registry locations.
#include "engine/lines/report.h"

#include <cstdio>

#include "engine/users/user_profiles.h"
#include "platform/ansi_text.h"
#include "platform/root_names.h"

namespace {

// The words before the kind: on success and on failure.
struct CActionWords {
  ItemAction action;
  const char* success;  // nullptr: the kind word starts the line as a sentence
  const char* failure;
};

constexpr CActionWords kActionWords[] = {
    {ItemAction::kSearch, nullptr, "Unable to open "},
    {ItemAction::kRemove, "Removed ", "Unable to remove "},
    {ItemAction::kScan, "Found ", "Unable to open "},
    {ItemAction::kRestore, "Restored ", "Unable to restore "},
};

const CActionWords& WordsOf(ItemAction action) {
  for (const CActionWords& words : kActionWords) {
    if (words.action == action) return words;
  }
  return kActionWords[0];  // not reached: every action has its words
}

bool IsFailure(ItemOutcome outcome) {
  return outcome == ItemOutcome::kFailed || outcome == ItemOutcome::kScheduled;
}

}  // namespace

std::string ItemLineText(ItemAction action, const CReportedItem& item) {
  const CActionWords& words = WordsOf(action);
  if (IsFailure(item.outcome)) {
    if (item.kind == ItemKind::kBackup)
      return "Unable to restore from " + item.path + " (" + item.detail + ")";
    return words.failure + std::string(KindWord(item.kind)) + " " + item.path + " (" +
           item.detail + ")";
  }
  if (words.success != nullptr)
    return words.success + std::string(KindWord(item.kind)) + " " + item.path;
  std::string line = std::string(KindWord(item.kind)) + " " + item.path;
  line.replace(0, 1, UpperAnsi(line.substr(0, 1)));
  return line;
}

void ReportItemLine(ItemAction action, const CReportedItem& item) {
  g_ui->ItemReported(item);
  if (IsFailure(item.outcome)) {
    ++g_pass.failedCount;
    if (item.outcome == ItemOutcome::kScheduled) ++g_pass.scheduledCount;
  }
  AppendResult(ItemLineText(action, item));
}

void ReportItem(ItemKind kind, const std::string& path, const std::string& detail,
                bool scheduled) {
  const bool reallyRemove = ReallyRemove();
  CReportedItem item{kind, path, ItemOutcome::kFound, detail};
  if (detail.empty()) {
    item.outcome = reallyRemove ? ItemOutcome::kRemoved : ItemOutcome::kFound;
  } else {
    item.outcome = scheduled ? ItemOutcome::kScheduled : ItemOutcome::kFailed;
  }
  ReportItemLine(reallyRemove ? ItemAction::kRemove : ItemAction::kSearch, item);
}

void ReportFound(ItemKind kind, const std::string& text) {
  ReportItemLine(ItemAction::kScan, CReportedItem{kind, text, ItemOutcome::kFound, std::string()});
}

std::string RegistryPathText(RegKey root, const std::string& path) {
  std::string name = RootKeyName(root);
  if (name.empty()) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(root & 0xFFFFFFFFu));
    name = text;
  }
  if (path.empty() || path[0] == '\\') return name + path;
  // A user's hive that the tool loaded is named as the user's own key.
  if (root == kHkeyUsers) return name + "\\" + UserHivePathText(path);
  return name + "\\" + path;
}
