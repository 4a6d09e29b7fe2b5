// Outcome lines: each item the pass handles ends with one line in the pane, the log and the
// machine-readable account, and registry locations are named the same way everywhere.
#pragma once

#include <string>

#include "platform/platform.h"

// One outcome line: item is a kind word and a path ("registry key HKEY_..."); an empty detail is
// success. Failure lines add one to g_pass.failedCount. scheduled: a failure line of an item that
// waits for the next restart (also counted in g_pass.scheduledCount).
void ReportItem(std::string item, std::string detail, bool scheduled = false);

// One line of the deep scan: "Found registry key <text>" or "Found registry value <text>" (kind
// "registry key" or "registry value"); never a failure.
void ReportFound(const std::string& kind, const std::string& text);

// The root's name and the path: "HKEY_LOCAL_MACHINE\Software\X"; a path that is empty or begins
// with a backslash is appended directly.
std::string RegistryPathText(RegKey root, const std::string& path);
