// Names that the process's code page cannot hold (a code page such as 1252, where the manifest's
// request for UTF-8 is not honoured): the platform hands such a name on only in a lossy form, with
// '?' for each character it cannot hold, and every walk gives the item one failure line, named by
// that form, and does nothing else to it: no call ever takes the lossy form as a name or a path,
// so its '?' never reaches a search as a wildcard.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "discovery/registry_scan.h"
#include "discovery/shortcut_scan.h"
#include "engine/pass/known_products.h"
#include "engine/registry/read_registry_path.h"
#include "engine/registry/registry_names.h"
#include "engine/removal/removal.h"
#include "plan/stages.h"
#include "platform/handles.h"
#include "tests/support/recording_ui.h"

namespace {

using Lines = std::vector<std::string>;

const std::string kCyrillic = "\xD0\xAF\xD1\x89\xD0\xB8\xD0\xBA";  // four letters: "????"
const std::string kCjk = "\xE8\xA8\xAD\xE5\xAE\x9A";               // two characters: "??"
const std::string kLatin1 = "Caf\xC3\xA9";  // within the code page: handed on as it is

const char kProduct[] = "Software\\Brindlewick\\The Quazium";
const char kUninstall[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\The Quazium";
const char kShellFolders[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const char kCommonPrograms[] = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs";

struct NarrowFixture : CPassFixture {
  NarrowFixture() { platform.SetNamesOutsideCodePage(true); }
};

// The calls that named a path or name with a '?' in it: the lossy forms must reach none.
Lines CallsWithLossyNames(const CMemoryPlatform& platform) {
  Lines calls;
  for (const std::string& call : platform.CallLog())
    if (call.find('?') != std::string::npos) calls.push_back(call);
  return calls;
}

// The platform's side: names, string data, file entries and expansions in both forms.
TEST(NamesOutsideCodePage, PlatformHandsOnLossyFormsAndSaysSo) {
  NarrowFixture fixture;
  CMemoryPlatform& p = fixture.platform;
  p.SetString(kHkeyCurrentUser, "Software\\K\\" + kCjk, kCyrillic, "D:\\" + kCjk);
  p.SetString(kHkeyCurrentUser, "Software\\K\\" + kCjk, kLatin1, "D:\\" + kCjk);
  p.SetString(kHkeyCurrentUser, "Software\\K\\" + kCjk, "Binary", kCjk, kRegBinary);
  p.AddFile("C:\\F\\" + kCyrillic + ".txt");
  p.AddFile("C:\\F\\" + kLatin1 + ".txt");
  p.SetEnvironment("USERPROFILE", "C:\\Users\\" + kCyrillic);

  CRegKey key;
  ASSERT_EQ(p.RegOpenKeyExA(kHkeyCurrentUser, "Software\\K", 0, kKeyRead, key.Put()), 0);
  char name[64];
  std::uint32_t length = sizeof name;
  EXPECT_EQ(p.RegEnumKeyExA(key.Get(), 0, name, &length), kErrorNoUnicodeTranslation);
  EXPECT_EQ(std::string(name, length), "??");
  length = 2;  // a lossy name that does not fit is 234, as any other
  EXPECT_EQ(p.RegEnumKeyExA(key.Get(), 0, name, &length), kErrorMoreData);

  CRegKey sub;
  ASSERT_EQ(p.RegOpenKeyExA(key.Get(), kCjk, 0, kKeyRead, sub.Put()), 0);
  const struct {
    std::uint32_t index;
    long status;
    std::string name;
    std::string data;
  } values[] = {
      {0, kErrorNoUnicodeTranslation, "????", "D:\\??"},
      {1, kErrorNoUnicodeTranslation, kLatin1, "D:\\??"},  // the name converts, the data not
      {2, kErrorSuccess, "Binary", kCjk},                  // bytes are never converted
  };
  for (const auto& v : values) {
    SCOPED_TRACE(v.index);
    char data[64] = {};
    std::uint32_t size = sizeof data;
    length = sizeof name;
    std::uint32_t type = 0;
    const long status = p.RegEnumValueA(sub.Get(), v.index, name, &length, &type,
                                        reinterpret_cast<std::uint8_t*>(data), &size);
    EXPECT_EQ(status, v.status);
    EXPECT_EQ(std::string(name, length), v.name);
    EXPECT_EQ(std::string(data, v.data.size()), v.data);
  }
  // A string value's size alone is asked without a failure; its data then says 1113.
  std::uint32_t size = 0;
  EXPECT_EQ(p.RegQueryValueExA(sub.Get(), kLatin1, nullptr, nullptr, &size), kErrorSuccess);
  EXPECT_EQ(size, 6u);  // "D:\??" and its terminator
  char data[16] = {};
  EXPECT_EQ(p.RegQueryValueExA(sub.Get(), kLatin1, nullptr,
                               reinterpret_cast<std::uint8_t*>(data), &size),
            kErrorNoUnicodeTranslation);
  EXPECT_EQ(std::string(data), "D:\\??");

  Lines files;
  CCrtFind find;
  FindEntry entry;
  for (bool found = p.CrtFindFirst("C:\\F\\*.txt", &entry, find.Put()) == 0; found;
       found = p.CrtFindNext(find.Get(), &entry) == 0) {
    files.push_back(entry.name + (entry.nameNotInCodePage ? " lossy" : ""));
  }
  EXPECT_EQ(files, (Lines{kLatin1 + ".txt", "????.txt lossy"}));

  std::string expanded;
  EXPECT_EQ(p.ExpandEnvironmentTextA("%USERPROFILE%\\Desktop", &expanded),
            kErrorNoUnicodeTranslation);
  EXPECT_EQ(expanded, "C:\\Users\\????\\Desktop");
  EXPECT_EQ(p.ExpandEnvironmentStringsA("%USERPROFILE%", nullptr, 0), 0u);  // never a lossy path

  // Without the mode every name converts: the calls are as before.
  p.SetNamesOutsideCodePage(false);
  length = sizeof name;
  EXPECT_EQ(p.RegEnumKeyExA(key.Get(), 0, name, &length), kErrorSuccess);
  EXPECT_EQ(std::string(name, length), kCjk);
  EXPECT_EQ(p.ExpandEnvironmentTextA("%USERPROFILE%", &expanded), kErrorSuccess);
  EXPECT_EQ(expanded, "C:\\Users\\" + kCyrillic);
}

// Each walk meets names the code page cannot hold beside names it can, and a look-alike: a plain
// name that the lossy form, read as a wildcard, would match. Every such item gets its line and
// stays, the look-alike stays, everything else goes.
TEST(NamesOutsideCodePage, EveryWalkReportsSuchItemsAndLeavesThem) {
  const std::string hkcu = std::string("HKEY_CURRENT_USER\\") + kProduct;
  const std::string hklmUninstall = std::string("HKEY_LOCAL_MACHINE\\") + kUninstall;
  struct Case {
    const char* walk;
    std::function<void(CMemoryPlatform&)> build;
    std::function<void()> run;
    Lines lines;
    int failures;
    std::vector<std::string> staying;  // paths that must still exist ("HKCU:" for keys)
    std::vector<std::string> gone;
  };
  const Case cases[] = {
      // The Quazium\Docs       value "????" (Cyrillic), subkey Inner
      // The Quazium\Other
      // The Quazium\Profiles   subkeys "??" (CJK) and Plain
      {"key-tree removal",
       [](CMemoryPlatform& p) {
         p.SetString(kHkeyCurrentUser, std::string(kProduct) + "\\Docs", kCyrillic, "x");
         p.AddKey(kHkeyCurrentUser, std::string(kProduct) + "\\Docs\\Inner");
         p.AddKey(kHkeyCurrentUser, std::string(kProduct) + "\\Other");
         p.AddKey(kHkeyCurrentUser, std::string(kProduct) + "\\Profiles\\" + kCjk);
         p.AddKey(kHkeyCurrentUser, std::string(kProduct) + "\\Profiles\\Plain");
       },
       [] {
         RemoveRegistryKeyTree(kHkeyCurrentUser, "Software\\Brindlewick", "The Quazium",
                               OpenFailures::kQuiet);
       },
       {"Unable to remove registry value " + hkcu + "\\Docs\\???? (name not in the code page)",
        "Unable to remove registry key " + hkcu + "\\Docs (holds a name not in the code page)",
        "Removed registry key " + hkcu + "\\Other",
        "Removed registry key " + hkcu + "\\Profiles\\Plain",
        "Unable to remove registry key " + hkcu + "\\Profiles\\?? (name not in the code page)",
        "Unable to remove registry key " + hkcu + "\\Profiles (RegDeleteKey returned 5)",
        "Unable to remove registry key " + hkcu + " (RegDeleteKey returned 5)"},
       5,
       {"HKCU:" + std::string(kProduct) + "\\Docs\\Inner",
        "HKCU:" + std::string(kProduct) + "\\Profiles\\" + kCjk},
       {"HKCU:" + std::string(kProduct) + "\\Other",
        "HKCU:" + std::string(kProduct) + "\\Profiles\\Plain"}},
      // C:\Apps\Q\Ящик\a.txt, C:\Apps\Q\設定.ini, C:\Apps\Q\Data\b.txt (matches "????"),
      // C:\Apps\Q\run.exe
      {"folder-tree removal",
       [](CMemoryPlatform& p) {
         p.AddFile("C:\\Apps\\Q\\" + kCyrillic + "\\a.txt");
         p.AddFile("C:\\Apps\\Q\\" + kCjk + ".ini");
         p.AddFile("C:\\Apps\\Q\\Data\\b.txt");
         p.AddFile("C:\\Apps\\Q\\run.exe");
       },
       [] { RemoveFolderTree("C:\\Apps\\Q", FileKind::kApplication); },
       {"Removed folder C:\\Apps\\Q\\Data",  // then the entries in listing order
        "Unable to remove file C:\\Apps\\Q\\??.ini (name not in the code page)",
        "Unable to remove folder C:\\Apps\\Q\\???? (name not in the code page)",
        "Unable to remove folder C:\\Apps\\Q (errno 41)"},
       3,
       {"C:\\Apps\\Q\\" + kCyrillic + "\\a.txt", "C:\\Apps\\Q\\" + kCjk + ".ini"},
       {"C:\\Apps\\Q\\Data", "C:\\Apps\\Q\\run.exe"}},
      // Uninstall\The Quazium  InstallLocation = C:\Apps\Ящик; C:\Apps\Data is another folder
      {"install folder of an uninstall entry",
       [](CMemoryPlatform& p) {
         p.SetString(kHkeyLocalMachine, kUninstall, "InstallLocation",
                     "C:\\Apps\\" + kCyrillic + "\\");
         p.AddFile("C:\\Apps\\" + kCyrillic + "\\quazapp.exe");
         p.AddFile("C:\\Apps\\Data\\other.exe");
       },
       [] { RunStage1UninstallEntries(); },
       {"Removed registry key " + hklmUninstall,
        "Unable to remove folder C:\\Apps\\???? (name not in the code page)"},
       1,
       {"C:\\Apps\\" + kCyrillic + "\\quazapp.exe", "C:\\Apps\\Data\\other.exe"},
       {"HKLM:" + std::string(kUninstall)}},
      // A desktop in a profile named in Cyrillic (C:\Users\Ящик, beside C:\Users\Data), through
      // User Shell Folders and Shell Folders; a product shortcut with a CJK name in the common
      // Programs folder.
      {"shortcut folders",
       [](CMemoryPlatform& p) {
         p.SetEnvironment("USERPROFILE", "C:\\Users\\" + kCyrillic);
         p.SetString(kHkeyCurrentUser, kShellFolders, "Desktop",
                     "C:\\Users\\" + kCyrillic + "\\Desktop");
         p.SetString(kHkeyCurrentUser,
                     "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
                     "Desktop", "%USERPROFILE%\\Desktop", kRegExpandSz);
         p.SetString(kHkeyLocalMachine, kShellFolders, "Common Programs", kCommonPrograms);
         p.AddFile("C:\\Users\\" + kCyrillic + "\\Desktop\\The Quazium.lnk");
         p.AddFile("C:\\Users\\Data\\Desktop\\The Quazium.lnk");
         p.AddFile(std::string(kCommonPrograms) + "\\The Quazium " + kCjk + ".lnk");
       },
       [] { RunStage5Shortcuts(); },
       {"Unable to remove file " + std::string(kCommonPrograms) +
            "\\The Quazium ??.lnk (name not in the code page)",
        "Unable to remove folder C:\\Users\\????\\Desktop (name not in the code page)"},
       2,
       {"C:\\Users\\" + kCyrillic + "\\Desktop\\The Quazium.lnk",
        "C:\\Users\\Data\\Desktop\\The Quazium.lnk",
        std::string(kCommonPrograms) + "\\The Quazium " + kCjk + ".lnk"},
       {}},
      // Software\Vendor\Other  value "Quazium Ящик"; keys Vendor\Quazium 設定 and Vendor\設定
      // (the last not the product's as far as its letters tell)
      {"deep scan",
       [](CMemoryPlatform& p) {
         BuildKnownProductTable();
         p.SetString(kHkeyCurrentUser, "Software\\Vendor\\Other", "Quazium " + kCyrillic, "");
         p.AddKey(kHkeyCurrentUser, "Software\\Vendor\\Quazium " + kCjk);
         p.AddKey(kHkeyCurrentUser, "Software\\Vendor\\" + kCjk);
       },
       [] { ScanRegistryForProduct(kHkeyCurrentUser, "Software", ScanPurpose::kReportMatches); },
       {"Unable to remove registry value HKEY_CURRENT_USER\\Software\\Vendor\\Other\\Quazium ???? "
        "(name not in the code page)",
        "Unable to remove registry key HKEY_CURRENT_USER\\Software\\Vendor\\Quazium ?? "
        "(name not in the code page)"},
       2,
       {"HKCU:Software\\Vendor\\Quazium " + kCjk, "HKCU:Software\\Vendor\\" + kCjk},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.walk);
    for (const PassMode passMode : {PassMode::kRemove, PassMode::kSearch}) {
      SCOPED_TRACE(passMode == PassMode::kRemove ? "removing" : "searching");
      NarrowFixture fixture;
      fixture.ui.options.passMode = passMode;
      c.build(fixture.platform);
      fixture.platform.ClearCallLog();
      c.run();
      if (passMode == PassMode::kRemove) {
        EXPECT_EQ(fixture.ui.lines, c.lines);
        for (const std::string& path : c.gone) {
          const bool exists = path.rfind("HKCU:", 0) == 0
                                  ? fixture.platform.KeyExists(kHkeyCurrentUser, path.substr(5))
                              : path.rfind("HKLM:", 0) == 0
                                  ? fixture.platform.KeyExists(kHkeyLocalMachine, path.substr(5))
                                  : fixture.platform.PathExists(path);
          EXPECT_FALSE(exists) << path;
        }
      } else {
        // A search lists the same items as failures, each in its own line.
        int lossyLines = 0;
        for (const std::string& line : fixture.ui.lines)
          lossyLines += line.find("(name not in the code page)") != std::string::npos ? 1 : 0;
        int expectedLossy = 0;
        for (const std::string& line : c.lines)
          expectedLossy += line.find("(name not in the code page)") != std::string::npos ? 1 : 0;
        EXPECT_EQ(lossyLines, expectedLossy);
      }
      if (passMode == PassMode::kRemove) {
        EXPECT_EQ(g_pass.failedCount, c.failures);
      }
      for (const std::string& path : c.staying) {
        const bool exists = path.rfind("HKCU:", 0) == 0
                                ? fixture.platform.KeyExists(kHkeyCurrentUser, path.substr(5))
                                : fixture.platform.PathExists(path);
        EXPECT_TRUE(exists) << path;
      }
      EXPECT_EQ(CallsWithLossyNames(fixture.platform), Lines{});
      EXPECT_EQ(fixture.platform.OpenHandleCount(), 0);
    }
  }
}

// A path read from the registry: its lossy form comes out only where the caller asks for it.
TEST(NamesOutsideCodePage, RegistryPathGivesLossyFormOnlyOnRequest) {
  NarrowFixture fixture;
  CMemoryPlatform& p = fixture.platform;
  p.SetEnvironment("USERPROFILE", "C:\\Users\\" + kCyrillic);
  p.SetEnvironment("APPS", "C:\\Apps");
  const struct {
    const char* value;
    std::string data;
    std::uint32_t type;
    std::string path;
    std::string lossy;
  } cases[] = {
      {"plain lossy", "D:\\" + kCjk, kRegSz, "", "D:\\??"},
      {"expanded lossy", "%USERPROFILE%\\Desktop", kRegExpandSz, "", "C:\\Users\\????\\Desktop"},
      {"data and expansion lossy", "%APPS%\\" + kCjk, kRegExpandSz, "", "C:\\Apps\\??"},
      {"exact", "%APPS%\\" + kLatin1, kRegExpandSz, "C:\\Apps\\" + kLatin1, ""},
      {"unknown variable", "%NONE%\\x", kRegExpandSz, "%NONE%\\x", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    p.SetString(kHkeyCurrentUser, "Software\\P", c.value, c.data, c.type);
    std::string lossy = "stale";
    EXPECT_EQ(ReadRegistryPath(kHkeyCurrentUser, "Software\\P", c.value, &lossy), c.path);
    EXPECT_EQ(lossy, c.lossy);
    EXPECT_EQ(ReadRegistryPath(kHkeyCurrentUser, "Software\\P", c.value), c.path);
  }
}

}  // namespace
