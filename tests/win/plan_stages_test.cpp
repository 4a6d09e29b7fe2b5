// The plan's stages over the small installation of plan_installation.h written into the real
// registry and file system of the Wine prefix the test runs in: a search pass changes nothing, a
// complete removal takes exactly the product's traces, and a search after it finds nothing more.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/pass/known_products.h"
#include "engine/pass/pass_state.h"
#include "engine/registry/read_registry_path.h"
#include "plan/stages.h"
#include "platform/win_platform.h"
#include "tests/support/plan_installation.h"
#include "tests/support/saved_globals.h"
#include "tests/win/scratch_files.h"

namespace {

namespace pi = plan_installation;

class CLineRecorder : public IPassUi {
 public:
  void YieldToUi() override {}
  void AppendResult(const std::string& text) override { lines.push_back(text); }
  RemovalOptions Options() override { return options; }

  RemovalOptions options;
  std::vector<std::string> lines;
};

// Creates every missing folder of path's parent, then the file itself.
void CreateFileWithFolders(const std::string& path) {
  ASSERT_TRUE(MakeFileWithFolders(path, "QZ")) << path;
}

bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

HKEY RootHandle(RegKey root) {
  return root == kHkeyCurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

class WinPlanPass : public ::testing::Test {
 protected:
  void SetUp() override {
    g_platform = &platform_;
    g_ui = &ui_;
    windowsFolder_ = ReadRegistryPath(
        kHkeyLocalMachine, "Software\\Microsoft\\Windows NT\\CurrentVersion", "SystemRoot");
    ASSERT_FALSE(windowsFolder_.empty());
    g_run.startupFacts.systemRootFolder = windowsFolder_;
    pi::WriteInstallationRegistry(windowsFolder_);
    for (const pi::File& file : pi::kFiles) {
      CreateFileWithFolders(pi::WithWindowsFolder(file.path, windowsFolder_));
    }
    ui_.options.removalType = RemovalType::kComplete;
    ui_.options.whatToRemove = WhatToRemove::kFilesToo;
  }

  void TearDown() override {
    // What the pass left: the other programs' keys and files, and the maker's keys, in both views
    // (the 32-bit ones by their plain paths).
    for (const pi::Value& value : pi::kValues) RegDeleteTreeA(RootHandle(value.root), value.key);
    for (const pi::Value& value : pi::kValues32) RegDeleteTreeA(RootHandle(value.root), value.key);
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Brindlewick");
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Wow6432Node\\Brindlewick");
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Brindlewick");
    for (const pi::File& file : pi::kFiles) {
      DeleteFileA(pi::WithWindowsFolder(file.path, windowsFolder_).c_str());
    }
    for (const pi::File& file : pi::kFiles32) {
      DeleteFileA(pi::WithWindowsFolder(file.path, windowsFolder_).c_str());
    }
    RemoveDirectoryA("C:\\Program Files\\Other Tool");
    RemoveDirectoryA("C:\\Program Files (x86)\\Other Tool");
  }

  // One pass of the plan's stages, as the pass loop starts and runs it.
  void RunPass(PassMode passMode) {
    g_pass = CPassState{};
    ui_.lines.clear();
    ui_.options.passMode = passMode;
    BuildKnownProductTable();
    pi::RunInstallationStages();
  }

  std::vector<std::string> FilesPresent(bool ours) {
    std::vector<std::string> present;
    for (const pi::File& file : pi::kFiles) {
      const std::string path = pi::WithWindowsFolder(file.path, windowsFolder_);
      if (file.ours == ours && Exists(path)) present.push_back(path);
    }
    return present;
  }

  bool HasLine(const std::string& line) {
    for (const std::string& l : ui_.lines) {
      if (l == line) return true;
    }
    return false;
  }

  CSavedGlobals saved_;
  CWin32Platform platform_;
  CLineRecorder ui_;
  std::string windowsFolder_;
};

#define CV "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\"
#define PACKED "5400ED0C300000040800000000000030"

TEST_F(WinPlanPass, SearchThenCompleteRemovalThenNothingLeftToFind) {
  const auto all = [](const pi::Value&) { return true; };
  const auto others = [](const pi::Value& value) { return !value.ours; };

  RunPass(PassMode::kSearch);
  EXPECT_EQ(g_pass.failedCount, 0);
  EXPECT_TRUE(HasLine("Registry key " CV "Uninstall\\The Quazium V5"));
  EXPECT_TRUE(HasLine("Folder C:\\Program Files\\The Quazium\\Data"));
  EXPECT_TRUE(HasLine("Registry key HKEY_CLASSES_ROOT\\Installer\\Products\\" PACKED));
  EXPECT_EQ(pi::TableValuesPresent(), pi::TableValuesWhere(all));
  EXPECT_EQ(FilesPresent(true).size(), 4u);

  RunPass(PassMode::kRemove);
  EXPECT_EQ(ui_.lines, pi::CompleteRemovalLines(windowsFolder_));
  EXPECT_EQ(g_pass.failedCount, 0);
  EXPECT_EQ(pi::TableValuesPresent(), pi::TableValuesWhere(others));
  EXPECT_EQ(FilesPresent(true), std::vector<std::string>{});
  EXPECT_EQ(FilesPresent(false).size(), 2u);
  EXPECT_FALSE(Exists("C:\\Program Files\\The Quazium"));

  HKEY maker = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Brindlewick", 0, KEY_READ, &maker),
            ERROR_SUCCESS);
  if (maker) RegCloseKey(maker);

  RunPass(PassMode::kSearch);
  EXPECT_EQ(ui_.lines, std::vector<std::string>{});
}

bool NamesWow64(const std::string& line) { return line.find("Wow6432Node") != std::string::npos; }

// The product also installed by its 32-bit package (plan_installation.h), written into the 32-bit
// view by plain paths: the x64 program takes both views. Wine's own second names for keys come
// into play here: the 32-bit name of App Paths is a link to the 64-bit key, and
// Software\Wow6432Node\Classes one to Software\Classes\Wow6432Node.
TEST_F(WinPlanPass, TheX64ProgramTakesBothViewsAndEveryKeyUnderOneName) {
  g_run.visits32BitView = true;
  pi::WriteTableRegistry(pi::kValues32, windowsFolder_);
  for (const pi::File& file : pi::kFiles32) {
    CreateFileWithFolders(pi::WithWindowsFolder(file.path, windowsFolder_));
  }
  // Where Wine put the 32-bit classes: below Software\Classes\Wow6432Node, seen in the classes
  // root and through the link.
  HKEY qzp = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "Wow6432Node\\.qzp", 0, KEY_READ, &qzp),
            ERROR_SUCCESS);
  RegCloseKey(qzp);
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Wow6432Node\\Classes\\.qzp", 0, KEY_READ,
                          &qzp),
            ERROR_SUCCESS);
  RegCloseKey(qzp);

  // A search with the deep scan: the stages name the 32-bit traces, and the deep scan finds none
  // of them again, neither under their own names nor through Wine's links.
  RunPass(PassMode::kSearch);
  EXPECT_EQ(g_pass.failedCount, 0);
  EXPECT_TRUE(HasLine("Registry key HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Microsoft\\Windows\\"
                      "CurrentVersion\\Uninstall\\The Quazium V5"));
  EXPECT_TRUE(HasLine("Registry key HKEY_CLASSES_ROOT\\Wow6432Node\\.qzp"));
  const std::string sharedValue = "Registry value " CV "App Paths\\qzhelper.exe\\" PACKED;
  EXPECT_EQ(std::count(ui_.lines.begin(), ui_.lines.end(), sharedValue), 1);
  for (const std::string& line : ui_.lines) {
    EXPECT_EQ(line.find("Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\App Paths"),
              std::string::npos)
        << line;
  }
  const std::size_t stageLines = ui_.lines.size();
  RunStage9DeepScan();
  const std::vector<std::string> deep(ui_.lines.begin() + static_cast<std::ptrdiff_t>(stageLines),
                                      ui_.lines.end());
  for (const std::string& line : deep) EXPECT_FALSE(NamesWow64(line)) << line;
  EXPECT_EQ(pi::ValuesPresent(pi::kValues32),
            pi::ValuesWhere(pi::kValues32, [](const pi::Value&) { return true; }));

  RunPass(PassMode::kRemove);
  EXPECT_EQ(ui_.lines, pi::CompleteRemovalLinesBothViews(windowsFolder_));
  EXPECT_EQ(g_pass.failedCount, 0);
  const auto others = [](const pi::Value& value) { return !value.ours; };
  EXPECT_EQ(pi::TableValuesPresent(), pi::TableValuesWhere(others));
  EXPECT_EQ(pi::ValuesPresent(pi::kValues32), pi::ValuesWhere(pi::kValues32, others));
  for (const pi::File& file : pi::kFiles32) {
    EXPECT_EQ(Exists(pi::WithWindowsFolder(file.path, windowsFolder_)), !file.ours) << file.path;
  }
  EXPECT_FALSE(Exists("C:\\Program Files (x86)\\The Quazium"));

  RunPass(PassMode::kSearch);
  EXPECT_EQ(ui_.lines, std::vector<std::string>{});
}

}  // namespace
