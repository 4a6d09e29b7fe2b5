#include "engine/string_array.h"

#include <gtest/gtest.h>

TEST(StringArray, FindsWithLetterCaseIgnoredButNothingElse) {
  CStringArray list;
  list.Add("C:\\Program Files\\The Quazium");
  list.Add("HKEY_LOCAL_MACHINE\\Software\\\xC9tude");  // E acute, Windows-1252
  struct Case {
    const char* candidate;
    int expected;
  } cases[] = {
      {"c:\\program files\\the quazium", 0},
      {"C:\\PROGRAM FILES\\THE QUAZIUM", 0},
      {"C:\\Program Files\\The Quazium\\", -1},  // a trailing backslash is another entry
      {"C:\\Program Files\\The Quazium ", -1},
      {"hkey_local_machine\\software\\\xE9tude", 1},  // e acute folds to E acute
      {"", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.candidate);
    EXPECT_EQ(list.Find(c.candidate), c.expected);
  }
}
