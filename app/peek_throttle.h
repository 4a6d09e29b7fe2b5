// How often the pump really asks the message queue.
//
// Under Wine every PeekMessageA is a round trip to the wineserver, as dear as a registry call, and
// the pump is asked before every value and every subkey of a registry walk. A peek that found the
// queue empty is therefore trusted for a short time: user input (Pause, Close, painting) is seen
// at most kTrustMilliseconds late, and the walk makes one peek per interval instead of several per
// key. A peek that found a message, and every message taken from the queue, end the trust, so a
// burst of messages is handled in one go.
#pragma once

#include <cstdint>

class CPeekThrottle {
 public:
  static constexpr std::uint64_t kTrustMilliseconds = 10;

  // True when the queue must be asked now; nowMs is a monotonic millisecond clock.
  bool PeekIsDue(std::uint64_t nowMs) const {
    return !trusted_ || nowMs - emptySinceMs_ >= kTrustMilliseconds;
  }
  // The result of a peek made at nowMs.
  void Peeked(bool pending, std::uint64_t nowMs) {
    trusted_ = !pending;
    emptySinceMs_ = nowMs;
  }
  // A message was taken from the queue: the next question goes to the queue again.
  void MessageTaken() { trusted_ = false; }

 private:
  bool trusted_ = false;
  std::uint64_t emptySinceMs_ = 0;
};
