// The removal engine against the real registry and file system (run under Wine): key trees,
// values, folders with read-only and busy files, refused system folders and links.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "discovery/registry_scan.h"
#include "engine/folders/protected_folders.h"
#include "engine/pass/pass_state.h"
#include "engine/registry/read_registry_path.h"
#include "engine/removal/removal.h"
#include "platform/win_platform.h"
#include "tests/support/recording_ui.h"
#include "tests/support/saved_globals.h"
#include "tests/win/scratch_files.h"
#include "tests/win/wine_host.h"

namespace {

bool KeyExists(HKEY root, const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

void MakeKey(HKEY root, const std::string& path) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr) == ERROR_SUCCESS)
    RegCloseKey(key);
}

void SetString(HKEY root, const std::string& path, const std::string& name,
               const std::string& value) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return;
  RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>(value.size() + 1));
  RegCloseKey(key);
}

bool ValueExists(HKEY root, const std::string& path, const std::string& name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  const bool found = RegQueryValueExA(key, name.c_str(), nullptr, nullptr, nullptr, nullptr) ==
                     ERROR_SUCCESS;
  RegCloseKey(key);
  return found;
}

void MakeFile(const std::string& path) { MakeFileWithFolders(path, "data"); }

std::string Environment(const char* name) {
  char value[MAX_PATH + 1] = {};
  const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
  return length > 0 && length < sizeof value ? std::string(value) : std::string();
}

// The real platform and a recording window, a scratch key below HKEY_CURRENT_USER, a scratch
// class below HKEY_CLASSES_ROOT and a scratch folder below the temp folder; all removed again.
class EngineOnWindows : public ::testing::Test {
 protected:
  EngineOnWindows() {
    const std::string tag = std::to_string(GetCurrentProcessId());
    scratchParent = "Software\\QZEngineTest";
    scratchKey = scratchParent + "\\" + tag;
    scratchClass = ".qzenginetest" + tag;
    scratchFolder = TempFolder() + "\\qzengine-" + tag;
    g_platform = &platform;
    g_ui = &ui;
    g_pass = CPassState{};
    ui.options.removalType = RemovalType::kComplete;
    ui.options.whatToRemove = WhatToRemove::kFilesToo;
    ui.options.passMode = PassMode::kRemove;
    MakeKey(HKEY_CURRENT_USER, scratchKey);
    DeleteScratchTree(scratchFolder);
    MakeFolders(scratchFolder);
  }
  ~EngineOnWindows() override {
    RegDeleteTreeA(HKEY_CURRENT_USER, scratchKey.c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, scratchKey.c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, scratchParent.c_str());
    RegDeleteTreeA(HKEY_CLASSES_ROOT, scratchClass.c_str());
    RegDeleteKeyA(HKEY_CLASSES_ROOT, scratchClass.c_str());
    DeleteScratchTree(scratchFolder);
  }

  CSavedGlobals saved;
  CWin32Platform platform;
  CRecordingUi ui;
  std::string scratchParent;
  std::string scratchKey;
  std::string scratchClass;
  std::string scratchFolder;
};

TEST_F(EngineOnWindows, KeyTreeTwoLevelsDeepGoesChildrenFirst) {
  // <scratch>\Product
  //   Alpha
  //     Deep   (value Data)
  //   Beta
  const std::string product = scratchKey + "\\Product";
  const std::string text = "HKEY_CURRENT_USER\\" + product;
  struct Case {
    PassMode passMode;
    std::string prefix;
    bool stays;
  } cases[] = {{PassMode::kSearch, "Registry key ", true},
               {PassMode::kRemove, "Removed registry key ", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix);
    g_pass = CPassState{};
    ui.lines.clear();
    SetString(HKEY_CURRENT_USER, product + "\\Alpha\\Deep", "Data", "1");
    MakeKey(HKEY_CURRENT_USER, product + "\\Beta");
    ui.options.passMode = c.passMode;

    RemoveRegistryKeyTree(kHkeyCurrentUser, scratchKey, "Product", OpenFailures::kQuiet);

    const std::vector<std::string> expected = {
        c.prefix + text + "\\Alpha\\Deep", c.prefix + text + "\\Alpha", c.prefix + text + "\\Beta",
        c.prefix + text};
    EXPECT_EQ(ui.lines, expected);
    EXPECT_EQ(g_pass.failedCount, 0);
    EXPECT_EQ(KeyExists(HKEY_CURRENT_USER, product + "\\Alpha\\Deep"), c.stays);
    EXPECT_EQ(KeyExists(HKEY_CURRENT_USER, product), c.stays);
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, scratchKey));
  }
}

TEST_F(EngineOnWindows, KeyDirectlyUnderTheClassesRootIsRemovedWhole) {
  // HKEY_CLASSES_ROOT\<scratch class>\shell\open: the subkeys' parent path starts with a
  // backslash, which the real registry refuses below HKEY_LOCAL_MACHINE.
  MakeKey(HKEY_CLASSES_ROOT, scratchClass + "\\shell\\open");

  RemoveRegistryKeyTree(kHkeyClassesRoot, "", scratchClass, OpenFailures::kQuiet);

  const std::string text = "HKEY_CLASSES_ROOT\\" + scratchClass;
  const std::vector<std::string> expected = {"Removed registry key " + text + "\\shell\\open",
                                             "Removed registry key " + text + "\\shell",
                                             "Removed registry key " + text};
  EXPECT_EQ(ui.lines, expected);
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, scratchClass));
}

TEST_F(EngineOnWindows, ValueIsReportedThenRemovedAndItsKeyStays) {
  SetString(HKEY_CURRENT_USER, scratchKey, "C:\\Apps\\The Quazium\\", "");
  SetString(HKEY_CURRENT_USER, scratchKey, "Other", "");
  const std::string text = "HKEY_CURRENT_USER\\" + scratchKey + "\\C:\\Apps\\The Quazium\\";

  ui.options.passMode = PassMode::kSearch;
  RemoveRegistryValue(kHkeyCurrentUser, scratchKey, "C:\\Apps\\The Quazium\\",
                      OpenFailures::kQuiet);
  EXPECT_TRUE(ValueExists(HKEY_CURRENT_USER, scratchKey, "C:\\Apps\\The Quazium\\"));
  g_pass = CPassState{};
  ui.options.passMode = PassMode::kRemove;
  RemoveRegistryValue(kHkeyCurrentUser, scratchKey, "C:\\Apps\\The Quazium\\",
                      OpenFailures::kQuiet);
  RemoveRegistryValue(kHkeyCurrentUser, scratchKey, "Missing", OpenFailures::kQuiet);

  const std::vector<std::string> expected = {"Registry value " + text,
                                             "Removed registry value " + text};
  EXPECT_EQ(ui.lines, expected);
  EXPECT_FALSE(ValueExists(HKEY_CURRENT_USER, scratchKey, "C:\\Apps\\The Quazium\\"));
  EXPECT_TRUE(ValueExists(HKEY_CURRENT_USER, scratchKey, "Other"));
}

TEST_F(EngineOnWindows, ReadOnlyFileGoesWithItsFolderWithoutALineOfItsOwn) {
  // <scratch>\App\readme.txt (read-only), <scratch>\App\Data\a.dat
  const std::string app = scratchFolder + "\\App";
  MakeFile(app + "\\readme.txt");
  MakeFile(app + "\\Data\\a.dat");
  SetFileAttributesA((app + "\\readme.txt").c_str(), FILE_ATTRIBUTE_READONLY);

  RemoveFolderTree(app, FileKind::kApplication);

  const std::vector<std::string> expected = {"Removed folder " + app + "\\Data",
                                             "Removed folder " + app};
  EXPECT_EQ(ui.lines, expected);
  EXPECT_EQ(g_pass.failedCount, 0);
  EXPECT_FALSE(PathExists(app));
}

// The restart operations the session manager will run: the strings of PendingFileRenameOperations,
// in pairs (source, then destination: empty for a removal).
const char kSessionManager[] = "System\\CurrentControlSet\\Control\\Session Manager";

std::vector<std::string> PendingRestartStrings() {
  std::vector<std::string> strings;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return strings;
  DWORD size = 0;
  if (RegQueryValueExA(key, "PendingFileRenameOperations", nullptr, nullptr, nullptr, &size) ==
      ERROR_SUCCESS) {
    std::vector<char> data(size + 2, '\0');
    RegQueryValueExA(key, "PendingFileRenameOperations", nullptr, nullptr,
                     reinterpret_cast<BYTE*>(data.data()), &size);
    for (std::size_t at = 0; at < size;) {
      const std::string text(data.data() + at);
      strings.push_back(text);
      at += text.size() + 1;
    }
  }
  RegCloseKey(key);
  return strings;
}

// A file that another handle holds open without delete sharing goes at the next restart, and so
// does the folder it keeps: both are recorded for the session manager, the file first.
TEST_F(EngineOnWindows, FileHeldOpenGoesAtTheNextRestartWithItsFolder) {
  const std::string app = scratchFolder + "\\App";
  const std::string exe = app + "\\Quazapp.exe";
  MakeFile(exe);
  HANDLE held = CreateFileA(exe.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const std::vector<std::string> before = PendingRestartStrings();

  RemoveFolderTree(app, FileKind::kApplication);
  CloseHandle(held);

  const std::vector<std::string> expected = {
      "Unable to remove file " + exe + " (errno 13; removed at the next restart)",
      "Unable to remove folder " + app + " (errno 41; removed at the next restart)"};
  EXPECT_EQ(ui.lines, expected);
  EXPECT_EQ(g_pass.failedCount, 2);
  EXPECT_EQ(g_pass.scheduledCount, 2);
  EXPECT_TRUE(PathExists(exe));
  std::vector<std::string> added = PendingRestartStrings();
  ASSERT_GE(added.size(), before.size());
  added.erase(added.begin(), added.begin() + static_cast<std::ptrdiff_t>(before.size()));
  // Each operation is its source and an empty destination; the list ends with one more empty text.
  while (!added.empty() && added.back().empty()) added.pop_back();
  const auto Upper = [](std::string text) {
    CharUpperBuffA(&text[0], static_cast<DWORD>(text.size()));
    return text;
  };
  ASSERT_EQ(added.size(), 3u);
  EXPECT_EQ(Upper(added[0]), Upper("\\??\\" + exe));
  EXPECT_EQ(added[1], "");
  EXPECT_EQ(Upper(added[2]), Upper("\\??\\" + app));

  // Nothing of this test is left for a restart.
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_SET_VALUE, &key),
            ERROR_SUCCESS);
  if (before.empty()) {
    RegDeleteValueA(key, "PendingFileRenameOperations");
  } else {
    std::string data;
    for (const std::string& text : before) data += text + '\0';
    data += '\0';
    RegSetValueExA(key, "PendingFileRenameOperations", 0, REG_MULTI_SZ,
                   reinterpret_cast<const BYTE*>(data.data()), static_cast<DWORD>(data.size()));
  }
  RegCloseKey(key);
}

TEST_F(EngineOnWindows, SystemFoldersAreRefused) {
  // Asked in search mode: a walk that was not refused would only report, never remove.
  ui.options.passMode = PassMode::kSearch;
  g_run.startupFacts.systemRootFolder = Environment("SystemRoot");
  const std::string systemRoot = Environment("SystemRoot");
  const std::string programFiles = Environment("ProgramFiles");
  const std::string profile = Environment("USERPROFILE");
  ASSERT_FALSE(systemRoot.empty());
  ASSERT_FALSE(programFiles.empty());
  ASSERT_FALSE(profile.empty());
  char shortName[MAX_PATH + 1] = {};
  ASSERT_GT(GetShortPathNameA((programFiles + "\\Common Files").c_str(), shortName,
                              sizeof shortName),
            0u);
  const std::vector<std::string> requests = {
      "C:\\", "C:", systemRoot, programFiles, profile, profile.substr(0, profile.rfind('\\')),
      programFiles + "\\Common Files\\..",
      shortName,  // C:\PROGRA~1\COMMON~1 names the same folder
  };
  std::vector<std::string> expected;
  for (const std::string& request : requests) {
    RemoveFolderTree(request, FileKind::kApplication);
    expected.push_back("Unable to open folder " + request + " (protected folder)");
  }
  EXPECT_EQ(ui.lines, expected);
  EXPECT_EQ(g_pass.failedCount, static_cast<int>(requests.size()));
  EXPECT_EQ(g_pass.handledFolders.GetSize(), 0u);

  // The installer's cache folder of a product lies inside the Windows folder and is removed.
  const std::string cache = systemRoot + "\\Installer\\{QZENGINE-TEST-" +
                            std::to_string(GetCurrentProcessId()) + "}";
  MakeFile(cache + "\\package.msi");
  ui.lines.clear();
  ui.options.passMode = PassMode::kRemove;
  RemoveFolderTree(cache, FileKind::kInstallerOrShortcut);
  EXPECT_EQ(ui.lines, std::vector<std::string>{"Removed folder " + cache});
  EXPECT_FALSE(PathExists(cache));
  DeleteScratchTree(cache);
}

TEST_F(EngineOnWindows, LinkInsideATreeIsNotFollowed) {
  // <scratch>\App\Quazapp.exe, <scratch>\App\Shared -> <scratch>\Target
  // <scratch>\Target\keep.txt, <scratch>\Target\Sub\deep.txt
  const std::string app = scratchFolder + "\\App";
  const std::string link = app + "\\Shared";
  const std::string target = scratchFolder + "\\Target";
  MakeFile(app + "\\Quazapp.exe");
  MakeFile(target + "\\keep.txt");
  MakeFile(target + "\\Sub\\deep.txt");
  if (!MakeFolderLink(link, target)) GTEST_SKIP() << "no directory link can be made here";

  ui.options.passMode = PassMode::kSearch;
  RemoveFolderTree(app, FileKind::kApplication);
  EXPECT_EQ(ui.lines, (std::vector<std::string>{"Folder " + link, "Folder " + app}));

  g_pass = CPassState{};
  ui.lines.clear();
  ui.options.passMode = PassMode::kRemove;
  RemoveFolderTree(app, FileKind::kApplication);
  // Windows removes the link itself. Wine's folder removal looks through a link: it refuses
  // one whose target holds anything (errno 41), so the tree stays with the link in it.
  const std::vector<std::string> expected =
      RunningUnderWine()
          ? std::vector<std::string>{"Unable to remove folder " + link + " (errno 41)",
                                     "Unable to remove folder " + app + " (errno 41)"}
          : std::vector<std::string>{"Removed folder " + link, "Removed folder " + app};
  EXPECT_EQ(ui.lines, expected);
  EXPECT_TRUE(PathExists(target + "\\keep.txt"));
  EXPECT_TRUE(PathExists(target + "\\Sub\\deep.txt"));
  EXPECT_FALSE(PathExists(app + "\\Quazapp.exe"));
  RemoveFolderLink(link);
}

}  // namespace

namespace {

// Under Wine: the user's desktop reached through a drive letter that a dosdevices entry makes
// stand for the users' folder, through a link to the profile above it, and through the machine's
// own administrative share. Each spelling is refused (the share does not open under Wine, so its
// identity cannot be established), and the desktop's file stays; a folder of the user's own
// reached through the same drive letter may go.
TEST_F(EngineOnWindows, SystemFoldersAreKnownUnderOtherSpellings) {
  if (!RunningUnderWine()) GTEST_SKIP() << "the drive letter is made in Wine's dosdevices";
  const std::string profile = Environment("USERPROFILE");
  ASSERT_FALSE(profile.empty());
  const std::string user = profile.substr(profile.rfind('\\') + 1);
  const std::string desktop = ReadRegistryPath(
      kHkeyCurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
      "Desktop");
  ASSERT_FALSE(desktop.empty());
  const std::string tag = std::to_string(GetCurrentProcessId());
  const std::string mine = desktop + "\\qz-identity-" + tag + ".txt";
  const std::string own = profile + "\\qz-identity-" + tag + "\\The Quazium";
  MakeFile(mine);
  MakeFile(own + "\\Quazapp.exe");

  char letter = 0;
  const DWORD drives = GetLogicalDrives();
  for (char c = 'P'; c <= 'Y' && letter == 0; ++c)
    if ((drives & (1u << (c - 'A'))) == 0) letter = c;
  ASSERT_NE(letter, 0);
  std::string driveC = UnixPath("C:\\");
  ASSERT_FALSE(driveC.empty());
  if (driveC.back() != '/') driveC += '/';
  const std::string dosdevice =
      driveC + "../dosdevices/" + static_cast<char>(letter - 'A' + 'a') + ":";
  const std::string drive = std::string(1, letter) + ":";
  // Wine reads the new letter from its dosdevices folder when it next looks, and may still hold
  // what it knew of the letter from an earlier test for a moment (seen under load): the test
  // waits until the drive's root is the users' folder to Wine, as the folders below it already
  // are, so that what follows tests the tool and not Wine's catching up.
  const std::string users = profile.substr(0, profile.rfind('\\'));
  const auto driveStandsForUsers = [&] {
    FileIdentity root;
    FileIdentity usersFolder;
    if (!PathExists(drive + "\\" + user) || !g_platform->GetFileIdentityA(drive + "\\", &root) ||
        !g_platform->GetFileIdentityA(users, &usersFolder))
      return false;
    return lstrcmpiA(root.finalPath.c_str(), usersFolder.finalPath.c_str()) == 0 ||
           (root.volumeSerial != 0 && root.volumeSerial == usersFolder.volumeSerial &&
            root.fileIndex == usersFolder.fileIndex);
  };
  ASSERT_TRUE(RunHostProgram("Z:\\bin\\ln", "ln -s ../drive_c/users \"" + dosdevice + "\"",
                             driveStandsForUsers));
  const std::string link = scratchFolder + "\\ProfileLink";
  const bool haveLink = MakeFolderLink(link, profile);

  std::vector<std::string> refused = {drive + "\\" + user + "\\Desktop", drive + "\\" + user,
                                      drive + "\\", "\\\\localhost\\C$\\windows"};
  if (haveLink) {
    refused.push_back(link + "\\Desktop");
    refused.push_back(link);
  }
  for (const std::string& request : refused) {
    SCOPED_TRACE(request);
    EXPECT_TRUE(IsProtectedFolder(request));
  }
  EXPECT_FALSE(IsProtectedFolder(drive + "\\" + user + "\\qz-identity-" + tag + "\\The Quazium"));

  RemoveFolderTree(drive + "\\" + user + "\\Desktop", FileKind::kApplication);
  EXPECT_EQ(ui.lines, std::vector<std::string>{"Unable to remove folder " + drive + "\\" + user +
                                               "\\Desktop (protected folder)"});
  EXPECT_TRUE(PathExists(mine));

  RemoveFolderLink(link);
  RunHostProgram("Z:\\bin\\rm", "rm \"" + dosdevice + "\"", [&] { return !PathExists(drive); });
  DeleteFileA(mine.c_str());
  DeleteScratchTree(profile + "\\qz-identity-" + tag);
}

}  // namespace

namespace {

// A key tree 300 levels deep (paths of about 2,000 characters, while the ANSI calls refuse a path
// of more than 260): removed whole, its bottom reached by the deep scan, without a failure.
TEST_F(EngineOnWindows, KeyTreesOfAnyDepth) {
  const int depth = 300;
  {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, scratchKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    for (int level = 0; level < depth; ++level) {
      HKEY child = nullptr;
      ASSERT_EQ(RegCreateKeyExA(key, level == 0 ? "Deep" : "Level", 0, nullptr, 0, KEY_ALL_ACCESS,
                                nullptr, &child, nullptr),
                ERROR_SUCCESS)
          << level;
      RegCloseKey(key);
      key = child;
    }
    RegSetValueExA(key, "Recent", 0, REG_SZ, reinterpret_cast<const BYTE*>("D:\\plan.qzp"), 12);
    RegCloseKey(key);
  }
  std::string bottom = "HKEY_CURRENT_USER\\" + scratchKey + "\\Deep";
  for (int level = 1; level < depth; ++level) bottom += "\\Level";

  ui.options.passMode = PassMode::kSearch;
  ScanRegistryForProduct(kHkeyCurrentUser, scratchKey, ScanPurpose::kReportMatches);
  EXPECT_EQ(ui.lines, std::vector<std::string>{"Found registry value " + bottom + "\\Recent"});

  g_pass = CPassState{};
  ui.lines.clear();
  ui.options.passMode = PassMode::kRemove;
  RemoveRegistryKeyTree(kHkeyCurrentUser, scratchKey, "Deep", OpenFailures::kQuiet);
  ASSERT_EQ(ui.lines.size(), static_cast<std::size_t>(depth));
  EXPECT_EQ(ui.lines.front(), "Removed registry key " + bottom);
  EXPECT_EQ(ui.lines.back(), "Removed registry key HKEY_CURRENT_USER\\" + scratchKey + "\\Deep");
  EXPECT_EQ(g_pass.failedCount, 0);
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, scratchKey + "\\Deep"));
}

}  // namespace

namespace {

// Nothing inside the Windows folder goes, however a request reaches it: by its own name, in other
// letter case, with a short name, through a host symbolic link (a reparse point under Wine) that
// leads into System32; and a file request through that link is refused too. The installer's
// cached package below the Installer folder still goes.
TEST_F(EngineOnWindows, NothingInsideTheWindowsFolderGoes) {
  const std::string systemRoot = Environment("SystemRoot");
  ASSERT_FALSE(systemRoot.empty());
  g_run.startupFacts.systemRootFolder = systemRoot;
  const std::string system32 = systemRoot + "\\System32";
  char shortName[MAX_PATH + 1] = {};
  ASSERT_GT(GetShortPathNameA((system32 + "\\drivers").c_str(), shortName, sizeof shortName), 0u);
  std::string upper = system32;
  for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  const std::string link = scratchFolder + "\\Sys";
  const bool linked = MakeFolderLink(link, system32);

  ui.options.passMode = PassMode::kSearch;  // a walk that was not refused would only report
  std::vector<std::string> folders = {system32, upper, shortName, systemRoot + "\\Fonts"};
  if (linked) folders.push_back(link);
  std::vector<std::string> expected;
  for (const std::string& request : folders) {
    g_pass = CPassState{};  // one pass per request: a pass reports a refused folder once
    RemoveFolderTree(request, FileKind::kApplication);
    expected.push_back("Unable to open folder " + request + " (protected folder)");
  }
  if (linked) {
    RemoveFile(link + "\\kernel32.dll", FileKind::kInstallerOrShortcut);
    expected.push_back("Unable to open file " + link + "\\kernel32.dll (protected folder)");
  }
  EXPECT_EQ(ui.lines, expected);
  EXPECT_TRUE(PathExists(system32 + "\\kernel32.dll"));

  const std::string cache = systemRoot + "\\Installer\\{QZENGINE-CACHE-" +
                            std::to_string(GetCurrentProcessId()) + "}";
  MakeFile(cache + "\\package.msi");
  ui.lines.clear();
  ui.options.passMode = PassMode::kRemove;
  RemoveFile(cache + "\\package.msi", FileKind::kInstallerOrShortcut);
  EXPECT_EQ(ui.lines, std::vector<std::string>{"Removed file " + cache + "\\package.msi"});
  DeleteScratchTree(cache);
  if (linked) RemoveFolderLink(link);
  EXPECT_TRUE(PathExists(system32 + "\\kernel32.dll"));
}

}  // namespace
