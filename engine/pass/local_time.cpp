#include "engine/pass/local_time.h"

#include <limits>

bool LocalTimeOf(std::int64_t seconds, std::tm* local) {
#ifdef _WIN32
  const __time64_t time = seconds;
  return _localtime64_s(local, &time) == 0;
#else
  if (seconds < std::numeric_limits<std::time_t>::min() ||
      seconds > std::numeric_limits<std::time_t>::max()) {
    return false;
  }
  const std::time_t time = static_cast<std::time_t>(seconds);
  return localtime_r(&time, local) != nullptr;
#endif
}
