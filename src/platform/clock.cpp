// The clock override shared by both platform implementations.
#include <atomic>
#include <limits>

#include "platform/platform.h"

namespace corvane::platform {

// The lowest int64 value means no override, so a single atomic word carries both presence and
// moment and needs no lock.
static constexpr std::int64_t kRealClock = std::numeric_limits<std::int64_t>::min();
static std::atomic<std::int64_t> g_fixedClock {kRealClock};

void SetClockOverride(std::optional<std::int64_t> epochSeconds) {
  g_fixedClock.store(epochSeconds ? *epochSeconds : kRealClock);
}

std::optional<std::int64_t> ClockOverride() {
  // One load gives a consistent answer even while another thread calls SetClockOverride.
  std::int64_t value = g_fixedClock.load();
  if (value == kRealClock) return std::nullopt;
  return value;
}

}  // namespace corvane::platform
