// The folder paths the tool makes: folders made with their parents, the folder of a file, and
// separators found character by character in a double-byte code page.
#include "engine/folders/folder_paths.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ansi_text_native.h"
#include "tests/support/memory_platform.h"
#include "tests/support/saved_globals.h"

namespace {

// Files:
//   C:\Data\            a folder
//   C:\Data\file.txt    a file
TEST(FolderPaths, MakeFolderWithParents) {
  CSavedGlobals saved;
  CMemoryPlatform platform;
  g_platform = &platform;
  platform.AddFile("C:\\Data\\file.txt", "x");
  struct Case {
    const char* folder;
    int status;
  } cases[] = {
      {"C:\\Data", 0},
      {"C:\\Data\\", 0},
      {"C:\\New\\Deep\\Deeper", 0},
      {"C:/Forward/Slashes/", 0},
      {"C:\\Data\\file.txt", kEexist},
      {"C:\\Data\\file.txt\\Below", kEexist},  // the file above is in the way
      {"Q:\\No drive", kEnoent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(MakeFolderWithParents(c.folder), c.status);
  }
  EXPECT_TRUE(platform.IsFolder("C:\\New\\Deep\\Deeper"));
  EXPECT_TRUE(platform.IsFolder("C:\\Forward\\Slashes"));
  EXPECT_FALSE(platform.PathExists("C:\\Data\\file.txt\\Below"));
}

TEST(FolderPaths, FolderOfFile) {
  struct Case {
    const char* path;
    const char* folder;
  } cases[] = {
      {"C:\\Logs\\run.json", "C:\\Logs"},
      {"C:\\run.json", "C:\\"},
      {"\\\\server\\share\\r.json", "\\\\server\\share"},
      {"Logs/run.json", "Logs"},
      {"run.json", ""},
      {"C:run.json", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FolderOfFile(c.path), c.folder);
  }
}

// In code page 932 "\x95\x5C" is one character whose trail byte is the backslash: no path is cut
// inside it, and a folder named with it is made whole (not a stray folder of its lead byte).
TEST(FolderPaths, DoubleByteNamesAreNotCutAtATrailBackslash) {
  CSavedGlobals saved;
  CMemoryPlatform platform;
  g_platform = &platform;
  platform.AddFolder("C:\\Data");  // the drive
  SetNativeAnsiCodePage(932);
  const std::string table = "\x95\x5C";
  EXPECT_EQ(ParentFolderOf("C:\\" + table + "\\a.txt"), "C:\\" + table);
  EXPECT_EQ(ParentFolderOf("C:\\A" + table), "C:");
  EXPECT_EQ(FolderOfFile("C:\\A" + table), "C:\\");
  EXPECT_EQ(WithoutTrailingSeparators("C:\\A" + table + "\\"), "C:\\A" + table);
  EXPECT_EQ(MakeFolderWithParents("C:\\A" + table + "\\B"), 0);
  EXPECT_TRUE(platform.IsFolder("C:\\A" + table + "\\B"));
  EXPECT_FALSE(platform.PathExists("C:\\A\x95"));
  SetNativeAnsiCodePage(1252);
}

}  // namespace
