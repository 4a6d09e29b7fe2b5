// The tool under a Japanese system code page (932), for real: the test command runs these cases in
// a Wine process started with a Japanese locale, and asserts the code page before it trusts what
// it sees. In any other run they are skipped.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "discovery/registry_scan.h"
#include "engine/removal/removal.h"
#include "plan/stages.h"
#include "platform/ansi_text.h"
#include "platform/win_platform.h"
#include "tests/support/recording_ui.h"
#include "tests/support/saved_globals.h"

namespace {

using Lines = std::vector<std::string>;

// "Taro Yamada no purofairu" and the like: 100 double-byte characters (200 bytes) in code page 932,
// hiragana A to O over and over.
std::string JapaneseName(unsigned char first) {
  std::string name;
  for (int i = 0; i < 100; ++i) {
    name += '\x82';
    name += static_cast<char>(first + (i % 10) * 2);
  }
  return name;
}

class CodePage932 : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* expected = std::getenv("QZ_EXPECT_ACP");
    if (expected == nullptr || std::string(expected) != "932")
      GTEST_SKIP() << "runs only in the Japanese code page run of the test command";
    ASSERT_EQ(GetACP(), 932u) << "the Japanese locale did not take: the results would mean nothing";
    g_platform = &platform;
    g_ui = &ui;
    g_pass = CPassState{};
    ui.options =
        RemovalOptions{RemovalType::kComplete, WhatToRemove::kFilesToo, PassMode::kSearch, false};
  }

  CSavedGlobals saved;
  CWin32Platform platform;
  CRecordingUi ui;
};

// A product tree with long Japanese key and value names below the user's settings key (user
// profiles): a search lists every key, a removal removes them all, with the names in the lines.
TEST_F(CodePage932, ALongJapaneseProductTreeIsListedAndRemovedWhole) {
  const std::string settings = "Software\\Brindlewick\\The Quazium";
  const std::string profiles = settings + "\\Profiles";
  const std::string taro = JapaneseName(0xA0);
  const std::string hanako = JapaneseName(0xA2);
  for (const std::string& profile : {taro, hanako}) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, (profiles + "\\" + profile).c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::string valueName = JapaneseName(0xA4);
    RegSetValueExA(key, valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>("1"), 2);
    RegCloseKey(key);
  }
  const std::string prefix = "HKEY_CURRENT_USER\\" + profiles;
  for (const PassMode passMode : {PassMode::kSearch, PassMode::kRemove}) {
    SCOPED_TRACE(passMode == PassMode::kRemove ? "remove" : "search");
    g_pass = CPassState{};
    ui.lines.clear();
    ui.options.passMode = passMode;
    RemoveRegistryKeyTree(kHkeyCurrentUser, "Software\\Brindlewick", "The Quazium",
                          OpenFailures::kQuiet);
    const std::string word =
        passMode == PassMode::kRemove ? "Removed registry key " : "Registry key ";
    // The two profiles come first, in the order the registry enumerates them.
    ASSERT_EQ(ui.lines.size(), 4u);
    Lines profileLines(ui.lines.begin(), ui.lines.begin() + 2);
    std::sort(profileLines.begin(), profileLines.end());
    Lines expectedProfiles = {word + prefix + "\\" + taro, word + prefix + "\\" + hanako};
    std::sort(expectedProfiles.begin(), expectedProfiles.end());
    EXPECT_EQ(profileLines, expectedProfiles);
    EXPECT_EQ(ui.lines[2], word + prefix);
    EXPECT_EQ(ui.lines[3], word + "HKEY_CURRENT_USER\\" + settings);
    EXPECT_EQ(g_pass.failedCount, 0);
  }
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, settings.c_str(), 0, KEY_READ, &key),
            ERROR_FILE_NOT_FOUND);
  RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Brindlewick");
}

// The product's name is not found across a character's boundary: "\x83Q" is one character whose
// trail byte is the letter Q, so "\x83Quazium" does not name the product... but "\x83QQuazium"
// does.
TEST_F(CodePage932, TheProductNameIsFoundOnlyAsWholeCharacters) {
  EXPECT_FALSE(MentionsProduct("\x83Quazium"));
  EXPECT_TRUE(MentionsProduct("\x83QQuazium"));
  EXPECT_EQ(UpperAnsi("\x83q" "a"), "\x83q" "A");  // the double-byte character keeps its bytes
}

// An install location whose last character's trail byte is 0x5C (the character for "table"), with
// a trailing backslash: the folder is handled whole.
TEST_F(CodePage932, AnInstallLocationEndingInATrailBackslashIsKeptWhole) {
  char temp[MAX_PATH + 1] = {};
  GetTempPathA(sizeof temp, temp);
  const std::string folder = std::string(temp) + "qz932-" + std::to_string(GetCurrentProcessId()) +
                             "\\\x95\x5C";
  const std::string parent = folder.substr(0, folder.size() - 3);
  CreateDirectoryA(parent.c_str(), nullptr);
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << GetLastError();
  const char entry[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\The Quazium";
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, entry, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  const std::string location = folder + "\\";
  RegSetValueExA(key, "InstallLocation", 0, REG_SZ, reinterpret_cast<const BYTE*>(location.c_str()),
                 static_cast<DWORD>(location.size() + 1));
  RegCloseKey(key);

  RunStage1UninstallEntries();
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, entry);
  RemoveDirectoryA(folder.c_str());
  RemoveDirectoryA(parent.c_str());
  EXPECT_EQ(ui.lines, (Lines{std::string("Registry key HKEY_LOCAL_MACHINE\\") + entry,
                             "Folder " + folder}));
}

}  // namespace
