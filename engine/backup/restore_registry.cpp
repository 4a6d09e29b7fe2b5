// The registry half of a restore: the sections of registry.reg, paired with the registry lines of
// items.txt, made back into keys and values that are missing.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/backup/restore.h"
#include "engine/backup/restore_parts.h"
#include "engine/lines/status_detail.h"
#include "engine/pass/pass_state.h"
#include "engine/places/removal_places.h"
#include "engine/regfile/reg_file.h"
#include "engine/registry/value_bytes.h"
#include "engine/users/user_profiles.h"
#include "platform/ansi_text.h"
#include "platform/handles.h"

namespace {

// Every key on the way is opened for what the restore may do with it: read and set its values,
// make a subkey.
constexpr std::uint32_t kRestoreAccess = kKeyQueryValue | kKeySetValue | kKeyCreateSubKey;

const char kNoAnsiForm[] = "its text has no exact form in the ANSI code page";
const char kDeletion[] = "registry.reg deletes it; a restore only adds";
const char kNotARemovalPlace[] = "not a place a removal takes from";

// The names of a key path, cut at its backslashes (never inside a double-byte character); empty
// names, of a doubled or trailing backslash, are left out.
std::vector<std::string> KeyNames(const std::string& path) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t cut = FindAnsi(path, "\\", start);
    if (cut == std::string::npos) cut = path.size();
    if (cut > start) names.push_back(path.substr(start, cut - start));
    start = cut + 1;
  }
  return names;
}

// The keys on the path of the key reached last, kept open: the next section is most often a
// subkey of the last one (a tree is written parents first), so it is reached with one open or
// make below the last key, however deep the tree. Only the calls on one name are used, never a
// path: the ANSI calls refuse a subkey path of more than 260 characters.
//
// The walk also remembers every key it made: a key that the pass removed after its subkeys or its
// values comes later in registry.reg than they do, and is made on their way; its own section
// must still say that it was restored.
//
// The keys stay open while report lines are written, and so while the pump runs: a restore has no
// pause (its window's Start button is disabled), and the keys are closed when the registry half
// ends.
class CKeyWalk {
 public:
  // The key root\names, each missing key on the way made. True with *key (owned by the walk, open
  // until the next Reach) and *made (whether this restore made the key, now or on the way to an
  // earlier one); false with *failure naming the call that failed.
  bool Reach(RegKey root, const std::vector<std::string>& names, RegKey* key, bool* made,
             std::string* failure) {
    if (root != root_) {
      keys_.clear();
      names_.clear();
      root_ = root;
    }
    std::size_t same = 0;
    while (same < keys_.size() && same < names.size() && EqualNoCaseAnsi(names_[same], names[same]))
      ++same;
    keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(same), keys_.end());
    names_.erase(names_.begin() + static_cast<std::ptrdiff_t>(same), names_.end());

    std::string path = std::to_string(root);
    for (std::size_t i = 0; i < same; ++i) path += "\\" + FoldCaseAnsi(names[i]);
    for (std::size_t i = same; i < names.size(); ++i) {
      path += "\\" + FoldCaseAnsi(names[i]);
      const RegKey parent = i == 0 ? root : keys_.back().Get();
      CRegKey next;
      long status = g_platform->RegOpenKeyExA(parent, names[i], 0, kRestoreAccess, next.Put());
      if (status == kErrorFileNotFound) {
        status = g_platform->RegCreateKeyExA(parent, names[i], kRestoreAccess, next.Put());
        if (status != kErrorSuccess) {
          *failure = StatusDetail("RegCreateKeyEx", status);
          return false;
        }
        made_.insert(path);
      } else if (status != kErrorSuccess) {
        *failure = StatusDetail("RegOpenKeyEx", status);
        return false;
      }
      keys_.push_back(std::move(next));
      names_.push_back(names[i]);
    }
    *key = keys_.empty() ? root : keys_.back().Get();
    *made = made_.count(path) != 0;
    return true;
  }

  // Closes every key the walk holds (before a user's hive below them is unloaded).
  void Clear() {
    keys_.clear();
    names_.clear();
    root_ = 0;
  }

 private:
  RegKey root_ = 0;
  std::vector<std::string> names_;
  std::vector<CRegKey> keys_;  // keys_[i] is the key of names_[0..i]
  std::set<std::string> made_;  // the keys made: the root's number and the folded names
};

// Other users' keys, HKEY_USERS\<SID>\... and HKEY_USERS\<SID>_Classes\...: reached where they
// are when the user is logged on, else in the user's hive loaded as a removal loads it, one user
// at a time (a removal wrote each user's items together), and unloaded when the next user's item
// comes or the restore's registry half ends.
class CUsersReach {
 public:
  // The first of names (a key below HKEY_USERS) made the name under which that key is reached
  // now; false with *failure. Names that are no user's key stay as they are.
  bool Reach(CKeyWalk& walk, std::vector<std::string>* names, std::string* failure) {
    if (names->empty() || !StartsWithNoCase((*names)[0], "S-1-")) return true;
    std::string& first = (*names)[0];
    CRegKey there;
    if (g_platform->RegOpenKeyExA(kHkeyUsers, first, 0, kKeyRead, there.Put()) == kErrorSuccess)
      return true;  // the user is logged on
    const bool classes = first.size() > 8 && EqualNoCaseAnsi(first.substr(first.size() - 8), "_Classes");
    const std::string sid = classes ? first.substr(0, first.size() - 8) : first;
    if (!EqualNoCaseAnsi(sid, sid_)) {
      walk.Clear();  // no key stays open in the hive that goes now
      hives_.reset();
      sid_ = sid;
      failure_.clear();
      std::vector<std::string> leftOut;
      const std::vector<CUserProfile> profiles = ReadUserProfiles(&leftOut);
      auto profile = std::find_if(profiles.begin(), profiles.end(),
                                  [&sid](const CUserProfile& p) { return EqualNoCaseAnsi(p.sid, sid); });
      if (profile == profiles.end()) {
        failure_ = "the user's profile is not on this machine";
      } else {
        hives_ = std::make_unique<CUserHives>();
        const long status = hives_->Open(*profile);
        if (status == kErrorSharingViolation) failure_ = "the user's registry is in use";
        else if (status != kErrorSuccess) failure_ = StatusDetail("RegLoadKey", status);
      }
    }
    if (failure_.empty() && hives_ && !(classes ? hives_->ClassesKey() : hives_->UserKey()).empty()) {
      first = classes ? hives_->ClassesKey() : hives_->UserKey();
      return true;
    }
    *failure = failure_.empty() ? "the user has no classes registry" : failure_;
    return false;
  }

 private:
  static bool StartsWithNoCase(const std::string& text, const std::string& start) {
    return text.size() >= start.size() && EqualNoCaseAnsi(text.substr(0, start.size()), start);
  }
  std::string sid_;
  std::string failure_;
  std::unique_ptr<CUserHives> hives_;
};

// What became of one value of a section.
enum class ValueFate {
  kSet,      // it was missing and is set now
  kThere,    // it is there with the backup's type and data
  kExists,   // it is there with another type or other data, and stays so
  kFailed,   // *failure says why
};

// The value's data as it is now; its status.
long ReadValueData(RegKey key, const std::string& name, std::uint32_t* type, std::string* data) {
  std::vector<char> buffer;
  CValueBytes value;
  const long status = ReadValueBytes(key, name, buffer, &value);
  if (status != kErrorSuccess) return status;
  *type = value.type;
  data->assign(buffer.data(), value.size);
  return status;
}

bool IsTextType(std::uint32_t type) {
  return type == kRegSz || type == kRegExpandSz || type == kRegMultiSz;
}

// True when data now is the backup's data: the same bytes, or for a text type the same text with
// or without a terminator at its end. The system may store a text with a terminator that the
// data set did not end in (Wine's RegSetValueExA adds one), and a value restored so must count as
// restored, not as another value at its place.
bool SameData(std::uint32_t type, std::string now, std::string backup) {
  if (now == backup) return true;
  if (!IsTextType(type)) return false;
  if (!now.empty() && now.back() == '\0') now.pop_back();
  if (!backup.empty() && backup.back() == '\0') backup.pop_back();
  return now == backup;
}

ValueFate RestoreValue(RegKey key, const CRegFileValue& value, std::string* failure) {
  if (value.isDeletion) {
    *failure = kDeletion;
    return ValueFate::kFailed;
  }
  if (!value.fitsAnsi) {
    *failure = kNoAnsiForm;
    return ValueFate::kFailed;
  }
  std::uint32_t type = 0;
  long status = g_platform->RegQueryValueExA(key, value.name, &type, nullptr, nullptr);
  if (status == kErrorFileNotFound) {
    status = g_platform->RegSetValueExA(key, value.name, value.type,
                                        reinterpret_cast<const std::uint8_t*>(value.data.data()),
                                        static_cast<std::uint32_t>(value.data.size()));
    if (status == kErrorSuccess) return ValueFate::kSet;
    *failure = StatusDetail("RegSetValueEx", status);
    return ValueFate::kFailed;
  }
  std::string data;
  if (status == kErrorSuccess) status = ReadValueData(key, value.name, &type, &data);
  if (status != kErrorSuccess) {
    *failure = StatusDetail("RegQueryValueEx", status);
    return ValueFate::kFailed;
  }
  return type == value.type && SameData(type, data, value.data) ? ValueFate::kThere
                                                                 : ValueFate::kExists;
}

// Why the section cannot be the item's backup, or the empty text when it is: a "registry key"
// line names the section's key, a "registry value" line its key and its one value.
std::string Mismatch(const CBackupItem& item, const CRegFileKey& section, std::size_t number) {
  bool matches = false;
  if (item.kind == ItemKind::kRegistryKey) {
    matches = item.path == section.keyText;
  } else {
    matches = section.values.size() == 1 &&
              item.path == section.keyText + "\\" + section.values.front().name;
  }
  if (matches) return std::string();
  return "does not match section " + std::to_string(number) + " of registry.reg";
}

// Why the item cannot be restored from its section, found before the registry is touched, or the
// empty text; *root and *path are the section's key when it can.
std::string SectionProblem(const CBackupItem& item, const CRegFileKey& section,
                           std::size_t number, RegKey* root, std::string* path) {
  const bool isKey = item.kind == ItemKind::kRegistryKey;
  if (!section.fitsAnsi || (!isKey && section.values.size() == 1 && !section.values[0].fitsAnsi))
    return kNoAnsiForm;
  std::string mismatch = Mismatch(item, section, number);
  if (!mismatch.empty()) return mismatch;
  if (section.isDeletion) return kDeletion;
  if (!SplitRegFileKeyText(section.keyText, root, path)) return "not a key of the registry's roots";
  // A restore writes only where a removal may take: a forged backup cannot add a start-up entry,
  // a service or any other program's key.
  if (IsRegistryRemovalPlace(*root, *path, isKey ? nullptr : &section.values.front().name))
    return std::string();
  // A key the cleanup of a shared tree emptied and then removed: only with values it may take.
  if (!isKey || !IsEmptiedKeyPlace(*root, *path)) return kNotARemovalPlace;
  for (const CRegFileValue& value : section.values)
    if (!IsRegistryRemovalPlace(*root, *path, &value.name)) return kNotARemovalPlace;
  return std::string();
}

// One item and its section (number counts from 1).
void RestoreSection(CKeyWalk& walk, CUsersReach& users, const CBackupItem& item,
                    const CRegFileKey& section, std::size_t number) {
  const bool isKey = item.kind == ItemKind::kRegistryKey;
  RegKey root = 0;
  std::string path;
  std::string failure = SectionProblem(item, section, number, &root, &path);
  RegKey key = 0;
  bool made = false;
  std::vector<std::string> names = KeyNames(path);
  if (failure.empty() && (root != kHkeyUsers || users.Reach(walk, &names, &failure)))
    walk.Reach(root, names, &key, &made, &failure);
  if (!failure.empty()) {
    ReportNotRestored(item.kind, item.path, failure);
    return;
  }

  if (!isKey) {
    switch (RestoreValue(key, section.values.front(), &failure)) {
      case ValueFate::kSet: ReportRestored(item.kind, item.path); break;
      case ValueFate::kThere: break;
      case ValueFate::kExists: ReportNotRestored(item.kind, item.path, kRestoreExists); break;
      case ValueFate::kFailed: ReportNotRestored(item.kind, item.path, failure); break;
    }
    return;
  }
  // The key's line first, then a line for each value that could not be set.
  bool valueSet = false;
  std::vector<std::pair<std::string, std::string>> unrestored;  // value text, reason
  for (const CRegFileValue& value : section.values) {
    std::string valueFailure;
    switch (RestoreValue(key, value, &valueFailure)) {
      case ValueFate::kSet: valueSet = true; break;
      case ValueFate::kThere: break;
      case ValueFate::kExists: valueFailure = kRestoreExists; [[fallthrough]];
      case ValueFate::kFailed:
        unrestored.emplace_back(section.keyText + "\\" + value.name, valueFailure);
        break;
    }
  }
  if (made || valueSet) ReportRestored(item.kind, item.path);
  for (const auto& [valueText, reason] : unrestored)
    ReportNotRestored(ItemKind::kRegistryValue, valueText, reason);
}

}  // namespace

void RestoreRegistryItems(const std::string& backupFolder,
                          const std::vector<const CBackupItem*>& items) {
  std::vector<CRegFileKey> sections;
  std::string unreadable;
  std::string damaged;  // why the sections after those read are not read
  std::string bytes;
  if (const int error = ReadWholeFile(backupFolder + "\\registry.reg", &bytes)) {
    unreadable = ReadFailure("registry.reg", error);
  } else if (CRegFileError parseError; !ParseRegFilePrefix(bytes, &sections, &parseError)) {
    if (sections.empty()) {
      unreadable = "registry.reg: " + parseError.Text();
    } else {
      // A damaged tail (power lost while it was written): the whole sections before it are
      // restored; the file's line names where it could not be read.
      damaged = "registry.reg is damaged from " + parseError.Text();
      ReportBackupUnreadable(backupFolder, damaged + "; the sections before it are restored");
    }
  }

  CUsersReach users;  // declared before the walk: the walk's keys close before a hive unloads
  CKeyWalk walk;
  for (std::size_t i = 0; i < items.size(); ++i) {
    YieldToUi();
    const CBackupItem& item = *items[i];
    if (!unreadable.empty()) {
      ReportNotRestored(item.kind, item.path, unreadable);
    } else if (i >= sections.size()) {
      ReportNotRestored(item.kind, item.path,
                        damaged.empty() ? "missing from registry.reg" : "its section is damaged");
    } else {
      RestoreSection(walk, users, item, sections[i], i + 1);
    }
  }
  // Sections without their line: what they hold was never reported removed.
  for (std::size_t i = items.size(); unreadable.empty() && i < sections.size(); ++i)
    ReportNotRestored(ItemKind::kRegistryKey, sections[i].keyText, "not listed in items.txt");
}
