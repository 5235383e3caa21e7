// The frame-time histogram behind --stats: percentiles of a known spread of
// frame times, at the upper edge of their 10-microsecond step, and their sum.
#include "commands/FrameStats.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace tsuzuri;

TEST(FrameStats, PercentilesAreTheUpperEdgesOfTheirSteps) {
    const struct {
        std::vector<std::pair<int64_t, int>> frames; // nanoseconds, how many
        double median, p99, total;
    } cases[] = {
        {{}, 0, 0, 0},
        {{{0, 1}}, 0.01, 0.01, 0},
        {{{200'000, 99}, {5'000'000, 1}}, 0.21, 0.21, 24.8},
        {{{200'000, 98}, {5'000'000, 2}}, 0.21, 5.01, 29.6},
        {{{1'000'000, 50}, {3'000'000, 50}}, 1.01, 3.01, 200},
        {{{-5, 1}, {5'000'000'000, 1}}, 0.01, 1000, 5000},
    };
    for (const auto& c : cases) {
        auto stats = std::make_unique<FrameStats>();
        uint64_t frames = 0;
        for (const auto& [ns, n] : c.frames)
            for (int i = 0; i < n; ++i, ++frames)
                stats->Add(ns);
        SCOPED_TRACE(frames);
        EXPECT_EQ(stats->frames(), frames);
        EXPECT_DOUBLE_EQ(stats->PercentileMs(0.5), c.median);
        EXPECT_DOUBLE_EQ(stats->PercentileMs(0.99), c.p99);
        EXPECT_NEAR(stats->TotalMs(), c.total, 1e-9);
    }
}
