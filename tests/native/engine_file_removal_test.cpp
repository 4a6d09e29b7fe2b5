// Removal of files and folder trees.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/pass/pass_state.h"
#include "engine/removal/removal.h"
#include "tests/support/recording_ui.h"

namespace {

// C:\Apps\The Quazium
//   Quazapp.exe
//   readme.txt        (read-only)
//   Data
//     a.dat
//   Plugins
//     Old
const char kApp[] = "C:\\Apps\\The Quazium";
const char kExe[] = "C:\\Apps\\The Quazium\\Quazapp.exe";
const char kData[] = "C:\\Apps\\The Quazium\\Data";
const char kPlugins[] = "C:\\Apps\\The Quazium\\Plugins";
const char kOld[] = "C:\\Apps\\The Quazium\\Plugins\\Old";

void BuildApp(CMemoryPlatform& platform) {
  platform.AddFile(kExe, "MZ");
  platform.AddFile("C:\\Apps\\The Quazium\\readme.txt", "hello");
  platform.SetReadOnly("C:\\Apps\\The Quazium\\readme.txt", true);
  platform.AddFile("C:\\Apps\\The Quazium\\Data\\a.dat", "1");
  platform.AddFolder(kOld);
  platform.AddFile("C:\\Apps\\Other\\keep.txt");
}

std::string Line(const char* prefix, const std::string& path, const char* detail = nullptr) {
  std::string line = prefix + path;
  if (detail) line += std::string(" (") + detail + ")";
  return line;
}

TEST(EngineFolderRemoval, RemovesOrReportsSubFoldersBeforeTheFolder) {
  struct Case {
    PassMode passMode;
    const char* prefix;
    bool treeStays;
  } cases[] = {
      {PassMode::kRemove, "Removed folder ", false},
      {PassMode::kSearch, "Folder ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix);
    CPassFixture fixture;
    BuildApp(fixture.platform);
    fixture.ui.options.passMode = c.passMode;
    const std::vector<std::string> before = fixture.platform.ListTree("C:\\Apps");

    RemoveFolderTree(kApp, FileKind::kApplication);

    // Files are never listed; the read-only one goes without a line of its own.
    const std::vector<std::string> expected = {Line(c.prefix, kData), Line(c.prefix, kOld),
                                               Line(c.prefix, kPlugins), Line(c.prefix, kApp)};
    EXPECT_EQ(fixture.ui.lines, expected);
    EXPECT_EQ(g_pass.failedCount, 0);
    if (c.treeStays) {
      EXPECT_EQ(fixture.platform.ListTree("C:\\Apps"), before);
    } else {
      EXPECT_FALSE(fixture.platform.PathExists(kApp));
    }
    EXPECT_TRUE(fixture.platform.PathExists("C:\\Apps\\Other\\keep.txt"));
    EXPECT_EQ(fixture.platform.OpenHandleCount(), 0);
    // Every folder of the tree is entered, the requested one first; files are not.
    ASSERT_EQ(g_pass.handledFolders.GetSize(), 4u);
    EXPECT_EQ(g_pass.handledFolders[0], kApp);
    EXPECT_EQ(g_pass.handledFolders[1], kData);
    EXPECT_EQ(g_pass.handledFolders[2], kPlugins);
    EXPECT_EQ(g_pass.handledFolders[3], kOld);
    EXPECT_EQ(g_pass.handledFiles.GetSize(), 0u);
  }
}

TEST(EngineFolderRemoval, FailuresOfEachStep) {
  struct Case {
    const char* name;
    std::function<void(CMemoryPlatform&)> arrange;
    std::vector<std::string> lines;
    int failed;
  } cases[] = {
      // Lines of the sub-folders come before the failure lines of the folder's own files. A file
      // in use, and the folder that only it keeps, go at the next restart.
      {"file in use",
       [](CMemoryPlatform& p) { p.SetInUse(kExe, true); },
       {Line("Removed folder ", kData), Line("Removed folder ", kOld),
        Line("Removed folder ", kPlugins),
        Line("Unable to remove file ", kExe, "errno 13; removed at the next restart"),
        Line("Unable to remove folder ", kApp, "errno 41; removed at the next restart")},
       2},
      {"file in use, restart refuses it",
       [](CMemoryPlatform& p) {
         p.SetInUse(kExe, true);
         p.InjectFault("MoveFileExA", kExe, 5);
       },
       {Line("Removed folder ", kData), Line("Removed folder ", kOld),
        Line("Removed folder ", kPlugins), Line("Unable to remove file ", kExe, "errno 13"),
        Line("Unable to remove folder ", kApp, "errno 41")},
       2},
      // The folder stays for good while anything in it does, so it is not scheduled.
      {"file in use beside a file that stays",
       [](CMemoryPlatform& p) {
         p.SetInUse(kExe, true);
         p.InjectFault("CrtRemove", "C:\\Apps\\The Quazium\\readme.txt", 5);
       },
       {Line("Removed folder ", kData), Line("Removed folder ", kOld),
        Line("Removed folder ", kPlugins),
        Line("Unable to remove file ", kExe, "errno 13; removed at the next restart"),
        Line("Unable to remove file ", "C:\\Apps\\The Quazium\\readme.txt", "errno 5"),
        Line("Unable to remove folder ", kApp, "errno 41")},
       3},
      // A file the account may not delete is not left to the restart, nor is its folder.
      {"file whose deletion is denied",
       [](CMemoryPlatform& p) { p.SetDeleteDenied(kExe, true); },
       {Line("Removed folder ", kData), Line("Removed folder ", kOld),
        Line("Removed folder ", kPlugins), Line("Unable to remove file ", kExe, "errno 13"),
        Line("Unable to remove folder ", kApp, "errno 41")},
       2},
      {"file vanished meanwhile",
       [](CMemoryPlatform& p) { p.InjectFault("CrtRemove", kExe, 2); },
       {Line("Removed folder ", kData), Line("Removed folder ", kOld),
        Line("Removed folder ", kPlugins), Line("Unable to remove folder ", kApp, "errno 41")},
       1},
      {"sub-folder refused",
       [](CMemoryPlatform& p) { p.InjectFault("CrtRmdir", kOld, 13); },
       {Line("Removed folder ", kData), Line("Unable to remove folder ", kOld, "errno 13"),
        Line("Unable to remove folder ", kPlugins, "errno 41"),
        Line("Unable to remove folder ", kApp, "errno 41")},
       3},
      {"folder vanished meanwhile",
       [](CMemoryPlatform& p) { p.InjectFault("CrtRmdir", kApp, 2); },
       {Line("Removed folder ", kData), Line("Removed folder ", kOld),
        Line("Removed folder ", kPlugins)},
       0},
      // A folder that cannot be listed is tried as if empty, and refuses.
      {"folder cannot be listed",
       [](CMemoryPlatform& p) { p.InjectFault("CrtFindFirst", kPlugins, 13); },
       {Line("Removed folder ", kData), Line("Unable to remove folder ", kPlugins, "errno 41"),
        Line("Unable to remove folder ", kApp, "errno 41")},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPassFixture fixture;
    BuildApp(fixture.platform);
    c.arrange(fixture.platform);
    RemoveFolderTree(kApp, FileKind::kApplication);
    EXPECT_EQ(fixture.ui.lines, c.lines);
    EXPECT_EQ(g_pass.failedCount, c.failed);
    EXPECT_EQ(fixture.platform.OpenHandleCount(), 0);
  }
}

TEST(EngineFileRemoval, EachOutcomeOfOneFile) {
  struct Case {
    const char* name;
    PassMode passMode;
    std::function<void(CMemoryPlatform&)> arrange;
    std::vector<std::string> lines;
    int failed;
    bool fileStays;
  } cases[] = {
      {"removed", PassMode::kRemove, [](CMemoryPlatform&) {}, {Line("Removed file ", kExe)}, 0,
       false},
      {"read-only, removed", PassMode::kRemove,
       [](CMemoryPlatform& p) { p.SetReadOnly(kExe, true); },
       {Line("Removed file ", kExe)}, 0, false},
      {"found", PassMode::kSearch, [](CMemoryPlatform&) {}, {Line("File ", kExe)}, 0, true},
      {"in use", PassMode::kRemove, [](CMemoryPlatform& p) { p.SetInUse(kExe, true); },
       {Line("Unable to remove file ", kExe, "errno 13; removed at the next restart")}, 1, true},
      {"in use, restart refuses it", PassMode::kRemove,
       [](CMemoryPlatform& p) {
         p.SetInUse(kExe, true);
         p.InjectFault("MoveFileExA", kExe, 5);
       },
       {Line("Unable to remove file ", kExe, "errno 13")}, 1, true},
      // Refused for lack of rights: it stays, and the restart is not asked to remove it.
      {"deletion denied", PassMode::kRemove,
       [](CMemoryPlatform& p) { p.SetDeleteDenied(kExe, true); },
       {Line("Unable to remove file ", kExe, "errno 13")}, 1, true},
      {"in use, found", PassMode::kSearch, [](CMemoryPlatform& p) { p.SetInUse(kExe, true); },
       {Line("File ", kExe)}, 0, true},
      {"vanished meanwhile", PassMode::kRemove,
       [](CMemoryPlatform& p) { p.InjectFault("CrtRemove", kExe, 2); },
       {}, 0, true},
      // Only ENOENT from _access means absent; any other failure counts as existing.
      {"existence unknown", PassMode::kRemove,
       [](CMemoryPlatform& p) { p.InjectFault("CrtAccess", kExe, 13); },
       {Line("Removed file ", kExe)}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPassFixture fixture;
    BuildApp(fixture.platform);
    fixture.ui.options.passMode = c.passMode;
    c.arrange(fixture.platform);
    RemoveFile(kExe, FileKind::kApplication);
    EXPECT_EQ(fixture.ui.lines, c.lines);
    EXPECT_EQ(g_pass.failedCount, c.failed);
    EXPECT_EQ(fixture.platform.PathExists(kExe), c.fileStays);
    ASSERT_EQ(g_pass.handledFiles.GetSize(), 1u);
    EXPECT_EQ(g_pass.handledFiles[0], kExe);
  }
}

// C:\Apps\The Quazium\Data\a.dat is held open: the file, then each folder it keeps, are recorded
// for the next restart in that order (a folder recorded before its files would stay), and the
// restart removes them.
TEST(EngineFolderRemoval, ItemsInUseGoAtTheNextRestartInsideOut) {
  CPassFixture fixture;
  BuildApp(fixture.platform);
  const std::string held = std::string(kData) + "\\a.dat";
  fixture.platform.SetInUse(held, true);

  RemoveFolderTree(kApp, FileKind::kApplication);
  EXPECT_EQ(fixture.ui.lines.front(),
            Line("Unable to remove file ", held, "errno 13; removed at the next restart"));
  EXPECT_EQ(fixture.ui.lines.back(),
            Line("Unable to remove folder ", kApp, "errno 41; removed at the next restart"));
  EXPECT_EQ(g_pass.failedCount, 3);
  EXPECT_EQ(g_pass.scheduledCount, 3);
  using Operations = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(fixture.platform.RestartOperations(),
            (Operations{{held, ""}, {kData, ""}, {kApp, ""}}));

  fixture.platform.Restart();
  EXPECT_FALSE(fixture.platform.PathExists(kApp));
  EXPECT_TRUE(fixture.platform.PathExists("C:\\Apps\\Other\\keep.txt"));
}

TEST(EngineFileRemoval, ItemsThatAreNotHandled) {
  // Application items under "registry entries, installer files and shortcuts only", and paths
  // that do not exist, are left out of the lists: a later request may still handle them.
  CPassFixture fixture;
  BuildApp(fixture.platform);
  fixture.ui.options.whatToRemove = WhatToRemove::kRegistryOnly;

  RemoveFile(kExe, FileKind::kApplication);
  RemoveFolderTree(kApp, FileKind::kApplication);
  RemoveFile("C:\\Apps\\missing.txt", FileKind::kInstallerOrShortcut);
  RemoveFolderTree("C:\\Apps\\Missing", FileKind::kInstallerOrShortcut);
  EXPECT_TRUE(fixture.ui.lines.empty());
  EXPECT_EQ(g_pass.handledFiles.GetSize(), 0u);
  EXPECT_EQ(g_pass.handledFolders.GetSize(), 0u);
  EXPECT_TRUE(fixture.platform.PathExists(kExe));

  RemoveFile(kExe, FileKind::kInstallerOrShortcut);
  RemoveFolderTree(kData, FileKind::kInstallerOrShortcut);
  const std::vector<std::string> expected = {Line("Removed file ", kExe),
                                             Line("Removed folder ", kData)};
  EXPECT_EQ(fixture.ui.lines, expected);
}

TEST(EngineFileRemoval, SecondRequestInAnyLetterCaseIsSkippedEvenAfterAFailure) {
  CPassFixture fixture;
  BuildApp(fixture.platform);
  fixture.platform.SetInUse(kExe, true);
  fixture.platform.InjectFault("CrtRmdir", kData, 13);

  RemoveFile(kExe, FileKind::kInstallerOrShortcut);
  RemoveFolderTree(kData, FileKind::kInstallerOrShortcut);
  fixture.platform.SetInUse(kExe, false);
  fixture.platform.ClearFaults();
  RemoveFile("c:\\apps\\the quazium\\QUAZAPP.EXE", FileKind::kInstallerOrShortcut);
  RemoveFolderTree("C:\\APPS\\The Quazium\\data", FileKind::kInstallerOrShortcut);
  // A trailing backslash makes another entry.
  RemoveFolderTree("C:\\Apps\\The Quazium\\Data\\", FileKind::kInstallerOrShortcut);

  const std::vector<std::string> expected = {
      Line("Unable to remove file ", kExe, "errno 13; removed at the next restart"),
      Line("Unable to remove folder ", kData, "errno 13"),
      Line("Removed folder ", std::string(kData) + "\\"),
  };
  EXPECT_EQ(fixture.ui.lines, expected);
  EXPECT_EQ(g_pass.failedCount, 2);
}

}  // namespace
