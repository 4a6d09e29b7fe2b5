// What every stage of a pass shares: the user's choices, the port to the window (pump, results
// pane and log), the state a pass keeps, and the facts a run keeps.
//
// engine/, plan/ and discovery/ reach the window only through IPassUi, which app/ implements; in
// native tests a recording implementation stands in for it.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "engine/pass/item_kind.h"
#include "engine/pass/known_products.h"
#include "engine/pass/string_array.h"

// The user's choices, one from each of the search dialog's three option groups (the window turns
// its buttons into these and back in one place, app/option_groups.h). kNone: the group has no
// button checked yet.
enum class RemovalType {
  kNone,
  kPartial,   // 1a: with the intention to reinstall; the settings stay
  kComplete,  // 1b
};

enum class WhatToRemove {
  kNone,
  kRegistryOnly,  // 2a: registry entries, installer files and shortcuts only
  kFilesToo,      // 2b: application files and folders too
};

// What a pass does with the items it finds. This is not the run's mode (CCommandLine::Mode in
// app/command_line.h: the window, one pass or one restore): a run's passes take their PassMode
// from the dialog or, for a pass from the command line, from /search or /remove. A restore runs
// with kNone.
//
// The engine and the stages ask only whether the mode is kSearch (ReallyRemove): every other mode
// removes, and kNone (which no pass starts with) counts as removing there. The window tells kNone apart where
// it can meet it (a restore, a choice not made yet).
enum class PassMode {
  kNone,
  kSearch,  // 3a: search and report only
  kRemove,  // 3b: really remove
};

struct RemovalOptions {
  RemovalType removalType = RemovalType::kNone;
  WhatToRemove whatToRemove = WhatToRemove::kNone;
  PassMode passMode = PassMode::kNone;
  bool deepScan = false;  // Ctrl and Alt were held at the last press of Start
};

// What became of an item that a report line names.
enum class ItemOutcome {
  kRemoved,    // removed (really-remove mode)
  kFound,      // found (search mode, and the deep scan's lines)
  kFailed,     // could not be removed or opened; a failure line, counted
  kScheduled,  // could not be removed now and waits for the next restart; a failure line, counted
  kRestored,   // put back by a restore (engine/backup/restore.h); its failures are kFailed
};

// One report line of an item in structured form: the item's kind, its path text, the outcome and
// the detail text (empty on success). engine/lines/report.h words the line.
struct CReportedItem {
  ItemKind kind = ItemKind::kFile;
  std::string path;
  ItemOutcome outcome = ItemOutcome::kFound;
  std::string detail;
};

// The window as the stages of a pass see it.
class IPassUi {
 public:
  virtual ~IPassUi() = default;
  // Handles pending window messages; holds while the user has paused the pass; may end the
  // process when the user closes the window.
  virtual void YieldToUi() = 0;
  // One report line to the log and the results pane (pumping the window on the way).
  virtual void AppendResult(const std::string& text) = 0;
  // The choices as the dialog holds them now.
  virtual RemovalOptions Options() = 0;
  // Every item line in structured form, just before its text goes to AppendResult: for a
  // machine-readable account of the pass. Lines that name no item (separators, learning notes)
  // come only through AppendResult.
  virtual void ItemReported(const CReportedItem& /*item*/) {}
  // The calendar time now, in seconds since 1970 (the backup folder's name).
  virtual std::int64_t CalendarTime() { return static_cast<std::int64_t>(std::time(nullptr)); }
};

extern IPassUi* g_ui;

// Forwarders to g_ui, so that the stages read as plain procedures.
void YieldToUi();
void AppendResult(const std::string& text);
RemovalOptions CurrentOptions();
// Whether the pass removes what it finds, read from the choices at the moment of the call: every
// pass mode but kSearch removes (kNone, which no pass starts with, included). The engine, the
// stages and the scans ask this, never the mode itself.
bool ReallyRemove();

// What a pass starts from nothing: a pass start assigns a new value (g_pass = CPassState{}), so
// nothing of the previous pass can be forgotten in the reset.
struct CPassState {
  std::int32_t failedCount = 0;  // failure lines of the pass
  std::int32_t scheduledCount = 0;  // of those, items that wait for the next restart
  // The already-handled lists: each item is entered before it is attempted, so nothing is
  // attempted or reported twice in one pass.
  CStringArray handledFolders;
  CStringArray handledFiles;
  CStringArray handledKeys;
  CStringArray handledValues;
  CStringArray examinedShortcuts;
  // Folders that folder removal refused as system folders in this pass (each reported once).
  CStringArray refusedFolders;
  // The backup folder of what this pass removed (engine/backup/backup.h), or empty while it made
  // none.
  std::string backupFolder;
  // Every user (plan/other_users.h): whether this pass has listed the profiles (its lines for the
  // profiles left out come once), and the users whose registry it could not reach (each reported
  // once, then passed over).
  bool usersListed = false;
  CStringArray unreachableUsers;
};
extern CPassState g_pass;

// Facts read once at start-up (empty when the registry value is missing).
struct StartupFacts {
  std::string systemRootFolder;  // the Windows folder
  std::string personalFolder;    // the user's documents folder; the log lives here
  std::string appDataFolder;     // the user's application-data folder
  std::string versionText;       // " V5.0 revision 1 x64 Edition", or shorter
};

// What the run keeps from pass to pass.
struct CRunState {
  StartupFacts startupFacts;
  // The known-product table: rebuilt at every pass start, extended by the learning scan.
  std::vector<KnownProduct> knownProducts;
  // Where really-remove passes make their backup folders (engine/backup/backup.h); empty: no
  // backups.
  std::string backupRoot;
  // Whether the stages also visit the registry's 32-bit view (the copies under Wow6432Node) of
  // the locations 64-bit Windows keeps separately for 32-bit programs: set at start-up, true for
  // the x64 program; the x86 program visits only its own view.
  bool visits32BitView = false;
  // Whether the passes visit every user's profile besides the user the tool runs as (/allusers,
  // or a run from the command line as the local system account).
  bool allUsers = false;
};
extern CRunState g_run;
