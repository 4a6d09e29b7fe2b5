// The run report's write on both platforms: in memory natively, the real C runtime under Wine. The
// C runtime's rename does not replace a file, the document is written in binary mode, and a report
// that a collector holds open cannot be replaced.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/run_report.h"
#include "platform/handles.h"
#include "tests/contract/contract_world.h"
#include "tests/support/saved_globals.h"

namespace {

class RunReportContract : public ::testing::Test {
 protected:
  void SetUp() override {
    world_ = MakeContractWorld();
    g_platform = world_->platform;
    report_.toolVersion = "V5.0 revision 1 x64 Edition";
    report_.choices.mode = CCommandLine::Mode::kPass;
    report_.choices.options.removalType = RemovalType::kComplete;
    report_.choices.options.whatToRemove = WhatToRemove::kRegistryOnly;
    report_.choices.options.passMode = PassMode::kRemove;
    report_.entries = {{"registry key", "HKEY_CURRENT_USER\\Software\\Q", "removed", "", 2},
                       {"file", "C:\\Q\\a.dll", "failed", "errno 13", 5}};
    report_.failureCount = 1;
    report_.exitCode = 1603;
  }
  void TearDown() override { world_.reset(); }

  std::string Path(const char* name) const { return world_->scratchFolder + "\\" + name; }

  std::string ReadAll(const std::string& path) {
    CFileStream stream;
    if (g_platform->CrtFopen(path, "rb", stream.Put()) != 0) return "<missing>";
    std::string bytes(65536, '\0');
    bytes.resize(g_platform->CrtFread(&bytes[0], bytes.size(), stream.Get()));
    return bytes;
  }

  // The names in the scratch folder, in the order the search gives them.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    FindEntry entry;
    CCrtFind find;
    if (g_platform->CrtFindFirst(world_->scratchFolder + "\\*", &entry, find.Put()) != 0) {
      return names;
    }
    do {
      if (entry.name != "." && entry.name != "..") names.push_back(entry.name);
    } while (g_platform->CrtFindNext(find.Get(), &entry) == 0);
    return names;
  }

  CSavedGlobals saved_;
  std::unique_ptr<CContractWorld> world_;
  CRunReport report_;
};

// Folder: <scratch>\run.json "previous"
TEST_F(RunReportContract, ReplacesAnEarlierReportInBinaryMode) {
  world_->MakeFile(Path("run.json"), "previous");

  ASSERT_EQ(WriteRunReport(report_, Path("run.json")), 0);
  EXPECT_EQ(ReadAll(Path("run.json")), RenderRunReport(report_));
  EXPECT_EQ(Names(), std::vector<std::string>{"run.json"});

  // Again over the report just written, with more lines.
  report_.entries.push_back({"folder", "C:\\Q", "removed", "", 6});
  ASSERT_EQ(WriteRunReport(report_, Path("run.json")), 0);
  EXPECT_EQ(ReadAll(Path("run.json")), RenderRunReport(report_));
  EXPECT_EQ(Names(), std::vector<std::string>{"run.json"});
}

// Folder: <scratch>\run.json "previous", held open by another program.
TEST_F(RunReportContract, AReportHeldOpenStaysAndTheWriteFails) {
  world_->MakeFile(Path("run.json"), "previous");
  world_->HoldOpen(Path("run.json"));

  EXPECT_EQ(WriteRunReport(report_, Path("run.json")), kEacces);
  EXPECT_EQ(ReadAll(Path("run.json")), "previous");
  EXPECT_EQ(Names(), std::vector<std::string>{"run.json"});
}

TEST_F(RunReportContract, AMissingFolderFails) {
  EXPECT_EQ(WriteRunReport(report_, Path("Missing\\run.json")), kEnoent);
  EXPECT_TRUE(Names().empty());
}

}  // namespace
