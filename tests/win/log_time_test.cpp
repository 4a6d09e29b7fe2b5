// The log's time stamp against the Windows C runtime's own ctime text.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

#include "app/results_log.h"

TEST(LogTime, MatchesTheRuntimesCtimeWithoutLineFeed) {
  // Local time is whatever the prefix says; ctime and the log stamp must agree whatever it is.
  const std::int64_t times[] = {
      1173189909,  // Tue Mar 06 2007: a one-digit day
      1797394385,  // Wed Dec 16 2026
      0,
      951782400,  // Feb 29 2000
  };
  for (const std::int64_t seconds : times) {
    SCOPED_TRACE(seconds);
    const std::time_t time = static_cast<std::time_t>(seconds);
    const char* runtime = std::ctime(&time);
    if (runtime == nullptr) {
      // Before the epoch in a zone east of UTC the runtime refuses; so must the log stamp.
      EXPECT_EQ(LogTimeText(seconds), "");
      continue;
    }
    std::string expected = runtime;
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(expected.back(), '\n');
    expected.pop_back();
    EXPECT_EQ(LogTimeText(seconds), expected);
  }
}

TEST(LogTime, TwoDigitDayInUtc) {
  _putenv("TZ=UTC0");
  _tzset();
  EXPECT_EQ(LogTimeText(1173189909), "Tue Mar 06 14:05:09 2007");
  _putenv("TZ=");
  _tzset();
}
