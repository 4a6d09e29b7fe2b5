// A user's registry reached for a visit: where the system has it, or loaded from the user's hive
// files under the tool's name, and a hive that is in use.
#include "engine/users/user_profiles.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/memory_platform.h"
#include "tests/support/saved_globals.h"

namespace {

const char kSid[] = "S-1-5-21-1-2-3-1001";

// A platform on which the user logs on while the tool loads his hive: the load finds the file
// held (32), and the user's registry is at HKEY_USERS\<SID> from then on.
class CLogsOnDuringLoad : public CMemoryPlatform {
 public:
  bool logsOn = false;
  long RegLoadUserHiveA(const std::string& name, const std::string& path) override {
    if (logsOn) AddKey(kHkeyUsers, std::string(kSid) + "\\Software");
    return path.find("NTUSER.DAT") != std::string::npos ? kErrorSharingViolation
                                                         : CMemoryPlatform::RegLoadUserHiveA(name, path);
  }
};

TEST(UserHives, AHiveInUseIsLookedForWhereALoggedOnUserHasIt) {
  for (const bool logsOn : {false, true}) {
    SCOPED_TRACE(logsOn);
    CSavedGlobals saved;
    CLogsOnDuringLoad platform;
    platform.logsOn = logsOn;
    platform.AddFile("C:\\users\\bob\\NTUSER.DAT");
    g_platform = &platform;
    CUserHives hives;
    EXPECT_EQ(hives.Open(CUserProfile{kSid, "C:\\users\\bob"}),
              logsOn ? kErrorSuccess : kErrorSharingViolation);
    EXPECT_EQ(hives.UserKey(), logsOn ? kSid : "");
    EXPECT_FALSE(AnyUserHiveLoaded());
  }
}

// Both hives loaded under the tool's names, the classes too, and both unloaded when the visit
// ends; lines name them as the user's own keys.
TEST(UserHives, BothHivesAreLoadedForTheVisitAndUnloadedAfterIt) {
  CSavedGlobals saved;
  CMemoryPlatform platform;
  g_platform = &platform;
  platform.SetString(kHkeyUsers, "user\\Software\\Brindlewick", "Skin", "dark");
  platform.SetString(kHkeyUsers, "classes\\.qzp", "", "Quazapp.Document");
  platform.SaveHiveFile(kHkeyUsers, "user", "C:\\users\\bob\\NTUSER.DAT");
  platform.SaveHiveFile(kHkeyUsers, "classes",
                        "C:\\users\\bob\\AppData\\Local\\Microsoft\\Windows\\UsrClass.dat");
  {
    CUserHives hives;
    ASSERT_EQ(hives.Open(CUserProfile{kSid, "C:\\users\\bob"}), kErrorSuccess);
    EXPECT_EQ(hives.UserKey(), std::string("QZRemove ") + kSid);
    EXPECT_EQ(hives.ClassesKey(), std::string("QZRemove ") + kSid + "_Classes");
    EXPECT_TRUE(platform.KeyExists(kHkeyUsers, hives.ClassesKey() + "\\.qzp"));
    EXPECT_TRUE(AnyUserHiveLoaded());
    EXPECT_EQ(UserHivePathText(hives.UserKey() + "\\Software"), std::string(kSid) + "\\Software");
  }
  EXPECT_TRUE(platform.LoadedHiveNames().empty());
  EXPECT_FALSE(AnyUserHiveLoaded());
  // Names of other forms are never the tool's.
  EXPECT_EQ(UserHivePathText("QZRemoveS-1\\x"), "QZRemoveS-1\\x");
  EXPECT_EQ(UserHivePathText(".DEFAULT\\x"), ".DEFAULT\\x");
}

}  // namespace
