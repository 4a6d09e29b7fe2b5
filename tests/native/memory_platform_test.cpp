// The in-memory platform's own behaviour: its fixtures, fault injection, bookkeeping and the
// answers the real registry and C runtime give that the contract table cannot set up on Wine
// (restricted keys, files in use, folder links, handles to deleted keys).
#include "tests/support/memory_platform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Reads one string value through the IPlatform calls, as the tool's callers do.
std::string QueryString(IPlatform& p, RegKey key, const std::string& name, long* status) {
  std::uint32_t type = 0, size = 0;
  *status = p.RegQueryValueExA(key, name, &type, nullptr, &size);
  if (*status != kErrorSuccess) return {};
  std::vector<std::uint8_t> data(size);
  *status = p.RegQueryValueExA(key, name, &type, data.data(), &size);
  if (*status != kErrorSuccess || size == 0) return {};
  return std::string(reinterpret_cast<const char*>(data.data()), size - 1);
}

Strings EnumSubkeys(IPlatform& p, RegKey key) {
  Strings names;
  char name[256];
  for (std::uint32_t i = 0;; ++i) {
    std::uint32_t length = sizeof name;
    if (p.RegEnumKeyExA(key, i, name, &length) != kErrorSuccess) break;
    names.emplace_back(name, length);
  }
  return names;
}

Strings EnumValues(IPlatform& p, RegKey key) {
  Strings names;
  char name[256];
  for (std::uint32_t i = 0;; ++i) {
    std::uint32_t length = sizeof name;
    if (p.RegEnumValueA(key, i, name, &length, nullptr, nullptr, nullptr) != kErrorSuccess) break;
    names.emplace_back(name, length);
  }
  return names;
}

Strings ListFolder(IPlatform& p, const std::string& searchPath) {
  Strings names;
  FindEntry entry;
  FindHandle handle = -1;
  if (p.CrtFindFirst(searchPath, &entry, &handle) != 0) return names;
  do names.push_back(entry.name);
  while (p.CrtFindNext(handle, &entry) == 0);
  p.CrtFindClose(handle);
  return names;
}

// ---- Other users' hives: what Windows does and the contract table cannot show under Wine ----

// HKEY_USERS\Scratch\Software\Brindlewick  "Edition" = "Pro", saved to C:\users\bob\NTUSER.DAT.
class MemoryUserHives : public ::testing::Test {
 protected:
  void SetUp() override {
    p.SetString(kHkeyUsers, "Scratch\\Software\\Brindlewick", "Edition", "Pro");
    p.SaveHiveFile(kHkeyUsers, "Scratch", kFile);
  }
  const std::string kFile = "C:\\users\\bob\\NTUSER.DAT";
  CMemoryPlatform p;
};

TEST_F(MemoryUserHives, LoadingNeedsThePrivilegesEnabledAndHeld) {
  EXPECT_EQ(p.RegLoadUserHiveA("bob", kFile), kErrorPrivilegeNotHeld);  // held, not yet enabled
  EXPECT_EQ(p.RegUnLoadUserHiveA("Scratch"), kErrorPrivilegeNotHeld);
  p.SetHivePrivilegesHeld(false);
  EXPECT_EQ(p.EnableHivePrivileges(), kErrorPrivilegeNotHeld);
  EXPECT_EQ(p.RegLoadUserHiveA("bob", kFile), kErrorPrivilegeNotHeld);
  p.SetHivePrivilegesHeld(true);
  EXPECT_EQ(p.EnableHivePrivileges(), kErrorSuccess);
  EXPECT_EQ(p.RegLoadUserHiveA("bob", kFile), kErrorSuccess);
  EXPECT_EQ(p.LoadedHiveNames(), Strings{"bob"});
}

TEST_F(MemoryUserHives, UnloadWritesChangesBackAndWaitsForEveryHandle) {
  ASSERT_EQ(p.EnableHivePrivileges(), kErrorSuccess);
  ASSERT_EQ(p.RegLoadUserHiveA("bob", kFile), kErrorSuccess);
  EXPECT_EQ(p.RegLoadUserHiveA("other", kFile), kErrorSharingViolation);  // the loaded file
  RegKey key = 0;
  ASSERT_EQ(p.RegOpenKeyExA(kHkeyUsers, "bob\\Software", 0, kKeyAllAccess, &key), 0);
  EXPECT_EQ(p.RegDeleteKeyA(key, "Brindlewick"), kErrorSuccess);
  EXPECT_EQ(p.RegUnLoadUserHiveA("bob"), kErrorAccessDenied);  // a subkey's handle, as Windows
  p.RegCloseKey(key);
  ASSERT_EQ(p.RegUnLoadUserHiveA("bob"), kErrorSuccess);
  EXPECT_FALSE(p.KeyExists(kHkeyUsers, "bob"));
  EXPECT_TRUE(p.LoadedHiveNames().empty());
  ASSERT_EQ(p.RegLoadUserHiveA("again", kFile), kErrorSuccess);
  EXPECT_TRUE(p.KeyExists(kHkeyUsers, "again\\Software"));
  EXPECT_FALSE(p.KeyExists(kHkeyUsers, "again\\Software\\Brindlewick"));  // the removal stayed
}

TEST_F(MemoryUserHives, AFileInUseOrNoHiveIsRefused) {
  ASSERT_EQ(p.EnableHivePrivileges(), kErrorSuccess);
  p.AddFile("C:\\users\\eve\\NTUSER.DAT", "regf");
  EXPECT_EQ(p.RegLoadUserHiveA("eve", "C:\\users\\eve\\NTUSER.DAT"), 1017);
  p.SetInUse(kFile, true);
  EXPECT_EQ(p.RegLoadUserHiveA("bob", kFile), kErrorSharingViolation);
  EXPECT_TRUE(p.LoadedHiveNames().empty());
}

TEST(MemoryRunningAccount, StandsForAUserOrTheSystemAccount) {
  CMemoryPlatform p;
  EXPECT_EQ(p.RunningAccountSid(), "S-1-5-21-0-0-0-1000");
  EXPECT_FALSE(p.RunsAsLocalSystem());
  p.SetRunningAccount("S-1-5-18");
  EXPECT_TRUE(p.RunsAsLocalSystem());
}

}  // namespace

// HKLM\Software\Vendor
//   Zeta, alpha, Beta          (subkeys, created in that order)
//   values: "b", "A", ""       (created in that order)
TEST(MemoryRegistry, SubkeysInCaseBlindOrderValuesInCreationOrder) {
  CMemoryPlatform p;
  for (const char* sub : {"Zeta", "alpha", "Beta"}) p.AddKey(kHkeyLocalMachine, std::string("Software\\Vendor\\") + sub);
  p.SetString(kHkeyLocalMachine, "Software\\Vendor", "b", "1");
  p.SetDword(kHkeyLocalMachine, "Software\\Vendor", "A", 7);
  p.SetString(kHkeyLocalMachine, "Software\\Vendor", "", "default");
  p.SetString(kHkeyLocalMachine, "software\\VENDOR", "B", "2");  // replaces "b" in its place

  RegKey key = 0;
  ASSERT_EQ(p.RegOpenKeyExA(kHkeyLocalMachine, "Software\\Vendor", 0, kKeyRead, &key), 0);
  EXPECT_EQ(EnumSubkeys(p, key), (Strings{"alpha", "Beta", "Zeta"}));
  EXPECT_EQ(EnumValues(p, key), (Strings{"b", "A", ""}));
  EXPECT_EQ(p.SubkeyNames(kHkeyLocalMachine, "Software\\Vendor"), (Strings{"alpha", "Beta", "Zeta"}));
  EXPECT_EQ(p.ValueNames(kHkeyLocalMachine, "Software\\Vendor"), (Strings{"b", "A", ""}));
  long status = 0;
  EXPECT_EQ(QueryString(p, key, "B", &status), "2");
  EXPECT_EQ(QueryString(p, key, "", &status), "default");
  EXPECT_EQ(p.RegCloseKey(key), 0);
}

TEST(MemoryRegistry, ValueTypesAndSizesReadBack) {
  CMemoryPlatform p;
  p.SetString(kHkeyCurrentUser, "K", "sz", "abc");
  p.SetString(kHkeyCurrentUser, "K", "expand", "%X%", kRegExpandSz);
  p.SetString(kHkeyCurrentUser, "K", "multi", std::string("a\0bc", 4), kRegMultiSz);
  p.SetDword(kHkeyCurrentUser, "K", "dword", 0x01020304);
  p.SetBinary(kHkeyCurrentUser, "K", "bin", std::string("\x00\xFF", 2));
  struct Case {
    const char* name;
    std::uint32_t type;
    std::string bytes;
  } cases[] = {
      {"sz", kRegSz, std::string("abc\0", 4)},
      {"expand", kRegExpandSz, std::string("%X%\0", 4)},
      {"multi", kRegMultiSz, std::string("a\0bc\0\0", 6)},
      {"dword", kRegDword, std::string("\x04\x03\x02\x01", 4)},
      {"bin", kRegBinary, std::string("\x00\xFF", 2)},
  };
  RegKey key = 0;
  ASSERT_EQ(p.RegOpenKeyExA(kHkeyCurrentUser, "K", 0, kKeyRead, &key), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint32_t type = 0, size = 0;
    ASSERT_EQ(p.RegQueryValueExA(key, c.name, &type, nullptr, &size), 0);
    EXPECT_EQ(type, c.type);
    ASSERT_EQ(size, c.bytes.size());
    std::vector<std::uint8_t> data(size);
    ASSERT_EQ(p.RegQueryValueExA(key, c.name, nullptr, data.data(), &size), 0);
    EXPECT_EQ(std::string(data.begin(), data.end()), c.bytes);
  }
  p.RegCloseKey(key);
}

TEST(MemoryRegistry, QueryInfoGivesExactLengths) {
  CMemoryPlatform p;
  p.AddKey(kHkeyCurrentUser, "K\\ab");
  p.AddKey(kHkeyCurrentUser, "K\\abcde");
  p.SetString(kHkeyCurrentUser, "K", "name7ch", "x");
  p.SetString(kHkeyCurrentUser, "K", "n", "ten chars!");
  RegKey key = 0;
  ASSERT_EQ(p.RegOpenKeyExA(kHkeyCurrentUser, "K", 0, kKeyRead, &key), 0);
  std::uint32_t subKeys = 0, maxSub = 0, values = 0, maxName = 0, maxData = 0;
  ASSERT_EQ(p.RegQueryInfoKeyA(key, &subKeys, &maxSub, &values, &maxName, &maxData), 0);
  EXPECT_EQ(subKeys, 2u);
  EXPECT_EQ(maxSub, 5u);
  EXPECT_EQ(values, 2u);
  EXPECT_EQ(maxName, 7u);
  EXPECT_EQ(maxData, 11u);
  p.RegCloseKey(key);
}

TEST(MemoryRegistry, EnumValueBufferTooSmallLeavesLengthAlone) {
  CMemoryPlatform p;
  p.SetString(kHkeyCurrentUser, "K", "abcdef", "x");
  RegKey key = 0;
  ASSERT_EQ(p.RegOpenKeyExA(kHkeyCurrentUser, "K", 0, kKeyRead, &key), 0);
  char name[8];
  std::uint32_t length = 6;  // room for 5 characters and the terminator
  std::uint32_t type = 0, size = 0;
  EXPECT_EQ(p.RegEnumValueA(key, 0, name, &length, &type, nullptr, &size), kErrorMoreData);
  EXPECT_EQ(length, 6u);
  length = 7;
  ASSERT_EQ(p.RegEnumValueA(key, 0, name, &length, &type, nullptr, &size), 0);
  EXPECT_EQ(length, 6u);
  EXPECT_STREQ(name, "abcdef");
  EXPECT_EQ(type, kRegSz);
  EXPECT_EQ(size, 2u);
  p.RegCloseKey(key);
}

// HKCU\Vendor\Locked        restricted to KEY_READ
TEST(MemoryRegistry, RestrictedKeyRefusesMoreThanItsMask) {
  CMemoryPlatform p;
  p.SetString(kHkeyCurrentUser, "Vendor\\Locked", "v", "x");
  p.RestrictAccess(kHkeyCurrentUser, "Vendor\\Locked", kKeyRead);
  struct Case {
    std::uint32_t access;
    long expected;
  } cases[] = {{kKeyRead, 0}, {kKeyQueryValue | kKeyEnumerateSubKeys, 0}, {kKeyAllAccess, 5},
               {kKeySetValue, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.access);
    RegKey key = 0;
    EXPECT_EQ(p.RegOpenKeyExA(kHkeyCurrentUser, "Vendor\\Locked", 0, c.access, &key), c.expected);
    if (c.expected == 0) p.RegCloseKey(key);
  }
  // Its parent may try to delete it: refused without DELETE access.
  RegKey parent = 0;
  ASSERT_EQ(p.RegOpenKeyExA(kHkeyCurrentUser, "Vendor", 0, kKeyAllAccess, &parent), 0);
  EXPECT_EQ(p.RegDeleteKeyA(parent, "Locked"), kErrorAccessDenied);
  EXPECT_TRUE(p.KeyExists(kHkeyCurrentUser, "Vendor\\Locked"));
  p.RegCloseKey(parent);
  EXPECT_EQ(p.OpenHandleCount(), 0);
}

TEST(MemoryRegistry, RootsCannotBeDeletedAndOpenAsThemselves) {
  CMemoryPlatform p;
  RegKey key = 0;
  ASSERT_EQ(p.RegOpenKeyExA(kHkeyLocalMachine, "\\", 0, kKeyRead, &key), 0);
  EXPECT_EQ(key, kHkeyLocalMachine);
  EXPECT_EQ(p.OpenHandleCount(), 0);
  EXPECT_EQ(p.RegDeleteKeyA(kHkeyLocalMachine, "Software\\Classes"), kErrorAccessDenied);
  EXPECT_EQ(p.RegCloseKey(kHkeyLocalMachine), 0);
  EXPECT_EQ(p.RegCloseKey(0), kErrorInvalidHandle);
  EXPECT_EQ(p.RegOpenKeyExA(0x1234, "X", 0, kKeyRead, &key), kErrorInvalidHandle);
}

TEST(MemoryRegistry, ClassesRootIsTheMachineClassesKey) {
  CMemoryPlatform p;
  p.SetString(kHkeyClassesRoot, ".qz", "", "Quazium.Document");
  EXPECT_TRUE(p.ValueExists(kHkeyLocalMachine, "Software\\Classes\\.qz", ""));
  p.AddKey(kHkeyLocalMachine, "SOFTWARE\\CLASSES\\Quazium.Document\\shell");
  EXPECT_TRUE(p.KeyExists(kHkeyClassesRoot, "quazium.document\\Shell"));
  ASSERT_EQ(p.RegDeleteKeyA(kHkeyClassesRoot, "Quazium.Document\\shell"), 0);
  EXPECT_FALSE(p.KeyExists(kHkeyLocalMachine, "Software\\Classes\\Quazium.Document\\shell"));
}

TEST(MemoryEnvironment, ExpandsKnownNamesAndKeepsUnknownOnes) {
  CMemoryPlatform p;
  p.SetEnvironment("SystemRoot", "C:\\windows");
  p.SetEnvironment("ProgramFiles", "C:\\Program Files");
  struct Case {
    const char* source;
    const char* expected;
  } cases[] = {
      {"%SystemRoot%\\Installer", "C:\\windows\\Installer"},
      {"%systemroot%%PROGRAMFILES%", "C:\\windowsC:\\Program Files"},
      {"%Unknown%\\x", "%Unknown%\\x"},
      {"100% sure", "100% sure"},
      {"%Unknown%SystemRoot%", "%Unknown%SystemRoot%"},
      {"%Unknown%%SystemRoot%", "%Unknown%C:\\windows"},
      {"%%", "%%"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const std::uint32_t needed = p.ExpandEnvironmentStringsA(c.source, nullptr, 0);
    ASSERT_EQ(needed, std::strlen(c.expected) + 1);
    std::vector<char> buffer(needed, 'X');
    ASSERT_EQ(p.ExpandEnvironmentStringsA(c.source, buffer.data(), needed), needed);
    EXPECT_STREQ(buffer.data(), c.expected);
  }
  char small[4] = {};
  EXPECT_EQ(p.ExpandEnvironmentStringsA("%SystemRoot%", small, sizeof small), 11u);
}

// C:\Data\real\a.txt
// C:\Data\real\Sub        (folder)
// C:\Data\link            (folder link to C:\Data\real)
TEST(MemoryFiles, FolderLinkListsItsTargetAndRmdirRemovesOnlyTheLink) {
  CMemoryPlatform p;
  p.AddFile("C:\\Data\\real\\a.txt", "hello");
  p.AddFolder("C:\\Data\\real\\Sub");
  p.AddFolderLink("C:\\Data\\link", "C:\\Data\\real");
  std::uint32_t attributes = 0;
  ASSERT_TRUE(p.GetFileAttributesA("C:\\Data\\LINK", &attributes));
  EXPECT_EQ(attributes & (kAttrSubdir | kAttrReparsePoint), kAttrSubdir | kAttrReparsePoint);
  ASSERT_TRUE(p.GetFileAttributesA("C:\\Data\\real", &attributes));
  EXPECT_EQ(attributes & kAttrReparsePoint, 0u);
  EXPECT_EQ(ListFolder(p, "C:\\Data\\link\\*"), (Strings{".", "..", "a.txt", "Sub"}));
  EXPECT_EQ(ListFolder(p, "C:\\Data\\*"), (Strings{".", "..", "link", "real"}));
  FindEntry entry;
  FindHandle handle = -1;
  ASSERT_EQ(p.CrtFindFirst("C:\\Data\\li*", &entry, &handle), 0);
  EXPECT_EQ(entry.attrib & kAttrReparsePoint, kAttrReparsePoint);
  p.CrtFindClose(handle);
  StatInfo info;
  ASSERT_EQ(p.CrtStat("C:\\Data\\link\\a.txt", &info), 0);
  EXPECT_EQ(info.size, 5u);
  EXPECT_EQ(p.CrtRemove("C:\\Data\\link"), kEacces);
  EXPECT_EQ(p.CrtRmdir("C:\\Data\\link"), 0);
  EXPECT_EQ(p.ListTree("C:\\Data"),
            (Strings{"C:\\Data\\", "C:\\Data\\real\\", "C:\\Data\\real\\Sub\\",
                     "C:\\Data\\real\\a.txt"}));
}

TEST(MemoryFiles, FileInUseRefusesRemoveRenameAndWriteButNotRead) {
  CMemoryPlatform p;
  p.AddFile("C:\\App\\qz.exe", "MZ");
  p.SetInUse("C:\\App\\qz.exe", true);
  EXPECT_EQ(p.CrtRemove("C:\\App\\qz.exe"), kEacces);
  EXPECT_EQ(p.CrtRename("C:\\App\\qz.exe", "C:\\App\\old.exe"), kEacces);
  FileStream stream = 0;
  EXPECT_EQ(p.CrtFopen("C:\\App\\qz.exe", "wb", &stream), kEacces);
  EXPECT_EQ(p.CrtFopen("C:\\App\\qz.exe", "a", &stream), kEacces);
  ASSERT_EQ(p.CrtFopen("C:\\App\\qz.exe", "rb", &stream), 0);
  p.CrtFclose(stream);
  p.SetInUse("C:\\App\\qz.exe", false);
  EXPECT_EQ(p.CrtRemove("C:\\App\\qz.exe"), 0);
  EXPECT_FALSE(p.PathExists("C:\\App\\qz.exe"));
}

TEST(MemoryFiles, DeletionDeniedRefusesRemoveAndRenameButNotReadOrTheRestart) {
  CMemoryPlatform p;
  p.AddFile("C:\\App\\qz.exe", "MZ");
  p.SetDeleteDenied("C:\\App\\qz.exe", true);
  EXPECT_EQ(p.CrtRemove("C:\\App\\qz.exe"), kEacces);
  EXPECT_EQ(p.CrtRename("C:\\App\\qz.exe", "C:\\App\\old.exe"), kEacces);
  EXPECT_EQ(p.ProbeDeleteAccessA("C:\\App\\qz.exe"), kErrorAccessDenied);
  EXPECT_EQ(p.CopyFileA("C:\\App\\qz.exe", "C:\\App\\copy.exe", true), kErrorSuccess);
  EXPECT_EQ(p.MoveFileExA("C:\\App\\qz.exe", "", kMoveFileDelayUntilReboot), kErrorSuccess);
  p.Restart();
  EXPECT_FALSE(p.PathExists("C:\\App\\qz.exe"));
}

// A drive's root is no folder the real platform lets a test list or remove; the statuses and
// listings of ordinary folders are in the platform contract, which runs against both platforms.
TEST(MemoryFiles, DriveRootListsNoDotEntriesAndCannotBeRemoved) {
  CMemoryPlatform p;
  p.AddFolder("C:\\Windows");
  EXPECT_EQ(ListFolder(p, "C:\\*"), Strings{"Windows"});
  EXPECT_EQ(p.CrtRmdir("C:\\"), kEnotempty);
  EXPECT_EQ(p.CrtRemove("C:\\"), kEacces);
}

TEST(MemoryFiles, SearchHandlesOfTheTwoKindsDoNotMix) {
  CMemoryPlatform p;
  p.AddFile("C:\\S\\a");
  FindEntry entry;
  FindHandle crt = -1, win32 = -1;
  ASSERT_EQ(p.CrtFindFirst("C:\\S\\*", &entry, &crt), 0);
  ASSERT_TRUE(p.FindFirstFileA("C:\\S\\*", &entry, &win32));
  EXPECT_FALSE(p.FindClose(crt));
  EXPECT_NE(p.CrtFindClose(win32), 0);
  EXPECT_EQ(p.OpenHandleCount(), 2);
  EXPECT_EQ(p.CrtFindClose(crt), 0);
  EXPECT_TRUE(p.FindClose(win32));
  EXPECT_NE(p.CrtFindNext(crt, &entry), 0);
  EXPECT_EQ(p.OpenHandleCount(), 0);
}

TEST(MemoryFiles, StreamsWriteTextWithCrLfAndReadBinaryAsStored) {
  CMemoryPlatform p;
  p.AddFolder("C:\\Docs");
  FileStream log = 0;
  ASSERT_EQ(p.CrtFopen("C:\\Docs\\QZRemove.txt", "at", &log), 0);
  EXPECT_EQ(p.CrtFputs("one\n", log), 0);
  EXPECT_EQ(p.CrtFclose(log), 0);
  ASSERT_EQ(p.CrtFopen("C:\\Docs\\QZRemove.txt", "a", &log), 0);
  EXPECT_EQ(p.CrtFputs("two\n", log), 0);
  EXPECT_EQ(p.CrtFclose(log), 0);
  EXPECT_EQ(p.FileContents("C:\\Docs\\QZRemove.txt"), "one\r\ntwo\r\n");

  FileStream in = 0;
  ASSERT_EQ(p.CrtFopen("C:\\Docs\\QZRemove.txt", "rb", &in), 0);
  EXPECT_NE(p.CrtFputs("x", in), 0);  // not open for writing
  ASSERT_EQ(p.CrtFseek(in, 0, kSeekEnd), 0);
  EXPECT_EQ(p.CrtFtell(in), 10);
  ASSERT_EQ(p.CrtFseek(in, 0, kSeekSet), 0);
  char buffer[16] = {};
  EXPECT_EQ(p.CrtFread(buffer, sizeof buffer, in), 10u);
  EXPECT_EQ(std::string(buffer, 10), "one\r\ntwo\r\n");
  EXPECT_EQ(p.CrtFseek(in, -1, kSeekSet), kEinval);
  p.CrtFclose(in);

  ASSERT_EQ(p.CrtFopen("C:\\Docs\\QZRemove.txt", "r", &in), 0);
  EXPECT_EQ(p.CrtFread(buffer, sizeof buffer, in), 8u);
  EXPECT_EQ(std::string(buffer, 8), "one\ntwo\n");
  p.CrtFclose(in);

  FileStream out = 0;
  ASSERT_EQ(p.CrtFopen("C:\\Docs\\QZRemove.txt", "wb", &out), 0);  // truncates
  EXPECT_EQ(p.CrtFputs("a\nb", out), 0);
  p.CrtFclose(out);
  EXPECT_EQ(p.FileContents("C:\\Docs\\QZRemove.txt"), "a\nb");
  EXPECT_EQ(p.CrtFclose(out), kEinval);
  EXPECT_EQ(p.OpenHandleCount(), 0);
}

// A read-only file refuses writing as Windows does. Not a contract row: Wine maps the read-only
// attribute to the file's mode bits, which do not hold for root, as whom the tests run there.
TEST(MemoryFiles, FopenFailures) {
  CMemoryPlatform p;
  p.AddFile("C:\\Docs\\ro.txt", "x");
  p.SetReadOnly("C:\\Docs\\ro.txt", true);
  p.AddFolder("C:\\Docs\\Folder");
  struct Case {
    const char* path;
    const char* mode;
    int expected;
  } cases[] = {
      {"C:\\Docs\\missing.txt", "rb", kEnoent},
      {"C:\\NoFolder\\new.txt", "w", kEnoent},
      {"C:\\Docs\\ro.txt", "at", kEacces},
      {"C:\\Docs\\ro.txt", "wt", kEacces},
      {"C:\\Docs\\Folder", "rb", kEacces},
      {"C:\\Docs\\x.txt", "q", kEinval},
      {"relative.txt", "w", kEnoent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.mode);
    FileStream stream = 0;
    EXPECT_EQ(p.CrtFopen(c.path, c.mode, &stream), c.expected);
  }
  EXPECT_EQ(p.FileContents("C:\\Docs\\ro.txt"), "x");
  EXPECT_EQ(p.OpenHandleCount(), 0);
}

TEST(MemoryFaults, InjectedStatusOnTheNamedCallAndPathOnly) {
  CMemoryPlatform p;
  p.SetString(kHkeyLocalMachine, "Software\\Classes\\.qz", "", "Quazium.Document");
  p.SetString(kHkeyCurrentUser, "Software\\Vendor\\Product", "Keep", "1");
  p.AddFile("C:\\App\\qz.exe");
  p.AddFile("C:\\App\\other.exe");
  p.InjectFault("RegOpenKeyExA", "hkey_current_user\\software\\vendor\\PRODUCT", 5);
  p.InjectFault("RegDeleteValueA", "HKEY_CURRENT_USER\\Software\\Vendor\\Product\\Keep", 1234);
  p.InjectFault("RegDeleteKeyA", "HKEY_CLASSES_ROOT\\.qz", 5);
  p.InjectFault("CrtRemove", "c:\\app\\QZ.EXE", kEacces);
  p.InjectFault("CrtFindFirst", "C:\\App", kEnoent);

  RegKey key = 0;
  EXPECT_EQ(p.RegOpenKeyExA(kHkeyCurrentUser, "Software\\Vendor\\Product\\", 0, kKeyRead, &key), 5);
  EXPECT_EQ(p.RegOpenKeyExA(kHkeyCurrentUser, "Software\\Vendor", 0, kKeyAllAccess, &key), 0);
  RegKey product = 0;
  ASSERT_EQ(p.RegCreateKeyExA(key, "Product", kKeyAllAccess, &product), 0);
  EXPECT_EQ(p.RegDeleteValueA(product, "KEEP"), 1234);
  EXPECT_TRUE(p.ValueExists(kHkeyCurrentUser, "Software\\Vendor\\Product", "Keep"));
  // The classes view and the machine key are one key under two names.
  EXPECT_EQ(p.RegDeleteKeyA(kHkeyLocalMachine, "Software\\Classes\\.qz"), 5);
  EXPECT_EQ(p.CrtRemove("C:\\App\\qz.exe"), kEacces);
  EXPECT_EQ(p.CrtRemove("C:\\App\\other.exe"), 0);
  EXPECT_EQ(ListFolder(p, "C:\\App\\*"), Strings{});
  p.ClearFaults();
  EXPECT_EQ(p.CrtRemove("C:\\App\\qz.exe"), 0);
  EXPECT_EQ(p.RegDeleteKeyA(kHkeyClassesRoot, ".qz"), 0);
  p.RegCloseKey(product);
  p.RegCloseKey(key);
  EXPECT_EQ(p.OpenHandleCount(), 0);
}

TEST(MemoryFaults, EnumFaultOnOneSubkeyFailsOnlyItsIndex) {
  CMemoryPlatform p;
  for (const char* sub : {"A", "B", "C"}) p.AddKey(kHkeyLocalMachine, std::string("Software\\P\\") + sub);
  p.InjectFault("RegEnumKeyExA", "HKEY_LOCAL_MACHINE\\Software\\P\\B", 6);
  RegKey key = 0;
  ASSERT_EQ(p.RegOpenKeyExA(kHkeyLocalMachine, "Software\\P", 0, kKeyRead, &key), 0);
  char name[8];
  std::vector<long> statuses;
  for (std::uint32_t i = 0; i < 4; ++i) {
    std::uint32_t length = sizeof name;
    statuses.push_back(p.RegEnumKeyExA(key, i, name, &length));
  }
  EXPECT_EQ(statuses, (std::vector<long>{0, 6, 0, kErrorNoMoreItems}));
  p.RegCloseKey(key);
}

TEST(MemoryBookkeeping, CallLogNamesEachCallAndItsPath) {
  CMemoryPlatform p;
  p.SetString(kHkeyCurrentUser, "Software\\V", "x", "1");
  p.AddFile("C:\\f.txt");
  RegKey key = 0;
  ASSERT_EQ(p.RegOpenKeyExA(kHkeyCurrentUser, "\\Software\\V", 0, kKeyAllAccess, &key), 0);
  p.RegDeleteValueA(key, "x");
  p.RegCloseKey(key);
  p.CrtAccess("C:\\f.txt", 0);
  EXPECT_EQ(p.CallLog(), (Strings{"RegOpenKeyExA HKEY_CURRENT_USER\\Software\\V",
                                  "RegDeleteValueA HKEY_CURRENT_USER\\Software\\V\\x",
                                  "RegCloseKey HKEY_CURRENT_USER\\Software\\V",
                                  "CrtAccess C:\\f.txt"}));
  p.ClearCallLog();
  EXPECT_TRUE(p.CallLog().empty());
}

TEST(MemoryFixtures, MisusedFixturesThrow) {
  CMemoryPlatform p;
  p.AddFile("C:\\a\\file");
  EXPECT_THROW(p.AddFolder("C:\\a\\file\\sub"), std::invalid_argument);
  EXPECT_THROW(p.AddFile("relative"), std::invalid_argument);
  EXPECT_THROW(p.AddKey(0x1234, "X"), std::invalid_argument);
  EXPECT_THROW(p.SetReadOnly("C:\\missing", true), std::invalid_argument);
}
