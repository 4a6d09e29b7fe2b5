#include "app/fleet_summary.h"

#include <algorithm>
#include <utility>

#include "platform/ansi_text.h"
#include "platform/handles.h"
#include "platform/platform.h"

namespace {

// The key computers are kept by: computer names are compared without regard to letter case, as
// Windows compares them (they are ASCII by the rules for NetBIOS names; other bytes stay as
// they are).
std::string FoldedName(const std::string& name) {
  std::string folded = name;
  for (char& c : folded) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return folded;
}

bool EndsWithJson(const std::string& name) {
  static const char kExtension[] = ".JSON";
  const std::size_t length = sizeof kExtension - 1;
  if (name.size() <= length) return false;
  return FoldedName(name.substr(name.size() - length)) == kExtension;
}

// Whether a run of (endTime, state, reportName) counts as later than another: the later end, then
// the more severe state (a summary never hides a failure behind a run of the same second), then
// the earlier name, so that the order does not depend on the order the files were listed in.
bool IsLaterRun(const std::string& endTime, FleetState state, const std::string& reportName,
                const std::string& otherEndTime, FleetState otherState,
                const std::string& otherReportName) {
  if (endTime != otherEndTime) return endTime > otherEndTime;  // ISO 8601 texts sort by time
  if (state != otherState) return state < otherState;
  return reportName < otherReportName;
}

CFleetEarlierRun EarlierRunOf(const CFleetRun& run) {
  CFleetEarlierRun earlier;
  earlier.reportName = run.reportName;
  earlier.endTime = run.endTime;
  earlier.mode = run.mode;
  earlier.exitCode = run.exitCode;
  earlier.state = run.state;
  earlier.reason = run.reason;
  return earlier;
}

void AddEarlierRun(CFleetComputer* computer, CFleetEarlierRun run) {
  auto at = std::find_if(computer->earlier.begin(), computer->earlier.end(),
                         [&run](const CFleetEarlierRun& other) {
                           return IsLaterRun(run.endTime, run.state, run.reportName, other.endTime,
                                             other.state, other.reportName);
                         });
  computer->earlier.insert(at, std::move(run));
}

// Reads at most kFleetReportMaxBytes + 1 bytes of the open stream into *bytes (reused from report
// to report, so the summary holds one report's bytes at a time); false when there were more. The
// first read asks for the size the file had, and one byte more to see its end.
bool ReadWhole(FileStream stream, std::uint64_t expectedSize, std::string* bytes) {
  constexpr std::size_t kBlock = 1 << 20;
  std::size_t ask = static_cast<std::size_t>(expectedSize) + 1;
  bytes->clear();
  for (;;) {
    const std::size_t had = bytes->size();
    bytes->resize(had + ask);
    const std::size_t read = g_platform->CrtFread(&(*bytes)[had], ask, stream);
    bytes->resize(had + read);
    if (bytes->size() > kFleetReportMaxBytes) return false;
    if (read < ask) return true;
    ask = kBlock;
  }
}

// Reads the report at path, whose size the folder's listing (or _stat) gave as size, into *run.
bool ReadReportFile(const std::string& path, std::uint64_t size, std::string* bytes, CFleetRun* run,
                    std::string* why) {
  // Refused unread when it says it is too large; a file that grows meanwhile is cut off below.
  if (size > kFleetReportMaxBytes) {
    *why = "larger than 64 MiB";
    return false;
  }
  CFileStream stream;
  if (const int error = g_platform->CrtFopen(path, "rb", stream.Put())) {
    *why = "cannot be read (errno " + std::to_string(error) + ")";
    return false;
  }
  if (!ReadWhole(stream.Get(), size, bytes)) {
    *why = "larger than 64 MiB";
    return false;
  }
  stream.Reset();
  return ReadFleetReport(bytes->data(), bytes->size(), run, why);
}

// folder\name; a folder given with its separator at the end ("C:\", "\\server\share\") gets
// no second one.
std::string Joined(const std::string& folder, const std::string& name) {
  if (EndsWithAnsi(folder, "\\") || EndsWithAnsi(folder, "/")) return folder + name;
  return folder + "\\" + name;
}

// The entries of one folder of the walk, "." and ".." left out; false with the errno when it
// cannot be listed. A folder without entries (a drive's root) lists as empty.
int ListFolder(const std::string& folder, std::vector<FindEntry>* entries) {
  entries->clear();
  FindEntry entry;
  CCrtFind find;
  const int error = g_platform->CrtFindFirst(Joined(folder, "*"), &entry, find.Put());
  if (error == kEnoent) return 0;
  if (error != 0) return error;
  do {
    if (entry.name != "." && entry.name != "..") entries->push_back(entry);
  } while (g_platform->CrtFindNext(find.Get(), &entry) == 0);
  std::sort(entries->begin(), entries->end(),
            [](const FindEntry& a, const FindEntry& b) { return a.name < b.name; });
  return 0;
}

}  // namespace

void AddFleetRun(CFleet* fleet, CFleetRun run) {
  ++fleet->reports;
  auto found = fleet->computers.find(FoldedName(run.computerName));
  if (found == fleet->computers.end()) {
    const std::string key = FoldedName(run.computerName);
    fleet->computers[key].last = std::move(run);
    return;
  }
  CFleetComputer& computer = found->second;
  const CFleetRun& last = computer.last;
  if (IsLaterRun(run.endTime, run.state, run.reportName, last.endTime, last.state,
                 last.reportName)) {
    AddEarlierRun(&computer, EarlierRunOf(last));
    computer.last = std::move(run);
  } else {
    AddEarlierRun(&computer, EarlierRunOf(run));
  }
}

void AddUnreadableReport(CFleet* fleet, const std::string& reportName, const std::string& why) {
  ++fleet->reports;
  CFleetUnreadable unreadable{reportName, why};
  auto at = std::upper_bound(fleet->unreadable.begin(), fleet->unreadable.end(), unreadable,
                             [](const CFleetUnreadable& a, const CFleetUnreadable& b) {
                               return a.reportName < b.reportName;
                             });
  fleet->unreadable.insert(at, std::move(unreadable));
}

std::vector<const CFleetComputer*> ComputersBySeverity(const CFleet& fleet) {
  std::vector<const CFleetComputer*> computers;
  computers.reserve(fleet.computers.size());
  for (const auto& entry : fleet.computers) computers.push_back(&entry.second);
  // The map is in folded-name order already; a stable sort by state keeps it within a state.
  std::stable_sort(computers.begin(), computers.end(),
                   [](const CFleetComputer* a, const CFleetComputer* b) {
                     return a->last.state < b->last.state;
                   });
  return computers;
}

std::vector<std::int64_t> CountsByState(const CFleet& fleet) {
  std::vector<std::int64_t> counts(kFleetStateCount, 0);
  for (const auto& entry : fleet.computers) ++counts[static_cast<int>(entry.second.last.state)];
  counts[static_cast<int>(FleetState::kUnreadable)] +=
      static_cast<std::int64_t>(fleet.unreadable.size());
  return counts;
}

int ReadFleetFolder(const std::string& folder, CFleet* fleet) {
  StatInfo info;
  if (const int error = g_platform->CrtStat(folder, &info)) return error;
  if (!info.isFolder) return kEnoent;
  // The folders still to list, relative to folder ("" for itself); a stack, so that a deep tree
  // costs no recursion.
  std::vector<std::string> pending = {std::string()};
  std::vector<FindEntry> entries;
  std::string bytes;
  bool first = true;
  while (!pending.empty()) {
    const std::string relative = std::move(pending.back());
    pending.pop_back();
    const std::string full = relative.empty() ? folder : Joined(folder, relative);
    if (const int error = ListFolder(full, &entries)) {
      if (first) return error;
      AddUnreadableReport(fleet, relative + "\\",
                          "the folder cannot be listed (errno " + std::to_string(error) + ")");
      continue;
    }
    first = false;
    // Folders are pushed in reverse so that they are listed in name order.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
      const FindEntry& entry = *it;
      const std::string name = relative.empty() ? entry.name : relative + "\\" + entry.name;
      // A link, of a folder or of a file, is never followed: it could lead anywhere.
      if (entry.attrib & kAttrReparsePoint) continue;
      if (entry.attrib & kAttrSubdir) {
        if (entry.nameNotInCodePage) {
          AddUnreadableReport(fleet, name + "\\", "a folder whose name is not in the code page");
        } else {
          pending.push_back(name);
        }
      }
    }
    for (const FindEntry& entry : entries) {
      if ((entry.attrib & (kAttrReparsePoint | kAttrSubdir)) != 0 || !EndsWithJson(entry.name)) {
        continue;
      }
      const std::string name = relative.empty() ? entry.name : relative + "\\" + entry.name;
      if (entry.nameNotInCodePage) {
        AddUnreadableReport(fleet, name, "its name is not in the code page");
        continue;
      }
      CFleetRun run;
      run.reportName = name;
      std::string why;
      // The listing's size saves a call per report (a round trip to the server under Wine).
      if (ReadReportFile(Joined(folder, name), entry.size, &bytes, &run, &why)) {
        AddFleetRun(fleet, std::move(run));
      } else {
        AddUnreadableReport(fleet, name, why);
      }
    }
  }
  return 0;
}
