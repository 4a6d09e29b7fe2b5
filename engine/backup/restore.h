// The restore of a backup that a really-remove pass made (engine/backup/backup.h gives its layout):
// every item the backup holds is put back where it was, unless something is there again.
//
// A restore never overwrites and never removes: what it finds at an item's place is left as it
// is, and the backup is only read (files are copied back, not moved), so restoring the same backup
// again restores nothing the second time and reports only what still cannot be restored.
//
// Registry (registry.reg, read with ParseRegFile; the i-th "registry key" or "registry value" line
// of items.txt belongs to the i-th section, and must name that section's key, or its key and its
// one value):
// - sections in file order, so the keys of a tree are made parents first; a missing key is made
//   one name at a time below the open key above it (a tree may be hundreds of levels deep, and the
//   ANSI calls refuse a path of more than 260 characters); a key text under HKEY_CLASSES_ROOT is
//   made there;
// - each value of the section: missing, it is set with the type and data of the file; present
//   with that type and data, nothing is done; present otherwise, it stays as it is and is
//   reported "exists";
// - a "registry key" item says "Restored registry key <key>" when its key was made or one of its
//   values set, and nothing when everything was there already; a "registry value" item says
//   "Restored registry value <key>\<name>" when its value was set.
// Files (the "folder" and "file" lines of items.txt and their counterparts below files\):
// - folders first, parents before their subfolders: a missing folder is made ("Restored folder
//   <path>"); a folder that is there stays silent;
// - then each file, copied back with CopyFileA (its attributes and modification time with it;
//   never over an existing file) after any missing folder above it is made: "Restored file
//   <path>". A file that is there again is left alone: silent when its bytes are those of the
//   backup (restored before), else reported "exists";
// - the restore never writes through a link: a folder the pass removed whose place now holds a
//   link (or a file) is not restored, and neither is anything below it; a folder or file with a
//   link at any folder above its place is not restored either ("a link stands at <folder>");
// - a folder link that the pass removed is recorded only, and cannot be made again (its target
//   is not recorded): reported as not restored.
// Every item that is not restored has one line "Unable to restore <kind> <path> (<reason>)", kind
// "registry key", "registry value", "file" or "folder", and adds one to g_pass.failedCount; a
// backup folder that cannot be read at all has the line "Unable to restore from <folder>
// (<reason>)". When the tool runs elevated or as the local system account, a backup that another
// account could have written or changed (engine/folders/own_folders.h, WrittenByAdministrator) is
// refused whole, before anything is read: "Unable to restore from <folder> (not written by an
// administrator)". Each line reaches the window (AppendResult) with its structured form first
// (IPassUi::ItemReported: outcome kRestored or kFailed; the unreadable backup as kind "backup").
#pragma once

#include <string>

// Restores everything the backup in backupFolder holds, reporting item by item as above.
void RestoreBackup(const std::string& backupFolder);

// The reasons of the lines, for callers and tests that name them.
constexpr char kRestoreExists[] = "exists";
constexpr char kRestoreLinkRecorded[] = "a link is recorded, not restored";
constexpr char kRestoreAtNextRestart[] = "its backup is made at the next restart";
constexpr char kRestoreRemovedAtNextRestart[] =
    "it is removed at the next restart; restore again after the restart";
