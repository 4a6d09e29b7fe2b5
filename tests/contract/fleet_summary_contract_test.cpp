// The fleet summary's files on both platforms: in memory natively, the real file system under
// Wine. The walk of the report folder does not enter a folder link, and the page and the table
// are written whole in place of earlier ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/fleet_summary.h"
#include "app/fleet_summary_run.h"
#include "app/run_report.h"
#include "platform/handles.h"
#include "tests/contract/contract_world.h"
#include "tests/support/saved_globals.h"

namespace {

// Renders a run report whose tool version, start and end times and choices are fixed, so reports
// differ only in computer name and exit code.
std::string ReportOf(const std::string& computer, int exitCode) {
  CRunReport report;
  report.toolVersion = "V5.0 revision 1 x64 Edition";
  report.startTime = 1797422400;
  report.endTime = 1797422460;
  report.computerName = computer;
  report.choices.mode = CCommandLine::Mode::kPass;
  report.choices.options.removalType = RemovalType::kComplete;
  report.choices.options.whatToRemove = WhatToRemove::kFilesToo;
  report.choices.options.passMode = PassMode::kSearch;
  report.exitCode = exitCode;
  return RenderRunReport(report);
}

// Each case gets a fresh world. saved_ is declared before world_, so it is destroyed after the
// world is gone.
class FleetSummaryContract : public ::testing::Test {
 protected:
  void SetUp() override {
    // The world must exist before g_platform can point at its platform. ReadFleetFolder and
    // WriteFleetFile then run against that platform.
    world_ = MakeContractWorld();
    g_platform = world_->platform;
  }
  void TearDown() override { world_.reset(); }

  std::string Path(const char* name) const { return world_->scratchFolder + "\\" + name; }

  // Opens in binary so no newline is translated, and reads at most 1 << 20 bytes. "<missing>"
  // tells a file that could not be opened from an empty one.
  std::string ReadAll(const std::string& path) {
    CFileStream stream;
    if (g_platform->CrtFopen(path, "rb", stream.Put()) != 0) return "<missing>";
    std::string bytes(1 << 20, '\0');
    bytes.resize(g_platform->CrtFread(&bytes[0], bytes.size(), stream.Get()));
    return bytes;
  }

  // Lists the folder's entry names in search order, without "." and "..". The list is empty when
  // the search finds nothing or fails.
  std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    FindEntry entry;
    CCrtFind find;
    if (g_platform->CrtFindFirst(folder + "\\*", &entry, find.Put()) != 0) return names;
    do {
      if (entry.name != "." && entry.name != "..") names.push_back(entry.name);
    } while (g_platform->CrtFindNext(find.Get(), &entry) == 0);
    return names;
  }

  CSavedGlobals saved_;
  std::unique_ptr<CContractWorld> world_;
};

// Folders:
//   <scratch>\Reports\PC-1.json
//   <scratch>\Reports\Site B\PC-2.json
//   <scratch>\Reports\Linked -> <scratch>\Elsewhere (a folder link)
//   <scratch>\Elsewhere\PC-9.json
TEST_F(FleetSummaryContract, ReadsTheFolderAndBelowItButNotThroughAFolderLink) {
  world_->MakeFolder(Path("Reports"));
  world_->MakeFolder(Path("Reports\\Site B"));
  world_->MakeFolder(Path("Elsewhere"));
  world_->MakeFile(Path("Reports\\PC-1.json"), ReportOf("PC-1", 1));
  world_->MakeFile(Path("Reports\\Site B\\PC-2.json"), ReportOf("PC-2", 0));
  world_->MakeFile(Path("Elsewhere\\PC-9.json"), ReportOf("PC-9", 1));
  // The link is made last, after its target holds PC-9.json. The case stops if this world cannot
  // make links.
  ASSERT_TRUE(world_->MakeLink(Path("Reports\\Linked"), Path("Elsewhere")));

  CFleet fleet;
  ASSERT_EQ(ReadFleetFolder(Path("Reports"), &fleet), 0);
  std::vector<std::string> computers;
  // Each entry pairs the computer name read from a report with that report's path relative to
  // Reports. "Site B\PC-2.json" shows that a subfolder is entered. PC-9 is absent, so the link was
  // not followed.
  for (const auto& entry : fleet.computers) {
    computers.push_back(entry.second.last.computerName + " " + entry.second.last.reportName);
  }
  EXPECT_EQ(computers, (std::vector<std::string>{"PC-1 PC-1.json", "PC-2 Site B\\PC-2.json"}));
  EXPECT_TRUE(fleet.unreadable.empty());
}

// Folder: <scratch>\fleet.html "earlier"
TEST_F(FleetSummaryContract, WritesAFileWholeInPlaceOfAnEarlierOne) {
  world_->MakeFile(Path("fleet.html"), "earlier");
  const std::string page = "<!DOCTYPE html>\n<p>caf\xC3\xA9</p>\n";
  ASSERT_EQ(WriteFleetFile(Path("fleet.html"), page), 0);
  // A "\n" read back unchanged shows that the page was written in binary.
  EXPECT_EQ(ReadAll(Path("fleet.html")), page);  // binary: "\n" stays "\n"
  ASSERT_EQ(WriteFleetFile(Path("fleet.csv"), "\xEF\xBB\xBF\"a\"\r\n"), 0);
  EXPECT_EQ(ReadAll(Path("fleet.csv")), "\xEF\xBB\xBF\"a\"\r\n");
  // Sorting drops any dependence on search order. Exactly two names show that neither write left a
  // side file behind.
  std::vector<std::string> names = Names(world_->scratchFolder);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"fleet.csv", "fleet.html"}));
}

// Folder: <scratch>\fleet.html "earlier", held open by another program.
TEST_F(FleetSummaryContract, AFileHeldOpenStaysAndTheWriteFails) {
  world_->MakeFile(Path("fleet.html"), "earlier");
  world_->HoldOpen(Path("fleet.html"));
  // The other handle does not share deletion, so the write reports kEacces. The next two checks
  // show that neither the earlier bytes nor the folder changed.
  EXPECT_EQ(WriteFleetFile(Path("fleet.html"), "new"), kEacces);
  EXPECT_EQ(ReadAll(Path("fleet.html")), "earlier");
  EXPECT_EQ(Names(world_->scratchFolder), std::vector<std::string>{"fleet.html"});
}

}  // namespace
