// The already-handled lists' lookup, natively (Windows-1252 rules) and under Wine (the system's
// ANSI code page and upper-case table, Windows-1252 in the test prefix): the same table must hold
// for both.
#include "engine/pass/string_array.h"

#include <gtest/gtest.h>

#include "platform/ansi_text.h"

TEST(StringArray, FindsWithLetterCaseIgnoredButNothingElse) {
  CStringArray list;
  list.Add("C:\\Program Files\\The Quazium");
  list.Add("HKEY_LOCAL_MACHINE\\Software\\\xC9tude");  // E acute, Windows-1252
  list.Add("c:\\program files\\THE QUAZIUM");            // the same entry again, other case
  list.Add("\x8A\x9F");                                  // S caron, Y diaeresis (upper case)
  list.Add("");
  struct Case {
    const char* candidate;
    int expected;
  } cases[] = {
      {"c:\\program files\\the quazium", 0},  // the first of equal entries
      {"C:\\PROGRAM FILES\\THE QUAZIUM", 0},
      {"C:\\Program Files\\The Quazium\\", -1},  // a trailing backslash is another entry
      {"C:\\Program Files\\The Quazium ", -1},
      {"C:\\Program Files\\The Quaziu", -1},
      {"hkey_local_machine\\software\\\xE9tude", 1},  // e acute folds to E acute
      {"hkey_local_machine\\software\\etude", -1},    // an accent is not a letter case
      {"\x9A\xFF", 3},                                // s caron, y diaeresis
      {"", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.candidate);
    EXPECT_EQ(list.Find(c.candidate), c.expected);
    // The index and the comparison agree.
    bool equalToSome = false;
    for (const std::string& entry : list) equalToSome |= EqualNoCaseAnsi(entry, c.candidate);
    EXPECT_EQ(equalToSome, c.expected >= 0);
  }

  list.RemoveAll();
  EXPECT_EQ(list.GetSize(), 0u);
  EXPECT_EQ(list.Find("C:\\Program Files\\The Quazium"), -1);
  list.Add("x");
  EXPECT_EQ(list.Find("X"), 0);
}

TEST(AnsiLetterCase, UpperCaseOfAsciiAndCodePageTexts) {
  struct Case {
    const char* text;
    const char* upper;
  } cases[] = {
      {"", ""},
      {"hkey_local_machine\\Software\\quazapp.exe {c0de}-09_@[`{~", "HKEY_LOCAL_MACHINE\\SOFTWARE\\QUAZAPP.EXE {C0DE}-09_@[`{~"},
      {"\xE9tude", "\xC9TUDE"},            // e acute: the code page's own letters
      {"qzi \xFF\x9A", "QZI \x9F\x8A"},    // y diaeresis, s caron
      {"\xD7\xF7\xDF", "\xD7\xF7\xDF"},    // multiplication and division signs, sharp s
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(UpperAnsi(c.text), c.upper);
    EXPECT_EQ(FoldCaseAnsi(c.text), FoldCaseAnsi(c.upper));
    EXPECT_TRUE(EqualNoCaseAnsi(c.text, c.upper));
  }
  EXPECT_FALSE(EqualNoCaseAnsi("quazium", "quaziun"));
  EXPECT_FALSE(EqualNoCaseAnsi("quazium", "quazium "));
}
