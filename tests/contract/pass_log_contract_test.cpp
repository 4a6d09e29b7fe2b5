// The pass log and the registry folder reads on both platforms: in memory natively, and the real
// C runtime and registry under Wine. The log is text mode, so every "\n" reaches the disk as
// "\r\n"; the first pass of a run keeps the previous run's log as the backup.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/results_log.h"
#include "engine/registry/read_registry_path.h"
#include "platform/handles.h"
#include "tests/contract/contract_world.h"
#include "tests/support/saved_globals.h"
#include "tests/support/scripted_window.h"

namespace {

class PassLogContract : public ::testing::Test {
 protected:
  void SetUp() override {
    world_ = MakeContractWorld();
    g_platform = world_->platform;
    StartLogRun();
  }
  void TearDown() override {
    ClosePassLog();
    world_.reset();
  }

  std::string ReadAll(const std::string& path) {
    CFileStream stream;
    if (g_platform->CrtFopen(path, "rb", stream.Put()) != 0) return "<missing>";
    std::string bytes(4096, '\0');
    bytes.resize(g_platform->CrtFread(&bytes[0], bytes.size(), stream.Get()));
    return bytes;
  }

  CSavedGlobals saved_;
  std::unique_ptr<CContractWorld> world_;
  CScriptedWindow window;  // its clock stamps the lines
};

// Folder: <scratch>\QZRemove.txt "previous run\r\n", <scratch>\QZRemove.bak "older run\r\n".
TEST_F(PassLogContract, RotatesOnceAndAppendsInTextMode) {
  const std::string folder = world_->scratchFolder;
  world_->MakeFile(folder + "\\QZRemove.txt", "previous run\r\n");
  world_->MakeFile(folder + "\\QZRemove.bak", "older run\r\n");
  const std::string stamp = LogTimeText(window.now.seconds);
  ASSERT_FALSE(stamp.empty());
  const std::string separator = "\r\n" + std::string(56, '-') + "\r\n\r\n";

  OpenPassLog(folder);
  ASSERT_TRUE(IsPassLogOpen());
  WriteLogLine(window, "Removal complete\n3 items could not be removed");
  ClosePassLog();
  OpenPassLog(folder);
  WriteLogLine(window, "");
  ClosePassLog();

  EXPECT_EQ(ReadAll(folder + "\\QZRemove.bak"), "previous run\r\n");
  EXPECT_EQ(ReadAll(folder + "\\QZRemove.txt"),
            separator + stamp + ". Removal complete\r\n3 items could not be removed\r\n" +
                separator + stamp + ". \r\n");
}

TEST_F(PassLogContract, MissingFolderLeavesThePassWithoutLog) {
  OpenPassLog(world_->scratchFolder + "\\Missing");
  EXPECT_FALSE(IsPassLogOpen());
  WriteLogLine(window, "dropped");
  EXPECT_EQ(ReadAll(world_->scratchFolder + "\\Missing\\QZRemove.txt"), "<missing>");
}

// A string value stored without its terminator (any program may write one) keeps every
// character: an install location "...\Q" must not turn into its parent folder.
TEST_F(PassLogContract, ReadRegistryPathKeepsTextWithoutTerminator) {
  const std::string key = world_->scratchKey + "\\Product";
  CRegKey open;
  ASSERT_EQ(g_platform->RegCreateKeyExA(kHkeyCurrentUser, key, kKeyAllAccess, open.Put()), 0);
  const std::string text = "C:\\Apps\\Q";
  ASSERT_EQ(g_platform->RegSetValueExA(open.Get(), "InstallLocation", kRegSz,
                                       reinterpret_cast<const std::uint8_t*>(text.data()),
                                       static_cast<std::uint32_t>(text.size())),
            0);
  EXPECT_EQ(ReadRegistryPath(kHkeyCurrentUser, key, "InstallLocation"), text);
}

}  // namespace
