// The folders the tool writes into: which existing ones it trusts, and how it makes the others.
#include "engine/own_folders.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/memory_platform.h"
#include "tests/support/saved_globals.h"

namespace {

TEST(EngineOwnFolders, WhichExistingFoldersAreTrusted) {
  const std::string owner = "its owner is not SYSTEM, Administrators or TrustedInstaller";
  struct Case {
    const char* name;
    bool elevated;
    bool link;
    bool ownerIsAdministrative;
    bool othersMayWrite;
    std::string reason;  // empty: trusted
  } cases[] = {
      {"elevated, an administrator's folder", true, false, true, false, ""},
      {"elevated, a user's folder", true, false, false, false, owner},
      {"elevated, others may write", true, false, true, true, "another account may write to it"},
      {"elevated, a link", true, true, true, false, "it is a link"},
      {"a plain user's run, the user's own folder", false, false, false, true, ""},
      {"a plain user's run, a link", false, true, false, false, "it is a link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CSavedGlobals saved;
    CMemoryPlatform platform;
    g_platform = &platform;
    platform.SetElevated(c.elevated);
    platform.AddFolder("C:\\Target");
    if (c.link) {
      platform.AddFolderLink("C:\\Logs", "C:\\Target");
    } else {
      platform.AddFolder("C:\\Logs");
    }
    platform.SetPathTrust("C:\\Logs", c.ownerIsAdministrative, c.othersMayWrite);

    EXPECT_EQ(UntrustedReason("C:\\Logs"), c.reason);
    EXPECT_EQ(PrepareOwnFolder("C:\\Logs\\"),
              c.reason.empty() ? "" : "The folder C:\\Logs cannot be trusted (" + c.reason + ")");
  }
}

TEST(EngineOwnFolders, MakesEveryMissingFolderWithItsOwnDescriptor) {
  CSavedGlobals saved;
  CMemoryPlatform platform;
  g_platform = &platform;
  platform.SetElevated(true);
  platform.AddFolder("C:\\ProgramData");
  platform.AddFile("C:\\ProgramData\\notes.txt", "x");

  EXPECT_EQ(PrepareOwnFolder("C:\\ProgramData\\QZRemove\\Logs"), "");
  EXPECT_FALSE(platform.HasOwnDescriptor("C:\\ProgramData"));
  EXPECT_TRUE(platform.OwnDescriptorIsAdministrative("C:\\ProgramData\\QZRemove"));
  EXPECT_TRUE(platform.OwnDescriptorIsAdministrative("C:\\ProgramData\\QZRemove\\Logs"));
  // Made once, found the next time.
  EXPECT_EQ(PrepareOwnFolder("C:\\ProgramData\\QZRemove\\Logs"), "");
  // A file in the way, and a missing drive.
  EXPECT_EQ(PrepareOwnFolder("C:\\ProgramData\\notes.txt\\Logs", "log folder"),
            "Unable to create the log folder C:\\ProgramData\\notes.txt\\Logs (errno 17)");
  EXPECT_EQ(PrepareOwnFolder("Q:\\Logs"), "Unable to create the folder Q:\\Logs (errno 2)");
  // A link at the folder's name, even one whose target is gone, is refused, never made through.
  platform.AddFolderLink("C:\\ProgramData\\Dangling", "C:\\Gone");
  EXPECT_EQ(PrepareOwnFolder("C:\\ProgramData\\Dangling"),
            "The folder C:\\ProgramData\\Dangling cannot be trusted (it is a link)");
  EXPECT_FALSE(platform.PathExists("C:\\Gone"));
}

}  // namespace
