#include "app/peek_throttle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// One question of the pump at a time on a millisecond clock: what the throttle answers, and what
// the queue holds if it is asked.
struct Ask {
  std::uint64_t at;
  bool queueHasMessage;
  bool expectPeek;
  bool takeMessage = false;  // the pump then takes a message from the queue
};

TEST(PeekThrottle, TrustsAnEmptyQueueForTenMilliseconds) {
  struct Case {
    const char* name;
    std::vector<Ask> asks;
  } cases[] = {
      {"the first question always peeks", {{1000, false, true}}},
      {"an empty peek is trusted until 10 ms have passed",
       {{1000, false, true}, {1001, true, false}, {1009, true, false}, {1010, true, true}}},
      {"a peek that found a message is not trusted",
       {{1000, true, true}, {1000, true, true}, {1001, false, true}, {1002, false, false}}},
      {"a message taken from the queue ends the trust",
       {{1000, false, true}, {1003, true, false, true}, {1003, false, true}}},
      {"a clock read in a different order peeks",  // the unsigned difference is huge
       {{1000, false, true}, {999, false, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPeekThrottle throttle;
    for (const Ask& ask : c.asks) {
      SCOPED_TRACE(ask.at);
      const bool due = throttle.PeekIsDue(ask.at);
      EXPECT_EQ(due, ask.expectPeek);
      if (due) throttle.Peeked(ask.queueHasMessage, ask.at);
      if (ask.takeMessage) throttle.MessageTaken();
    }
  }
}

}  // namespace
