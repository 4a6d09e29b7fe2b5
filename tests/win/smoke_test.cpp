#include <gtest/gtest.h>

#include "engine/string_array.h"

TEST(WinSmoke, StringArrayLinks) {
  CStringArray list;
  list.Add("a");
  EXPECT_TRUE(list.Contains("A"));
}
