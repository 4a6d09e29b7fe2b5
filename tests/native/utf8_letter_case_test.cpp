// Letter case of names in UTF-8 (code page 65001): the registry and NTFS take "Ä" and "ä", "И" and
// "и" for one name, and so must every lookup of the tool that ignores letter case. Natively the
// letter case of code page 65001 is switched on for these tests.
#include <gtest/gtest.h>

#include <string>

#include "engine/folders/protected_folders.h"
#include "engine/pass/string_array.h"
#include "platform/ansi_text.h"
#include "platform/ansi_text_native.h"
#include "platform/handles.h"
#include "tests/support/recording_ui.h"

namespace {

// Code page 65001 for one test; Windows-1252 again afterwards.
struct CCodePageUtf8 {
  CCodePageUtf8() { SetNativeAnsiCodePage(65001); }
  ~CCodePageUtf8() { SetNativeAnsiCodePage(1252); }
};

TEST(Utf8LetterCase, NamesEqualWithCaseIgnored) {
  CCodePageUtf8 codePage;
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"\xC3\x84pfel", "\xC3\xA4PFEL", true},                     // Äpfel, äPFEL
      {"\xD0\x98\xD0\xBC\xD1\x8F", "\xD0\xB8\xD0\x9C\xD0\xAF", true},  // Имя, иМЯ (U+044F, U+042F)
      {"\xD1\x91\xD0\xB6", "\xD0\x81\xD0\x96", true},             // ёж, ЁЖ (U+0451, U+0401)
      {"caf\xC3\xA9", "CAF\xC3\x89", true},                       // café, CAFÉ
      {"\xC3\x84", "\xC3\x96", false},                            // Ä, Ö
      {"\xC3\xB7", "\xC3\x97", false},                            // ÷ and × are no letters
      {"\xD0\xB8", "\xD0\x98\xD0\x98", false},                    // и, ИИ
      {"stra\xC3\x9F" "e", "STRASSE", false},                     // ß is not SS to the registry
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(EqualNoCaseAnsi(c.a, c.b), c.equal);
    EXPECT_EQ(FoldCaseAnsi(c.a) == FoldCaseAnsi(c.b), c.equal);
    EXPECT_EQ(UpperAnsi(c.a) == UpperAnsi(c.b), c.equal);
  }
}

// The handled lists, the in-memory registry and files, and the protected folders, each asked for
// a name in the other letter case.
TEST(Utf8LetterCase, LookupsFindTheOtherLetterCase) {
  CCodePageUtf8 codePage;
  CPassFixture fixture;
  const std::string upper = "\xD0\x94\xD0\x9E\xD0\x9C \xC3\x84";  // ДОМ Ä
  const std::string lower = "\xD0\xB4\xD0\xBE\xD0\xBC \xC3\xA4";  // дом ä

  CStringArray handled;
  handled.Add("C:\\" + upper + "\\Quazium");
  EXPECT_TRUE(handled.Contains("c:\\" + lower + "\\QUAZIUM"));
  EXPECT_FALSE(handled.Contains("c:\\" + lower + "\\QUAZIUM\\x"));

  fixture.platform.AddKey(kHkeyCurrentUser, "Software\\" + upper);
  CRegKey key;
  EXPECT_EQ(g_platform->RegOpenKeyExA(kHkeyCurrentUser, "Software\\" + lower, 0, kKeyRead,
                                      key.Put()),
            kErrorSuccess);
  fixture.platform.AddFolder("C:\\" + upper);
  std::uint32_t attributes = 0;
  EXPECT_TRUE(g_platform->GetFileAttributesA("C:\\" + lower, &attributes));

  const std::string profile = "E:\\Profiles\\" + upper;
  fixture.platform.SetString(
      kHkeyLocalMachine, "Software\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\S-1-5-21-7",
      "ProfileImagePath", profile);
  fixture.platform.AddFolder(profile + "\\Quazium");
  EXPECT_TRUE(IsProtectedFolder(profile));
  EXPECT_TRUE(IsProtectedFolder("e:\\profiles\\" + lower));
  EXPECT_FALSE(IsProtectedFolder("e:\\profiles\\" + lower + "\\Quazium"));
}

}  // namespace
