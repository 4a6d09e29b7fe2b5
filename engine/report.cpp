// Outcome lines of the removal engine and the text form of registry locations.
#include <cstdio>

#include "engine/pass_state.h"
#include "engine/removal.h"
#include "platform/ansi_text.h"

// In really-remove mode an empty detail gives "Removed <item>"; in search mode the item alone is
// the line. Any detail makes a failure line and counts it.
void ReportItem(std::string item, std::string detail) {
  const bool reallyRemove = CurrentOptions().reallyRemove != 0;
  std::string line;
  if (detail == "") {
    if (reallyRemove) {
      line = "Removed " + item;
    } else {
      // The kind words ("registry key ", "file ", ...) start the line as a sentence.
      line = item;
      // The first letter is raised so the line reads as a sentence, for example "registry key X"
      // becomes "Registry key X"; an empty item is left as it is.
      if (!line.empty()) line.replace(0, 1, UpperAnsi(line.substr(0, 1)));
    }
  } else {
    line = (reallyRemove ? "Unable to remove " : "Unable to open ") + item + " (" + detail + ")";
    ++g_failedCount;
  }
  AppendResult(line);
}

std::string RegistryPathText(RegKey root, const std::string& path) {
  static const char* const kRootNames[] = {
      "HKEY_CLASSES_ROOT",     "HKEY_CURRENT_USER",    "HKEY_LOCAL_MACHINE", "HKEY_USERS",
      "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG",  "HKEY_DYN_DATA",
  };
  const std::uint32_t value = static_cast<std::uint32_t>(root);
  std::string name;
  // Roots from 0x80000000 to 0x80000006 take a name from the table, for example 0x80000002 gives
  // index 2, "HKEY_LOCAL_MACHINE". Any other handle is written in hex, for example 5 gives
  // "0x00000005".
  if (value >= 0x80000000u && value - 0x80000000u < sizeof kRootNames / sizeof kRootNames[0]) {
    name = kRootNames[value - 0x80000000u];
  } else {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(value));
    name = text;
  }
  // No separator is added before an empty path or one that already starts with a backslash, so ""
  // yields the root name alone.
  if (path.empty() || path[0] == '\\') return name + path;
  return name + "\\" + path;
}
