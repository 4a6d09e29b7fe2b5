/*
 * Checks FormatVersionText, which builds the version suffix from the two 32-bit halves of the
 * fixed file version and an x64 flag.
 */
#include "app/version_text.h"

#include <gtest/gtest.h>

// For example, ms 0x0004000C gives 4 and 12, and ls 0x012C0007 gives revision 0x012C, which is
// 300; the low word 7 is dropped. Without a fixed record only the x64 part remains, and without a
// resource nothing is shown.
TEST(VersionText, FromTheFixedFileVersion) {
  struct Case {
    const char* name;
    bool haveResource;
    bool haveFixedRecord;
    std::uint32_t ms;
    std::uint32_t ls;
    bool x64;
    const char* expected;
  } cases[] = {
      {"5.0.1.0, x64", true, true, 0x00050000, 0x00010000, true, " V5.0 revision 1 x64 Edition"},
      {"5.0.1.0, x86", true, true, 0x00050000, 0x00010000, false, " V5.0 revision 1"},
      // The build number (low word of the least significant half) is not shown.
      {"4.12.300.7", true, true, 0x0004000C, 0x012C0007, true, " V4.12 revision 300 x64 Edition"},
      // Words are unsigned 16-bit values, shown in full.
      {"65535.65535.65535", true, true, 0xFFFFFFFF, 0xFFFF0000, false,
       " V65535.65535 revision 65535"},
      {"no fixed record, x64", true, false, 0x00050000, 0x00010000, true, " x64 Edition"},
      {"no fixed record, x86", true, false, 0, 0, false, ""},
      {"no version resource", false, true, 0x00050000, 0x00010000, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormatVersionText(c.haveResource, c.haveFixedRecord, c.ms, c.ls, c.x64), c.expected);
  }
}
