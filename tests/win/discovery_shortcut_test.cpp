// Stage 5 against the real registry and file system under Wine: shortcuts made by the shell's own
// link writer (IShellLinkA + IPersistFile) in the prefix's real "Desktop" and "Programs" folders.
//
// C:\QZDiscoveryTest\Apps\The Quazium\Quazapp.exe            the product
// C:\QZDiscoveryTest\Apps\Other\other.exe                    another program
// <Desktop>\The Quazium Test.lnk      -> the product          found; its folder too
// <Desktop>\The Quazium notes.txt                            a user's file: left alone
// <Programs>\QZ Discovery\Sub\The Quazium Help.lnk -> other   found; no folder
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/pass/pass_state.h"
#include "engine/registry/read_registry_path.h"
#include "plan/stages.h"
#include "platform/win_platform.h"
#include "tests/support/saved_globals.h"
#include "tests/win/scratch_files.h"
#include "tests/win/wine_host.h"

namespace {

using Lines = std::vector<std::string>;

const char kShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const std::string kTestRoot = "C:\\QZDiscoveryTest";
const std::string kProductFolder = kTestRoot + "\\Apps\\The Quazium";
const std::string kOtherExe = kTestRoot + "\\Apps\\Other\\other.exe";

class CRecorder : public IPassUi {
 public:
  void YieldToUi() override {}
  void AppendResult(const std::string& text) override { lines.push_back(text); }
  RemovalOptions Options() override { return options; }
  RemovalOptions options;
  Lines lines;
};

void MakeFile(const std::string& path) {
  ASSERT_TRUE(MakeFileWithFolders(path, std::string())) << path;
}

// A shortcut to target at linkPath, written by the shell's own link writer.
void MakeShellLink(const std::string& target, const std::string& linkPath) {
  MakeFolders(linkPath.substr(0, linkPath.rfind('\\')));
  IShellLinkA* link = nullptr;
  ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                         IID_IShellLinkA, reinterpret_cast<void**>(&link))));
  IPersistFile* file = nullptr;
  EXPECT_TRUE(SUCCEEDED(link->SetPath(target.c_str())));
  ASSERT_TRUE(SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))));
  wchar_t wide[MAX_PATH];
  ASSERT_GT(MultiByteToWideChar(CP_ACP, 0, linkPath.c_str(), -1, wide, MAX_PATH), 0);
  EXPECT_TRUE(SUCCEEDED(file->Save(wide, TRUE)));
  file->Release();
  link->Release();
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

class ShortcutStageUnderWine : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    g_platform = &platform;
    g_ui = &ui;
    g_pass = CPassState{};
    ui.options =
        RemovalOptions{RemovalType::kComplete, WhatToRemove::kFilesToo, PassMode::kSearch, false};
    desktop = ReadRegistryPath(kHkeyCurrentUser, kShellFolders, "Desktop");
    programs = ReadRegistryPath(kHkeyCurrentUser, kShellFolders, "Programs");
    ASSERT_FALSE(desktop.empty());
    ASSERT_FALSE(programs.empty());
    productLink = desktop + "\\The Quazium Test.lnk";
    notes = desktop + "\\The Quazium notes.txt";
    otherLink = programs + "\\QZ Discovery\\Sub\\The Quazium Help.lnk";
    MakeFile(kProductFolder + "\\Quazapp.exe");
    MakeFile(kOtherExe);
    MakeFile(notes);
    MakeShellLink(kProductFolder + "\\Quazapp.exe", productLink);
    MakeShellLink(kOtherExe, otherLink);
  }
  void TearDown() override {
    DeleteFileA(productLink.c_str());
    DeleteFileA(notes.c_str());
    DeleteScratchTree(programs + "\\QZ Discovery");
    DeleteScratchTree(kTestRoot);
    CoUninitialize();
  }

  CSavedGlobals saved;
  CWin32Platform platform;
  CRecorder ui;
  std::string desktop, programs, productLink, notes, otherLink;
};

// The Start-menu folders that held only the other link are found with it.
TEST_F(ShortcutStageUnderWine, SearchReportsTheShellsLinksAndTheirApplicationFolder) {
  RunStage5Shortcuts();
  EXPECT_EQ(ui.lines, (Lines{"File " + otherLink, "Folder " + programs + "\\QZ Discovery\\Sub",
                             "Folder " + programs + "\\QZ Discovery", "Folder " + kProductFolder,
                             "File " + productLink}));
  EXPECT_TRUE(Exists(productLink));
  EXPECT_TRUE(Exists(otherLink));
  EXPECT_TRUE(Exists(kProductFolder + "\\Quazapp.exe"));
  EXPECT_EQ(g_pass.failedCount, 0);
}

TEST_F(ShortcutStageUnderWine, RemovalTakesTheLinksAndTheFolderButNotTheUsersFile) {
  ui.options.passMode = PassMode::kRemove;
  RunStage5Shortcuts();
  EXPECT_EQ(ui.lines, (Lines{"Removed file " + otherLink,
                             "Removed folder " + programs + "\\QZ Discovery\\Sub",
                             "Removed folder " + programs + "\\QZ Discovery",
                             "Removed folder " + kProductFolder, "Removed file " + productLink}));
  EXPECT_FALSE(Exists(programs + "\\QZ Discovery"));
  EXPECT_FALSE(Exists(productLink));
  EXPECT_FALSE(Exists(otherLink));
  EXPECT_FALSE(Exists(kProductFolder));
  EXPECT_TRUE(Exists(kOtherExe));
  EXPECT_TRUE(Exists(notes));
  EXPECT_EQ(g_pass.failedCount, 0);
}

// No walk follows a link: a link in the Programs folder back to the Programs folder, and a link on
// the desktop to a folder elsewhere that holds a shortcut of the product, which stays.
TEST_F(ShortcutStageUnderWine, FolderLinksAreNotEntered) {
  const std::string loop = programs + "\\QZ Loop";
  const std::string elsewhere = kTestRoot + "\\Elsewhere";
  const std::string outside = elsewhere + "\\The Quazium Outside.lnk";
  const std::string desktopLink = desktop + "\\QZ Elsewhere";
  MakeShellLink(kProductFolder + "\\Quazapp.exe", outside);
  if (!MakeFolderLink(loop, programs) || !MakeFolderLink(desktopLink, elsewhere))
    GTEST_SKIP() << "no directory link can be made here";
  ui.options.passMode = PassMode::kRemove;

  RunStage5Shortcuts();

  RemoveFolderLink(loop);
  RemoveFolderLink(desktopLink);
  EXPECT_EQ(ui.lines, (Lines{"Removed file " + otherLink,
                             "Removed folder " + programs + "\\QZ Discovery\\Sub",
                             "Removed folder " + programs + "\\QZ Discovery",
                             "Removed folder " + kProductFolder, "Removed file " + productLink}));
  EXPECT_TRUE(Exists(outside));
}

}  // namespace
