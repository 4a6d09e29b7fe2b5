// The folders the tool writes into: which existing ones it trusts, and how it makes the others.
#include "engine/folders/own_folders.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/memory_platform.h"
#include "tests/support/saved_globals.h"

namespace {

// Each case gives the reason for the folders the tool writes into (the account it runs as may own
// them) and for a backup to restore from (only an administrator may have written it).
TEST(EngineOwnFolders, WhichExistingFoldersAreTrusted) {
  const std::string owner =
      "its owner is not SYSTEM, Administrators, TrustedInstaller or the account the tool runs as";
  const std::string strictOwner = "its owner is not SYSTEM, Administrators or TrustedInstaller";
  const std::string others = "another account may write to it";
  enum class Owner { kAdministrators, kRunningAccount, kAnotherUser };
  struct Case {
    const char* name;
    bool elevated;
    bool link;
    Owner owner;
    bool othersMayWrite;
    std::string reason;        // empty: trusted
    std::string strictReason;  // the same for a backup to restore from
  } cases[] = {
      {"elevated, an administrator's folder", true, false, Owner::kAdministrators, false, "", ""},
      {"elevated, the account's own documents folder", true, false, Owner::kRunningAccount, false,
       "", strictOwner},
      {"elevated, another user's folder", true, false, Owner::kAnotherUser, false, owner,
       strictOwner},
      {"elevated, others may write", true, false, Owner::kAdministrators, true, others, others},
      {"elevated, a link", true, true, Owner::kAdministrators, false, "it is a link",
       "it is a link"},
      {"a plain user's run, the user's own folder", false, false, Owner::kAnotherUser, true, "",
       ""},
      {"a plain user's run, a link", false, true, Owner::kAnotherUser, false, "it is a link",
       "it is a link"},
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
    if (c.owner == Owner::kRunningAccount) {
      platform.SetPathOwnedByRunningAccount("C:\\Logs");
    } else {
      platform.SetPathTrust("C:\\Logs", c.owner == Owner::kAdministrators, c.othersMayWrite);
    }

    EXPECT_EQ(UntrustedReason("C:\\Logs"), c.reason);
    EXPECT_EQ(UntrustedReason("C:\\Logs", TrustedOwners::kAdministrative), c.strictReason);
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
