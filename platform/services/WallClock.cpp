/*
 * Gives the present time in ticks, from the system clock or the fixed value if one is set, and
 * formats it as local time.
 */
#include "platform/services/WallClock.h"

#include <chrono>
#include <ctime>

namespace tsuzuri {

int64_t WallClock::NowUtcTicks() const {
    if (fixed_) return *fixed_;
    using namespace std::chrono;
    auto since = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    return UnixEpochTicks + since / 100;
}

std::string WallClock::LocalTimeText(const char* format) const {
    std::time_t seconds =
        static_cast<std::time_t>((NowUtcTicks() - UnixEpochTicks) / TicksPerSecond);
    std::tm local{};
    localtime_r(&seconds, &local);
    char buf[128];
    // strftime returns 0 when the text does not fit, and the result is then empty.
    size_t n = std::strftime(buf, sizeof buf, format, &local);
    return std::string(buf, n);
}

} // namespace tsuzuri
