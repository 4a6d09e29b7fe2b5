// The backup of a really-remove pass: what it removes is written to the backup folder first, in
// the registry editor's format and as moved files, and nothing goes whose backup failed.
#include "engine/backup/backup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/pass/local_time.h"
#include "engine/removal/removal.h"
#include "tests/support/recording_ui.h"
#include "tests/support/reg_file_items.h"

namespace {

using Lines = std::vector<std::string>;

const char kRoot[] = "C:\\Docs";

// A pass with its backups kept in C:\Docs.
struct BackupFixture : CPassFixture {
  BackupFixture() {
    g_run.backupRoot = kRoot;
    platform.AddFolder(kRoot);
  }
  // The folder the pass makes: C:\Docs\QZRemove Backup\<local time of the fixture's clock>.
  std::string Folder() const {
    std::tm local{};
    LocalTimeOf(ui.calendarTime, &local);
    char stamp[80];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d.%02d.%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return std::string(kRoot) + "\\QZRemove Backup\\" + stamp;
  }
  std::vector<CRegFileKey> Registry() const {
    std::vector<CRegFileKey> keys;
    CRegFileError error;
    EXPECT_TRUE(ParseRegFile(platform.FileContents(Folder() + "\\registry.reg"), &keys, &error))
        << error.Text();
    return keys;
  }
  // The lines of items.txt after its first, which must be the header.
  Lines Items() const {
    Lines lines;
    std::string text = platform.FileContents(Folder() + "\\items.txt");
    const std::string header = std::string(kItemsHeader) + "\r\n";
    EXPECT_EQ(text.substr(0, header.size()), header);
    for (std::size_t at = header.size(); at < text.size();) {
      const std::size_t end = text.find("\r\n", at);
      lines.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }
};

// HKCU\Software\Brindlewick\The Quazium          "" (default) = "settings", Count (DWORD) = 5
//   Profiles\Default                             Blob (REG_BINARY) = 00 ff 10, Paths (MULTI_SZ)
TEST(EngineBackup, AKeyTreeIsWrittenParentsFirstBeforeItGoes) {
  BackupFixture fixture;
  const std::string product = "Software\\Brindlewick\\The Quazium";
  fixture.platform.SetString(kHkeyCurrentUser, product, "", "settings");
  fixture.platform.SetDword(kHkeyCurrentUser, product, "Count", 5);
  fixture.platform.SetBinary(kHkeyCurrentUser, product + "\\Profiles\\Default", "Blob",
                             std::string("\x00\xff\x10", 3));
  fixture.platform.SetBinary(kHkeyCurrentUser, product + "\\Profiles\\Default", "Paths",
                             std::string("C:\\A\0D:\\B\0\0", 11), kRegMultiSz);

  RemoveRegistryKeyTree(kHkeyCurrentUser, "Software\\Brindlewick", "The Quazium",
                        OpenFailures::kQuiet);
  const std::string folder = FinishPassBackup();

  const std::string text = "HKEY_CURRENT_USER\\" + product;
  EXPECT_EQ(folder, fixture.Folder());
  EXPECT_EQ(g_pass.backupFolder, folder);
  EXPECT_FALSE(fixture.platform.KeyExists(kHkeyCurrentUser, product));
  EXPECT_EQ(fixture.ui.lines, (Lines{"Removed registry key " + text + "\\Profiles\\Default",
                                     "Removed registry key " + text + "\\Profiles",
                                     "Removed registry key " + text}));
  const std::vector<CRegFileKey> keys = fixture.Registry();
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0].keyText, text);
  EXPECT_EQ(keys[0].values, (std::vector<CRegFileValue>{
                                Value("", kRegSz, std::string("settings\0", 9)),
                                Value("Count", kRegDword, std::string("\x05\0\0\0", 4))}));
  EXPECT_EQ(keys[1].keyText, text + "\\Profiles");
  EXPECT_TRUE(keys[1].values.empty());
  EXPECT_EQ(keys[2].keyText, text + "\\Profiles\\Default");
  EXPECT_EQ(keys[2].values,
            (std::vector<CRegFileValue>{
                Value("Blob", kRegBinary, std::string("\x00\xff\x10", 3)),
                Value("Paths", kRegMultiSz, std::string("C:\\A\0D:\\B\0\0", 11))}));
  EXPECT_EQ(fixture.Items(), (Lines{"registry key\t" + text + "\tregistry.reg",
                                    "registry key\t" + text + "\\Profiles\tregistry.reg",
                                    "registry key\t" + text + "\\Profiles\\Default\tregistry.reg"}));
  EXPECT_FALSE(fixture.platform.FileContents(folder + "\\README.txt").empty());
  EXPECT_EQ(fixture.platform.OpenHandleCount(), 0);
}

// Values removed one by one go into sections of their own, the key itself staying.
TEST(EngineBackup, ValuesRemovedOnTheirOwnAreWrittenOnTheirOwn) {
  BackupFixture fixture;
  const std::string folders = "Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\Folders";
  fixture.platform.SetString(kHkeyLocalMachine, folders, "C:\\Apps\\Q\\", "");
  fixture.platform.SetString(kHkeyLocalMachine, folders, "C:\\Other\\", "");

  RemoveRegistryValue(kHkeyLocalMachine, folders, "C:\\Apps\\Q\\", OpenFailures::kQuiet);
  FinishPassBackup();

  const std::string text = "HKEY_LOCAL_MACHINE\\" + folders;
  const std::vector<CRegFileKey> keys = fixture.Registry();
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].keyText, text);
  EXPECT_EQ(keys[0].values,
            (std::vector<CRegFileValue>{Value("C:\\Apps\\Q\\", kRegSz, std::string(1, '\0'))}));
  EXPECT_EQ(fixture.Items(), Lines{"registry value\t" + text + "\\C:\\Apps\\Q\\\tregistry.reg"});
  EXPECT_EQ(fixture.platform.ValueNames(kHkeyLocalMachine, folders), Lines{"C:\\Other\\"});
}

// C:\Apps\The Quazium\Quazapp.exe (read-only, with a modification time), Data\a.dat: the files
// move into the backup below their drive letter and full path, keeping both; the folders are
// made there too.
TEST(EngineBackup, FilesMoveIntoTheBackupWithTheirAttributesAndTime) {
  BackupFixture fixture;
  const std::string app = "C:\\Apps\\The Quazium";
  fixture.platform.AddFile(app + "\\Quazapp.exe", "MZ");
  fixture.platform.SetReadOnly(app + "\\Quazapp.exe", true);
  fixture.platform.SetModifiedTime(app + "\\Quazapp.exe", 133000000000000000ull);
  fixture.platform.AddFile(app + "\\Data\\a.dat", "1");

  RemoveFolderTree(app, FileKind::kApplication);
  const std::string folder = FinishPassBackup();

  EXPECT_EQ(fixture.ui.lines,
            (Lines{"Removed folder " + app + "\\Data", "Removed folder " + app}));
  EXPECT_FALSE(fixture.platform.PathExists(app));
  const std::string copy = folder + "\\files\\C\\Apps\\The Quazium\\Quazapp.exe";
  EXPECT_EQ(fixture.platform.FileContents(copy), "MZ");
  EXPECT_TRUE(fixture.platform.IsReadOnly(copy));
  EXPECT_EQ(fixture.platform.ModifiedTime(copy), 133000000000000000ull);
  EXPECT_EQ(fixture.platform.FileContents(folder + "\\files\\C\\Apps\\The Quazium\\Data\\a.dat"),
            "1");
  EXPECT_EQ(fixture.Items(),
            (Lines{"file\t" + app + "\\Data\\a.dat\tfiles\\C\\Apps\\The Quazium\\Data\\a.dat",
                   "folder\t" + app + "\\Data\tfiles\\C\\Apps\\The Quazium\\Data",
                   "file\t" + app + "\\Quazapp.exe\tfiles\\C\\Apps\\The Quazium\\Quazapp.exe",
                   "folder\t" + app + "\tfiles\\C\\Apps\\The Quazium"}));
}

// A file on another volume is copied into the backup and then removed; a file that a running
// program holds is copied now and removed at the next restart, or, when it cannot even be read,
// moves into the backup at the next restart.
TEST(EngineBackup, FilesThatCannotBeMovedNow) {
  struct Case {
    const char* label;
    const char* path;
    bool inUse;
    bool unreadable;
    Lines lines;
    // The file's lines, each after "file\t<path>\t": the first written before the file moves,
    // a later one when it did not go as the first says.
    Lines itemTails;
    std::vector<std::pair<std::string, std::string>> atRestart;
  };
  const Case cases[] = {
      {"another volume", "D:\\Q\\Quazapp.exe", false, false,
       {"Removed file D:\\Q\\Quazapp.exe"}, {"files\\D\\Q\\Quazapp.exe"}, {}},
      {"held", "C:\\Q\\Quazapp.exe", true, false,
       {"Unable to remove file C:\\Q\\Quazapp.exe (errno 13; removed at the next restart)"},
       {"files\\C\\Q\\Quazapp.exe", "files\\C\\Q\\Quazapp.exe (removed at the next restart)"},
       {{"C:\\Q\\Quazapp.exe", ""}}},
      {"held and unreadable", "C:\\Q\\Quazapp.exe", true, true,
       {"Unable to remove file C:\\Q\\Quazapp.exe (errno 13; removed at the next restart)"},
       {"files\\C\\Q\\Quazapp.exe", "files\\C\\Q\\Quazapp.exe (at the next restart)"},
       {{"C:\\Q\\Quazapp.exe", "<backup>"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    BackupFixture fixture;
    fixture.platform.AddFile(c.path, "MZ");
    if (c.inUse) fixture.platform.SetInUse(c.path, true);
    if (c.unreadable) fixture.platform.InjectFault("CopyFileA", c.path, 32);

    RemoveFile(c.path, FileKind::kInstallerOrShortcut);
    const std::string folder = FinishPassBackup();

    EXPECT_EQ(fixture.ui.lines, c.lines);
    Lines items;
    for (const std::string& tail : c.itemTails)
      items.push_back("file\t" + std::string(c.path) + "\t" + tail);
    EXPECT_EQ(fixture.Items(), items);
    std::string relative = c.itemTails.back();
    relative = relative.substr(0, relative.find(" ("));
    const std::string copy = folder + "\\" + relative;
    std::vector<std::pair<std::string, std::string>> expected = c.atRestart;
    for (auto& operation : expected)
      if (operation.second == "<backup>") operation.second = copy;
    EXPECT_EQ(fixture.platform.RestartOperations(), expected);
    EXPECT_EQ(fixture.platform.FileContents(copy), c.unreadable ? "" : "MZ");
  }
}

// The backup's folders are the tool's own, made with its protected descriptor down to the folders
// below files\, and its files are new files in them.
TEST(EngineBackup, TheBackupsFoldersAreItsOwn) {
  BackupFixture fixture;
  fixture.platform.SetElevated(true);
  fixture.platform.AddFile("C:\\Q\\Sub\\a.txt", "mine");
  RemoveFolderTree("C:\\Q", FileKind::kInstallerOrShortcut);
  const std::string folder = FinishPassBackup();
  ASSERT_EQ(folder, fixture.Folder());
  for (const std::string& made :
       {std::string("C:\\Docs\\QZRemove Backup"), folder, folder + "\\files\\C\\Q\\Sub"}) {
    EXPECT_TRUE(fixture.platform.OwnDescriptorIsAdministrative(made)) << made;
  }
  EXPECT_EQ(fixture.platform.FileContents(folder + "\\files\\C\\Q\\Sub\\a.txt"), "mine");
}

// A file that the account may not delete stays, with no copy in the backup, and is
// not left to the next restart (which would remove it with rights the account does not have);
// neither when it can be read nor when it cannot.
TEST(EngineBackup, AFileTheAccountMayNotDeleteStaysWithoutACopy) {
  const std::string path = "C:\\Q\\Quazapp.exe";
  for (const bool unreadable : {false, true}) {
    SCOPED_TRACE(unreadable ? "unreadable" : "readable");
    BackupFixture fixture;
    fixture.platform.AddFile(path, "MZ");
    fixture.platform.SetDeleteDenied(path, true);
    if (unreadable) fixture.platform.InjectFault("CopyFileA", path, 5);

    RemoveFile(path, FileKind::kInstallerOrShortcut);
    const std::string folder = FinishPassBackup();

    EXPECT_EQ(fixture.ui.lines, Lines{"Unable to remove file " + path + " (errno 13)"});
    EXPECT_EQ(g_pass.failedCount, 1);
    EXPECT_EQ(g_pass.scheduledCount, 0);
    EXPECT_TRUE(fixture.platform.RestartOperations().empty());
    // Its line, written before it was to move, is followed by the one saying it stayed.
    EXPECT_EQ(fixture.Items(), (Lines{"file\t" + path + "\tfiles\\C\\Q\\Quazapp.exe",
                                      "file\t" + path + "\t" + kNotRemovedWhere}));
    EXPECT_FALSE(fixture.platform.PathExists(folder + "\\files\\C\\Q\\Quazapp.exe"));
    fixture.platform.Restart();
    EXPECT_EQ(fixture.platform.FileContents(path), "MZ");
  }
}

// Nothing goes whose backup failed: the folder cannot be made, a write fails halfway through the
// pass, a value cannot be read. Each such item says "backup failed" and is counted.
TEST(EngineBackup, NothingGoesWithoutItsBackup) {
  const std::string product = "Software\\Brindlewick\\The Quazium";
  const std::string text = "HKEY_CURRENT_USER\\" + product;
  struct Case {
    const char* label;
    void (*arrange)(CMemoryPlatform&, const std::string& folder);
    Lines lines;
  };
  const Case cases[] = {
      {"the backup folder cannot be made",
       [](CMemoryPlatform& p, const std::string&) {
         p.InjectFault("MakeOwnFolder", "C:\\Docs\\QZRemove Backup", 28);
       },
       {"Unable to remove registry key " + text + " (backup failed)",
        "Unable to remove file C:\\Q\\a.txt (backup failed)",
        "Unable to remove folder C:\\Q (backup failed)"}},
      {"a write fails",
       [](CMemoryPlatform& p, const std::string& folder) {
         p.InjectFault("CrtFwrite", folder + "\\registry.reg", 28);
       },
       {"Unable to remove registry key " + text + " (backup failed)",
        "Unable to remove file C:\\Q\\a.txt (backup failed)",
        "Unable to remove folder C:\\Q (backup failed)"}},
      {"QZRemove Backup is a link another account planted",
       [](CMemoryPlatform& p, const std::string&) {
         p.AddFolder("C:\\Users\\Evil");
         p.AddFolderLink("C:\\Docs\\QZRemove Backup", "C:\\Users\\Evil");
       },
       {"The folder C:\\Docs\\QZRemove Backup cannot be trusted (it is a link)",
        "Unable to remove registry key " + text + " (backup failed)",
        "Unable to remove file C:\\Q\\a.txt (backup failed)",
        "Unable to remove folder C:\\Q (backup failed)"}},
      {"elevated: QZRemove Backup that a user owns",
       [](CMemoryPlatform& p, const std::string&) {
         p.SetElevated(true);
         p.AddFolder("C:\\Docs\\QZRemove Backup");
         p.SetPathTrust("C:\\Docs\\QZRemove Backup", false, false);
       },
       {"The folder C:\\Docs\\QZRemove Backup cannot be trusted (its owner is not SYSTEM, "
        "Administrators, TrustedInstaller or the account the tool runs as)",
        "Unable to remove registry key " + text + " (backup failed)",
        "Unable to remove file C:\\Q\\a.txt (backup failed)",
        "Unable to remove folder C:\\Q (backup failed)"}},
      {"a value cannot be read",
       [](CMemoryPlatform& p, const std::string&) {
         p.InjectFault("RegEnumValueA", "HKEY_CURRENT_USER\\Software\\Brindlewick\\The Quazium",
                       5);
       },
       {"Unable to remove registry key " + text + " (backup failed)", "Removed folder C:\\Q"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    BackupFixture fixture;
    fixture.platform.SetString(kHkeyCurrentUser, product, "Wizard", "1");
    fixture.platform.AddFile("C:\\Q\\a.txt", "mine");
    c.arrange(fixture.platform, fixture.Folder());

    RemoveRegistryKeyTree(kHkeyCurrentUser, "Software\\Brindlewick", "The Quazium",
                          OpenFailures::kQuiet);
    RemoveFolderTree("C:\\Q", FileKind::kInstallerOrShortcut);

    EXPECT_EQ(fixture.ui.lines, c.lines);
    EXPECT_TRUE(fixture.platform.ValueExists(kHkeyCurrentUser, product, "Wizard"));
    // Nothing is written where a link leads.
    EXPECT_EQ(fixture.platform.ListTree("C:\\Users\\Evil").size(),
              fixture.platform.PathExists("C:\\Users\\Evil") ? 1u : 0u);
    int failures = 0;
    for (const std::string& line : c.lines) failures += line.rfind("Unable", 0) == 0 ? 1 : 0;
    EXPECT_EQ(g_pass.failedCount, failures);
  }
}

// A file stays where it was, and nothing of it stays in the backup, when its backup is not
// complete: its line in items.txt cannot be written (a restore finds only what items.txt lists),
// on the same volume (moved back) or on another (the copy, read-only like the file, removed), or
// its copy to another volume fails.
TEST(EngineBackup, AFileWhoseBackupIsNotCompleteStays) {
  struct Case {
    const char* label;
    const char* path;
    void (*arrange)(CMemoryPlatform&, const std::string& folder, const std::string& path);
  };
  const Case cases[] = {
      {"its line cannot be written", "C:\\Q\\a.txt",
       [](CMemoryPlatform& p, const std::string& folder, const std::string&) {
         p.InjectFault("CrtFwrite", folder + "\\items.txt", 28);
       }},
      {"its line cannot be written, on another volume", "D:\\Q\\a.txt",
       [](CMemoryPlatform& p, const std::string& folder, const std::string& path) {
         p.SetReadOnly(path, true);
         p.InjectFault("CrtFwrite", folder + "\\items.txt", 28);
       }},
      {"its copy to another volume fails", "D:\\Q\\a.txt",
       [](CMemoryPlatform& p, const std::string&, const std::string& path) {
         p.InjectFault("CopyFileA", path, 112);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    BackupFixture fixture;
    fixture.platform.AddFile(c.path, "mine");
    c.arrange(fixture.platform, fixture.Folder(), c.path);

    RemoveFile(c.path, FileKind::kInstallerOrShortcut);

    EXPECT_EQ(fixture.ui.lines,
              Lines{"Unable to remove file " + std::string(c.path) + " (backup failed)"});
    EXPECT_EQ(g_pass.failedCount, 1);
    EXPECT_EQ(fixture.platform.FileContents(c.path), "mine");
    EXPECT_FALSE(fixture.platform.PathExists(fixture.Folder() + "\\" + BackupRelativePath(c.path)));
  }
}

// A search makes no backup; a second removal pass in the same second gets a folder of its own.
TEST(EngineBackup, OnlyRemovalPassesMakeBackupsEachItsOwn) {
  BackupFixture fixture;
  fixture.platform.AddFile("C:\\Q\\a.txt", "1");
  fixture.ui.options.passMode = PassMode::kSearch;
  RemoveFile("C:\\Q\\a.txt", FileKind::kInstallerOrShortcut);
  EXPECT_EQ(FinishPassBackup(), "");
  EXPECT_FALSE(fixture.platform.PathExists("C:\\Docs\\QZRemove Backup"));

  fixture.ui.options.passMode = PassMode::kRemove;
  fixture.platform.AddFile("C:\\Q\\b.txt", "2");
  for (const char* name : {"C:\\Q\\a.txt", "C:\\Q\\b.txt"}) {
    g_pass = CPassState{};
    RemoveFile(name, FileKind::kInstallerOrShortcut);
    FinishPassBackup();
  }
  EXPECT_EQ(fixture.platform.FileContents(fixture.Folder() + "\\files\\C\\Q\\a.txt"), "1");
  EXPECT_EQ(fixture.platform.FileContents(fixture.Folder() + " (2)\\files\\C\\Q\\b.txt"), "2");
}

TEST(EngineBackup, CounterpartsOfPaths) {
  struct Case {
    const char* path;
    const char* relative;
  } cases[] = {
      {"C:\\Program Files\\Q\\a.exe", "files\\C\\Program Files\\Q\\a.exe"},
      {"d:\\q", "files\\d\\q"},
      {"\\\\server\\share\\Q\\a.exe", "files\\UNC\\server\\share\\Q\\a.exe"},
      {"Q\\a.exe", ""},
      {"\\\\?\\C:\\Q", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(BackupRelativePath(c.path), c.relative);
    if (*c.relative != '\0') {
      EXPECT_EQ(PathOfBackupCounterpart(c.relative), c.path);
    }
  }
}

}  // namespace

namespace {

// Whether every removal in the call log (a key, a value, a file moved or removed, a folder, a
// removal asked of the restart) comes when everything written to registry.reg and items.txt before
// it is on the disk (committed since); *problem names the first removal that does not.
bool EveryRemovalFollowsItsRecord(const Lines& calls, const std::string& backupFolder,
                                  std::string* problem) {
  const char* const kRemovals[] = {"RegDeleteKeyA ", "RegDeleteValueA ", "CrtRename ",
                                   "CrtRemove ",     "CrtRmdir ",        "MoveFileExA "};
  const std::string registry = backupFolder + "\\registry.reg";
  const std::string items = backupFolder + "\\items.txt";
  bool registryPending = false;
  bool itemsPending = false;
  for (const std::string& call : calls) {
    if (call == "CrtFwrite " + registry) registryPending = true;
    if (call == "CrtFwrite " + items) itemsPending = true;
    if (call == "CrtCommit " + registry) registryPending = false;
    if (call == "CrtCommit " + items) itemsPending = false;
    for (const char* removal : kRemovals) {
      const std::string word = removal;
      if (call.compare(0, word.size(), word) != 0) continue;
      // A copy leaving the backup again is not an item's removal.
      if (call.compare(word.size(), backupFolder.size(), backupFolder) == 0) continue;
      if (registryPending || itemsPending) {
        *problem = call + " before its record is on the disk";
        return false;
      }
    }
  }
  return true;
}

int CountCalls(const Lines& calls, const std::string& call) {
  int count = 0;
  for (const std::string& line : calls) count += line == call ? 1 : 0;
  return count;
}

}  // namespace

// What the backup records reaches the disk before the item goes, for every kind of item; a key
// tree's records go to the disk once per group of keys, not once per key; a copy on another
// volume is on the disk before its original goes.
TEST(EngineBackup, EachRecordIsOnTheDiskBeforeItsItemGoes) {
  const std::string product = "Software\\Brindlewick\\The Quazium";
  struct Case {
    const char* label;
    std::function<void(CMemoryPlatform&)> arrange;
    std::function<void()> remove;
    int maxCommits;  // of items.txt
  };
  const Case cases[] = {
      {"a key tree of 1,300 keys",
       [&](CMemoryPlatform& p) {
         for (int i = 0; i < 100; ++i) {
           const std::string branch = product + "\\Branch" + std::to_string(i);
           p.SetDword(kHkeyCurrentUser, branch, "Index", static_cast<std::uint32_t>(i));
           for (int j = 0; j < 12; ++j)
             p.AddKey(kHkeyCurrentUser, branch + "\\Leaf" + std::to_string(j));
         }
       },
       [] {
         RemoveRegistryKeyTree(kHkeyCurrentUser, "Software\\Brindlewick", "The Quazium",
                               OpenFailures::kQuiet);
       },
       3},
      {"a value",
       [&](CMemoryPlatform& p) { p.SetString(kHkeyCurrentUser, product, "Recent", "x"); },
       [&] { RemoveRegistryValue(kHkeyCurrentUser, product, "Recent", OpenFailures::kQuiet); }, 1},
      {"a folder and its file on this volume",
       [](CMemoryPlatform& p) { p.AddFile("C:\\Q\\a.txt", "a"); },
       [] { RemoveFolderTree("C:\\Q", FileKind::kApplication); }, 2},
      {"a file on another volume",
       [](CMemoryPlatform& p) { p.AddFile("D:\\Q\\a.txt", "a"); },
       [] { RemoveFile("D:\\Q\\a.txt", FileKind::kInstallerOrShortcut); }, 1},
      {"a held file",
       [](CMemoryPlatform& p) {
         p.AddFile("C:\\Q\\a.txt", "a");
         p.SetInUse("C:\\Q\\a.txt", true);
       },
       [] { RemoveFile("C:\\Q\\a.txt", FileKind::kInstallerOrShortcut); }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    BackupFixture fixture;
    c.arrange(fixture.platform);
    fixture.platform.ClearCallLog();
    c.remove();
    const std::string folder = FinishPassBackup();
    ASSERT_FALSE(folder.empty());
    const Lines calls = fixture.platform.CallLog();
    std::string problem;
    EXPECT_TRUE(EveryRemovalFollowsItsRecord(calls, folder, &problem)) << problem;
    const int commits = CountCalls(calls, "CrtCommit " + folder + "\\items.txt");
    EXPECT_GE(commits, 1);
    EXPECT_LE(commits, c.maxCommits);
    for (const std::string& line : fixture.ui.lines)
      EXPECT_EQ(line.find(kBackupFailed), std::string::npos) << line;
  }
  // The copy on another volume: written through before the original goes.
  BackupFixture fixture;
  fixture.platform.AddFile("D:\\Q\\a.txt", "a");
  RemoveFile("D:\\Q\\a.txt", FileKind::kInstallerOrShortcut);
  const std::string copy = FinishPassBackup() + "\\files\\D\\Q\\a.txt";
  EXPECT_EQ(fixture.platform.DurableContents(copy), "a");
  const Lines& calls = fixture.platform.CallLog();
  const auto at = [&calls](const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) - calls.begin();
  };
  EXPECT_LT(at("CommitFileA " + copy), at("CrtRemove D:\\Q\\a.txt"));
}

// A commit that fails leaves every item of its group in place, each saying "backup failed".
TEST(EngineBackup, AFailedCommitRemovesNothing) {
  BackupFixture fixture;
  const std::string product = "Software\\Brindlewick\\The Quazium";
  fixture.platform.SetDword(kHkeyCurrentUser, product + "\\Profiles", "Count", 1);
  fixture.platform.AddFile("C:\\Q\\a.txt", "a");
  fixture.platform.InjectFault("CrtCommit", fixture.Folder() + "\\items.txt", 28);

  RemoveRegistryKeyTree(kHkeyCurrentUser, "Software\\Brindlewick", "The Quazium",
                        OpenFailures::kQuiet);
  RemoveFile("C:\\Q\\a.txt", FileKind::kInstallerOrShortcut);
  FinishPassBackup();

  const std::string text = "HKEY_CURRENT_USER\\" + product;
  EXPECT_EQ(fixture.ui.lines,
            (Lines{"Unable to remove registry key " + text + "\\Profiles (backup failed)",
                   "Unable to remove registry key " + text + " (backup failed)",
                   "Unable to remove file C:\\Q\\a.txt (backup failed)"}));
  EXPECT_TRUE(fixture.platform.KeyExists(kHkeyCurrentUser, product + "\\Profiles"));
  EXPECT_EQ(fixture.platform.FileContents("C:\\Q\\a.txt"), "a");
  EXPECT_EQ(fixture.platform.OpenHandleCount(), 0);
}

// items.txt fields: control characters and % escaped, everything else as it is, and back.
TEST(EngineBackup, ItemFieldsReadBackExactly) {
  struct Case {
    std::string text;
    std::string field;
  };
  const Case cases[] = {
      {"C:\\Program Files\\The Quazium\\a.txt", "C:\\Program Files\\The Quazium\\a.txt"},
      {"line\r\nfile\tC:\\x", "line%0D%0Afile%09C:\\x"},
      {"100%", "100%25"},
      {std::string("\x01\x1b\x7f", 3), "%01%1B%7F"},
      {"\x83\x5c\x83\x74\x83\x67", "\x83\x5c\x83\x74\x83\x67"},  // double-byte characters
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EscapeItemField(c.text), c.field);
    std::string back = "unchanged";
    EXPECT_TRUE(UnescapeItemField(c.field, &back)) << c.field;
    EXPECT_EQ(back, c.text);
  }
  // Fields that the writer cannot have written.
  for (const std::string& field :
       {std::string("a%"), std::string("a%2"), std::string("%zz"), std::string("%41"),
        std::string("%0d"), std::string("a\tb"), std::string("a\rb")}) {
    std::string back = "unchanged";
    EXPECT_FALSE(UnescapeItemField(field, &back)) << field;
    EXPECT_EQ(back, "unchanged");
  }
}
