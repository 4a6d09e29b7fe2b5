// Texts of a double-byte code page (932), where a character's trail byte may equal an ASCII
// letter or the backslash: searches find whole characters only, and no backslash is cut from
// inside a character. Natively the lead bytes of code page 932 are switched on for these tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "discovery/registry_scan.h"
#include "plan/stages.h"
#include "platform/ansi_text.h"
#include "platform/ansi_text_native.h"
#include "tests/support/recording_ui.h"

namespace {

// Code page 932 for one test; Windows-1252 again afterwards.
struct CCodePage932 {
  CCodePage932() { SetNativeAnsiCodePage(932); }
  ~CCodePage932() { SetNativeAnsiCodePage(1252); }
};

// Two characters whose trail bytes are ASCII: "\x83Q" (lead 0x83, trail 'Q') and "\x95\x5C"
// (the character for "table", whose trail byte is the backslash).
const std::string kTrailQ = "\x83Q";
const std::string kTrailBackslash = "\x95\x5C";

TEST(DoubleByteTexts, SearchesFindWholeCharactersOnly) {
  CCodePage932 codePage;
  const std::string npos = "none";
  const auto At = [&](std::size_t at) { return at == std::string::npos ? npos : std::to_string(at); };
  struct Case {
    const char* label;
    std::string found;
    std::string expected;
  } cases[] = {
      {"a name after a trail byte", At(FindAnsi(kTrailQ + "UAZIUM", "QUAZIUM")), npos},
      {"the same name as whole characters", At(FindAnsi(kTrailQ + "QUAZIUM", "QUAZIUM")), "2"},
      {"a later whole match after a false one",
       At(FindAnsi(kTrailQ + "UAZIUM QUAZIUM", "QUAZIUM")), "9"},
      {"a backslash that is a trail byte", At(FindLastCharAnsi("C:\\Apps\\" + kTrailBackslash, '\\')),
       "7"},
      {"the suffix after a trail-byte backslash",
       EndsWithAnsi("C:\\" + kTrailBackslash + "Quazapp.exe", "\\Quazapp.exe") ? "yes" : "no", "no"},
      {"the suffix after a real backslash",
       EndsWithAnsi("C:\\" + kTrailBackslash + "\\Quazapp.exe", "\\Quazapp.exe") ? "yes" : "no",
       "yes"},
      {"trailing backslashes", TrimTrailingCharAnsi("C:\\Apps\\" + kTrailBackslash + "\\\\", '\\'),
       "C:\\Apps\\" + kTrailBackslash},
      {"a trail byte at the end stays", TrimTrailingCharAnsi("C:\\Apps\\" + kTrailBackslash, '\\'),
       "C:\\Apps\\" + kTrailBackslash},
      {"upper case leaves a character's trail byte", UpperAnsi("\x83q" "a"), "\x83q" "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.found, c.expected);
  }
}

// The product's name inside a double-byte character is not the product's name; in Windows-1252
// the same bytes are two characters and do name it.
TEST(DoubleByteTexts, TheProductNameIsNotFoundAcrossACharactersBoundary) {
  EXPECT_TRUE(MentionsProduct(kTrailQ + "uazium"));
  CCodePage932 codePage;
  EXPECT_FALSE(MentionsProduct(kTrailQ + "uazium"));
  EXPECT_TRUE(MentionsProduct(kTrailQ + "Quazium"));
  EXPECT_FALSE(MentionsProduct("Q" + std::string("\x83") + "uazapp.exe"));
}

// An install location whose last character ends in the byte 0x5C, written with and without a
// trailing backslash: the folder is asked for whole, never with its last character cut.
TEST(DoubleByteTexts, AnInstallLocationKeepsItsLastCharacter) {
  CCodePage932 codePage;
  const std::string folder = "C:\\Apps\\" + kTrailBackslash;
  for (const std::string& location : {folder, folder + "\\"}) {
    SCOPED_TRACE(location);
    CPassFixture fixture;
    fixture.ui.options.passMode = PassMode::kSearch;
    fixture.platform.AddFile(folder + "\\Quazapp.exe");
    fixture.platform.SetString(kHkeyLocalMachine,
                               "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\The Quazium",
                               "InstallLocation", location);
    RunStage1UninstallEntries();
    EXPECT_EQ(fixture.ui.lines,
              (std::vector<std::string>{"Registry key HKEY_LOCAL_MACHINE\\Software\\Microsoft\\"
                                        "Windows\\CurrentVersion\\Uninstall\\The Quazium",
                                        "Folder " + folder}));
  }
}

}  // namespace
