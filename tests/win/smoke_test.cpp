/*
 * Checks that a CStringArray holding "a" reports that it contains "A".
 */
#include <gtest/gtest.h>

#include "engine/pass/string_array.h"

TEST(WinSmoke, StringArrayLinks) {
  CStringArray list;
  list.Add("a");
  EXPECT_TRUE(list.Contains("A"));
}
