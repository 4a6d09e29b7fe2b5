// Outcome lines: each item the pass handles ends with one line in the pane and the log, and the
// same item in structured form for the machine-readable report (IPassUi::ItemReported). The
// primitives hand the item's kind, place, outcome and detail to one function that words the line;
// registry locations are named the same way everywhere.
#pragma once

#include <string>

#include "engine/pass/pass_state.h"
#include "platform/platform.h"

// What the pass was doing with the item; with the outcome it chooses the line's words:
//   kSearch   "Registry key <path>"           "Unable to open registry key <path> (<detail>)"
//   kRemove   "Removed registry key <path>"   "Unable to remove registry key <path> (<detail>)"
//   kScan     "Found registry key <path>" (the deep scan; never a failure)
//   kRestore  "Restored registry key <path>"  "Unable to restore registry key <path> (<detail>)"
// A restore's unreadable backup (kind kBackup) says "Unable to restore from <folder> (<detail>)".
enum class ItemAction { kSearch, kRemove, kScan, kRestore };

// The line's text.
std::string ItemLineText(ItemAction action, const CReportedItem& item);

// The item to IPassUi::ItemReported, then its line to the pane and the log. Outcomes kFailed and
// kScheduled add one to g_pass.failedCount, kScheduled also to g_pass.scheduledCount.
void ReportItemLine(ItemAction action, const CReportedItem& item);

// One outcome line of a search or a removal (the pass mode read at the moment of the call:
// kSearch searches, any other removes). An empty detail is success (kFound or kRemoved); else
// a failure line (kFailed, or kScheduled when the item waits for the next restart).
void ReportItem(ItemKind kind, const std::string& path, const std::string& detail,
                bool scheduled = false);

// One line of the deep scan: "Found registry key <text>" or "Found registry value <text>";
// never a failure.
void ReportFound(ItemKind kind, const std::string& text);

// The root's name and the path: "HKEY_LOCAL_MACHINE\Software\X"; a path that is empty or begins
// with a backslash is appended directly.
std::string RegistryPathText(RegKey root, const std::string& path);
