// Links planted where the tool writes its own files, as host symbolic links under Wine (which
// shows a folder link as a reparse point and follows a file link): the log and its rotation, the
// report and its temporary file, "QZRemove Backup". The linked-to files stay exactly as they were.
#include <gtest/gtest.h>

#include <string>

#include "app/results_log.h"
#include "app/run_report.h"
#include "engine/folders/own_folders.h"
#include "platform/win_platform.h"
#include "tests/support/saved_globals.h"
#include "tests/win/scratch_files.h"
#include "tests/win/wine_host.h"

namespace {

std::string ReadFileBytes(const std::string& path) {
  std::string bytes;
  FILE* file = fopen(path.c_str(), "rb");
  if (file == nullptr) return "<missing>";
  char block[4096];
  for (std::size_t count; (count = fread(block, 1, sizeof block, file)) > 0;)
    bytes.append(block, count);
  fclose(file);
  return bytes;
}

class PlantedLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    g_platform = &platform_;
    root_ = TempFolder() + "\\qzlinks-" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(GetTickCount());
    DeleteScratchTree(root_);
    MakeFolders(root_ + "\\Logs");
    for (const char* name : {"a.dll", "b.dll", "c.dll", "d.dll"})
      MakeFileWithFolders(Elsewhere(name), std::string("system file ") + name);
  }
  void TearDown() override {
    for (const std::string& link : links_) {
      if (IsLinkFolder(link)) {
        RemoveFolderLink(link);
      } else {
        RemoveHostFileLink(link);
      }
    }
    DeleteScratchTree(root_);
  }
  std::string Elsewhere(const std::string& name) const { return root_ + "\\Elsewhere\\" + name; }
  std::string Logs(const std::string& name) const { return root_ + "\\Logs\\" + name; }
  void Link(const std::string& link, const std::string& target, bool folder) {
    ASSERT_TRUE(folder ? MakeFolderLink(link, target) : MakeHostFileLink(link, target)) << link;
    links_.push_back(link);
  }
  void ExpectElsewhereUntouched() {
    for (const char* name : {"a.dll", "b.dll", "c.dll", "d.dll"})
      EXPECT_EQ(ReadFileBytes(Elsewhere(name)), std::string("system file ") + name) << name;
  }

  CSavedGlobals saved_;
  CWin32Platform platform_;
  std::string root_;
  std::vector<std::string> links_;
};

TEST_F(PlantedLinks, TheLogAndItsRotation) {
  if (!RunningUnderWine()) GTEST_SKIP() << "host links only under Wine";
  MakeFileWithFolders(Logs("QZRemove.txt"), "previous run\r\n");
  Link(Logs("QZRemove.bak"), Elsewhere("a.dll"), false);

  StartLogRun();
  OpenPassLog(root_ + "\\Logs");
  EXPECT_TRUE(IsPassLogOpen());
  ClosePassLog();
  ExpectElsewhereUntouched();
  EXPECT_EQ(ReadFileBytes(Logs("QZRemove.bak")), "previous run\r\n");  // the link was replaced

  // A log that is a link is not written, nor rotated away.
  DeleteFileA(Logs("QZRemove.txt").c_str());
  Link(Logs("QZRemove.txt"), Elsewhere("b.dll"), false);
  StartLogRun();
  OpenPassLog(root_ + "\\Logs");
  EXPECT_FALSE(IsPassLogOpen());
  ClosePassLog();
  ExpectElsewhereUntouched();
}

TEST_F(PlantedLinks, TheReportAndItsTemporaryFile) {
  if (!RunningUnderWine()) GTEST_SKIP() << "host links only under Wine";
  Link(Logs("run.json"), Elsewhere("c.dll"), false);
  Link(Logs("run.json.tmp"), Elsewhere("d.dll"), false);
  CRunReport report;
  report.toolVersion = "V5.0";

  ASSERT_EQ(WriteRunReport(report, Logs("run.json")), 0);
  ExpectElsewhereUntouched();
  EXPECT_EQ(ReadFileBytes(Logs("run.json")), RenderRunReport(report));
}

TEST_F(PlantedLinks, BackupFolderAndFoldersOnTheWay) {
  if (!RunningUnderWine()) GTEST_SKIP() << "host links only under Wine";
  Link(Logs("QZRemove Backup"), root_ + "\\Elsewhere", true);
  EXPECT_EQ(PrepareOwnFolder(Logs("QZRemove Backup")),
            "The folder " + Logs("QZRemove Backup") + " cannot be trusted (it is a link)");
  // A log folder reached through a link: nothing is written where it leads.
  Link(root_ + "\\Linked", root_ + "\\Elsewhere", true);
  StartLogRun();
  OpenPassLog(root_ + "\\Linked");
  EXPECT_FALSE(IsPassLogOpen());
  EXPECT_FALSE(PathExists(Elsewhere("QZRemove.txt")));
  CRunReport report;
  EXPECT_NE(WriteRunReport(report, root_ + "\\Linked\\run.json"), 0);
  EXPECT_FALSE(PathExists(Elsewhere("run.json")));
  ExpectElsewhereUntouched();
}

}  // namespace
