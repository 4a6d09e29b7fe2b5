// Stage 1: the product's own uninstall entries and the install folders they name.
#include <string>

#include "engine/lines/status_detail.h"
#include "engine/pass/pass_state.h"
#include "engine/registry/read_registry_path.h"
#include "engine/removal/removal.h"
#include "plan/installer_paths.h"
#include "plan/registry_views.h"
#include "plan/stages.h"
#include "platform/ansi_text.h"

namespace {

const char* const kUninstallEntryNames[] = {"The Quazium", "The Quazium V4", "The Quazium V5"};

// Installers record InstallLocation with a trailing backslash ("C:\Program Files\The Quazium\"),
// while every folder the pass handles is written without one: stage 6 looks up each handled
// folder with and without a trailing backslash, and the sub-folders of a tree are named by
// appending "\" and their name. A location that would be left without any backslash (a bare
// drive such as "C:\") is passed on unchanged, for the folder removal to refuse.
// In a double-byte code page a character's trail byte may be 0x5C, the backslash; it stays.
std::string WithoutTrailingBackslashes(const std::string& location) {
  const std::string trimmed = TrimTrailingCharAnsi(location, '\\');
  if (FindLastCharAnsi(trimmed, '\\') == std::string::npos) return location;
  return trimmed;
}

}  // namespace

void RunStage1UninstallEntries() {
  for (const char* entryName : kUninstallEntryNames) {
    // Each entry in the 64-bit view, then in the 32-bit view, each before its folder.
    for (const std::string& uninstallKey :
         PathsInViews(kHkeyLocalMachine, kUninstallKey, entryName)) {
      // The location is read before the entry that records it is removed.
      std::string lossyLocation;
      const std::string location = ReadRegistryPath(
          kHkeyLocalMachine, uninstallKey + "\\" + entryName, "InstallLocation", &lossyLocation);
      RemoveRegistryKeyTree(kHkeyLocalMachine, uninstallKey, entryName, OpenFailures::kQuiet);
      if (!location.empty())
        RemoveFolderTree(WithoutTrailingBackslashes(location), FileKind::kApplication);
      // A folder the code page cannot name is only reported, by the lossy form of its path.
      if (!lossyLocation.empty() && CurrentOptions().whatToRemove != WhatToRemove::kRegistryOnly)
        ReportItem(ItemKind::kFolder, WithoutTrailingBackslashes(lossyLocation),
                   kNameNotInCodePage);
      YieldToUi();
    }
  }
}
