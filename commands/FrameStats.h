// The CPU time of each frame of a run, kept as a histogram of 10-microsecond
// steps (up to a second; longer frames count as a second), so that an
// hour-long run keeps as little as a short one; `--stats` prints its median
// and 99th percentile at exit.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tsuzuri {

class FrameStats {
public:
    static constexpr int64_t StepNanoseconds = 10'000;
    static constexpr size_t Steps = 100'000; // a second

    void Add(int64_t nanoseconds) {
        size_t step = nanoseconds <= 0 ? 0 : static_cast<size_t>(nanoseconds / StepNanoseconds);
        ++counts_[step < Steps ? step : Steps - 1];
        ++frames_;
        total_ += nanoseconds > 0 ? nanoseconds : 0;
    }
    uint64_t frames() const { return frames_; }
    // The CPU time of every frame together, milliseconds.
    double TotalMs() const { return static_cast<double>(total_) / 1e6; }

    // The time (milliseconds, the upper edge of its step) at or under which
    // `fraction` of the frames took; 0 with no frame.
    double PercentileMs(double fraction) const {
        if (frames_ == 0) return 0;
        const double wanted = fraction * static_cast<double>(frames_);
        uint64_t seen = 0;
        for (size_t step = 0; step < Steps; ++step) {
            seen += counts_[step];
            if (counts_[step] && static_cast<double>(seen) >= wanted)
                return static_cast<double>((step + 1) * StepNanoseconds) / 1e6;
        }
        return static_cast<double>(Steps * StepNanoseconds) / 1e6;
    }

private:
    std::array<uint32_t, Steps> counts_{};
    uint64_t frames_ = 0;
    int64_t total_ = 0;
};

} // namespace tsuzuri
