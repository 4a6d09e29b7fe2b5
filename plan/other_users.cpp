// The other users' profiles in a pass that covers every user; see other_users.h.
#include "plan/other_users.h"

#include <vector>

#include "engine/folders/shell_folders.h"
#include "engine/pass/pass_state.h"
#include "engine/registry/string_data.h"
#include "engine/removal/removal.h"
#include "platform/ansi_text.h"
#include "platform/handles.h"

namespace {

std::string UnreachableReason(long status) {
  switch (status) {
    case kErrorSharingViolation: return "in use";
    case kErrorPrivilegeNotHeld: return "the backup and restore privileges are not held";
    default: return "its registry cannot be loaded, error " + std::to_string(status);
  }
}

// The raw text of the value (environment references kept), or empty.
std::string RawValue(const CUserVisit& user, const char* keyPath, const std::string& valueName) {
  static std::vector<char> buffer;
  CRegKey key;
  std::string text;
  std::uint32_t type = 0;
  if (g_platform->RegOpenKeyExA(kHkeyUsers, user.UserPath(keyPath), 0, kKeyRead, key.Put()) !=
          kErrorSuccess ||
      !ReadStringValue(key.Get(), valueName, buffer, StringTypes::kPlainOrExpandable, &type,
                       &text)) {
    return {};
  }
  return text;
}

bool ResolveFolder(const CUserVisit& user, const std::string& valueName, int depth,
                   std::string* folder, std::string* refusal);

// The value of a variable as the user's own session would give it; false with *refusal when the
// variable is not one of the three, or names a folder that is itself left alone.
bool UserVariable(const CUserVisit& user, const std::string& name, int depth, std::string* value,
                  std::string* refusal) {
  if (EqualNoCaseAnsi(name, "USERPROFILE")) {
    *value = user.profile.folder;
    return true;
  }
  const struct {
    const char* variable;
    const char* valueName;
    const char* below;
  } kFolders[] = {{"APPDATA", "AppData", "\\AppData\\Roaming"},
                  {"LOCALAPPDATA", "Local AppData", "\\AppData\\Local"}};
  for (const auto& row : kFolders) {
    if (!EqualNoCaseAnsi(name, row.variable)) continue;
    if (depth > 0 && !ResolveFolder(user, row.valueName, depth - 1, value, refusal)) return false;
    if (depth == 0 || value->empty()) *value = user.profile.folder + row.below;  // the default
    return true;
  }
  *refusal = "%" + name + "%";
  return false;
}

// Expands the user's variables in raw; false with the reason when it names another variable or
// another computer.
bool ExpandForUser(const CUserVisit& user, const std::string& raw, int depth, std::string* folder,
                   std::string* refusal) {
  std::string text;
  for (std::size_t at = 0; at < raw.size();) {
    const std::size_t open = raw.find('%', at);
    const std::size_t close = open == std::string::npos ? open : raw.find('%', open + 1);
    if (close == std::string::npos) {
      text += raw.substr(at);
      break;
    }
    text += raw.substr(at, open - at);
    const std::string name = raw.substr(open + 1, close - open - 1);
    std::string value;
    if (!UserVariable(user, name, depth, &value, refusal)) {
      // The variable itself, or the folder it stands for, which names another.
      if (*refusal == "%" + name + "%")
        *refusal = raw + " names %" + name + "%, which only the user's own session knows";
      return false;
    }
    text += value;
    at = close + 1;
  }
  if (text.size() >= 2 && (text[0] == '\\' || text[0] == '/') && (text[1] == '\\' || text[1] == '/')) {
    *refusal = text + " is on another computer";
    return false;
  }
  *folder = text;
  return true;
}

bool ResolveFolder(const CUserVisit& user, const std::string& valueName, int depth,
                   std::string* folder, std::string* refusal) {
  std::string raw = RawValue(user, kUserShellFoldersKey, valueName);
  if (raw.empty()) raw = RawValue(user, kShellFoldersKey, valueName);
  folder->clear();
  if (raw.empty()) return true;
  return ExpandForUser(user, raw, depth, folder, refusal);
}

}  // namespace

void ForEachOtherUser(void (*visit)(const CUserVisit&)) {
  if (!g_run.allUsers) return;
  std::vector<std::string> leftOut;
  const std::vector<CUserProfile> profiles = ReadUserProfiles(&leftOut);
  if (!g_pass.usersListed) {
    g_pass.usersListed = true;
    std::vector<std::string> lines;
    UnloadLeftOverHives(&lines);
    for (const std::string& line : lines) AppendResult(line);
    for (const std::string& line : leftOut) AppendResult(line);
  }
  // The running user's keys are HKEY_CURRENT_USER's, visited by the stages themselves; the
  // system account's own hive is no user's.
  const std::string self = g_platform->RunsAsLocalSystem() ? "" : g_platform->RunningAccountSid();
  for (const CUserProfile& profile : profiles) {
    if (EqualNoCaseAnsi(profile.sid, self) || g_pass.unreachableUsers.Contains(profile.sid))
      continue;
    CUserHives hives;
    const long status = hives.Open(profile);
    if (status != kErrorSuccess) {
      g_pass.unreachableUsers.Add(profile.sid);
      ReportItem(ItemKind::kRegistryKey, RegistryPathText(kHkeyUsers, profile.sid),
                 UnreachableReason(status));
      continue;
    }
    visit(CUserVisit{profile, hives.UserKey(), hives.ClassesKey()});
  }
  YieldToUi();
}

std::string UserShellFolder(const CUserVisit& user, const std::string& valueName) {
  std::string folder;
  std::string refusal;
  if (ResolveFolder(user, valueName, 1, &folder, &refusal)) return folder;
  AppendResult("The " + valueName + " folder of user " + user.profile.sid + " is left alone (" +
               refusal + ")");
  return {};
}
