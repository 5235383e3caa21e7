// The wall clock, for the few values that record real time (the time of the
// last advert, screenshot names). Game time comes from `Clock`, never from here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tsuzuri {

class WallClock {
public:
    // 100-nanosecond ticks since 0001-01-01 00:00:00 UTC.
    int64_t NowUtcTicks() const;
    // The local time as text, strftime format.
    std::string LocalTimeText(const char* format) const;

    // Fixes "now" for tests and reproducible runs; nothing restores the real clock.
    void SetFixedNow(std::optional<int64_t> utcTicks) { fixed_ = utcTicks; }

    static constexpr int64_t TicksPerSecond = 10'000'000;
    // Ticks from 0001-01-01 to 1970-01-01.
    static constexpr int64_t UnixEpochTicks = 621'355'968'000'000'000;

private:
    std::optional<int64_t> fixed_;
};

} // namespace tsuzuri
