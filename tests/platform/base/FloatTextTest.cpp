/*
 * Holds the portable number writer and reader to std::to_chars and std::from_chars, which serve as
 * the reference. Writing is compared as text, first on chosen edge values and then on random ones.
 * Reading is compared by success, by the place where it stopped and by the value, with "inf" and
 * "nan" as the one agreed difference.
 */
#include "platform/base/FloatText.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace tsuzuri {
namespace {

// Without a format argument to_chars gives the shortest text that reads back as the same value.
// For a double that is at most 24 characters, so 48 always suffice and ec needs no check. It
// writes no terminating zero, hence the string is built up to end.
template <typename Real> std::string standardText(Real value) {
    char buf[48];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, end);
}

// The portable form must write exactly what the standard library writes:
// the trace of the browser build is compared with the native one byte for byte.
TEST(FloatText, PortableShortestTextMatchesTheStandardLibrary) {
    // Several values sit where the notation changes: the shorter form wins and plain digits win a
    // tie. So 100 stays "100" but 1e7 becomes "1e+07", and 0.001 ties with "1e-03" and stays plain
    // while 0.0001 becomes "1e-04". 16777217 has no float of its own and rounds to 16777216.
    const float floats[] = {0.0f,
                            -0.0f,
                            1.0f,
                            -1.0f,
                            0.1f,
                            0.5f,
                            1.5f,
                            100.0f,
                            1e7f,
                            1e8f,
                            1.25e9f,
                            1e10f,
                            3e-5f,
                            1e-4f,
                            0.001f,
                            123456.789f,
                            16777216.0f,
                            16777217.0f,
                            0.3f,
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::min(),
                            std::numeric_limits<float>::denorm_min(),
                            2.0f / 3.0f,
                            8.589973e9f};
    // Comparing text also tells -0 from 0, which compare equal as numbers.
    for (float value : floats)
        EXPECT_EQ(PortableShortestText(value), standardText(value)) << standardText(value);
    // The same edges for double, among them its smallest subnormal, 5e-324, and 1e22, the largest
    // power of ten that a double holds exactly.
    const double doubles[] = {0.0,
                              -0.0,
                              0.1,
                              1.0 / 3.0,
                              1e21,
                              1e22,
                              123456789012345678.0,
                              5e-324,
                              std::numeric_limits<double>::max(),
                              2.5e-7,
                              1e16};
    for (double value : doubles)
        EXPECT_EQ(PortableShortestText(value), standardText(value)) << standardText(value);

    // Random bit patterns over every exponent, and numbers of the size a
    // story's times, volumes and positions have.
    std::mt19937_64 random(20261225);
    // Stops a broken writer from flooding the output. The limit is checked once a round and a
    // round can add three, so up to seven may be reported.
    int mismatches = 0;
    for (int i = 0; i < 40000 && mismatches < 5; ++i) {
        const auto bits = static_cast<uint32_t>(random());
        // Taking raw bits as a float reaches tiny and huge exponents alike, which a uniform range
        // would not. Infinities and NaNs turn up too and are skipped.
        const float anyFloat = std::bit_cast<float>(bits);
        if (std::isfinite(anyFloat) && PortableShortestText(anyFloat) != standardText(anyFloat)) {
            ADD_FAILURE() << "float bits " << bits << ": " << PortableShortestText(anyFloat)
                          << " against " << standardText(anyFloat);
            ++mismatches;
        }
        // Gives thousandths from -1000 to 999.999: a draw of 1234567 becomes about 234.567.
        const float everyday = static_cast<float>(random() % 2000000) / 1000.0f - 1000.0f;
        if (PortableShortestText(everyday) != standardText(everyday)) {
            ADD_FAILURE() << PortableShortestText(everyday) << " against "
                          << standardText(everyday);
            ++mismatches;
        }
        const double anyDouble = std::bit_cast<double>(static_cast<uint64_t>(random()));
        if (std::isfinite(anyDouble) &&
            PortableShortestText(anyDouble) != standardText(anyDouble)) {
            ADD_FAILURE() << PortableShortestText(anyDouble) << " against "
                          << standardText(anyDouble);
            ++mismatches;
        }
    }
}

TEST(FloatText, PortableParseFloatReadsWhatTheStandardLibraryReads) {
    const char* cases[] = {"0",     "-1.5", "2e3",          ".5",   "5.",  "1e",   "1e+",  "-",
                           "",      "+1",   " 1",           "1.5x", "inf", "nan",  "1e39", "-1e39",
                           "1e-50", "0x10", "3.4028235e38", "12,5", "..5", "1.2.3"};
    for (const char* text : cases) {
        const std::string_view view(text);
        // No case reads as -7, so a reader that reports success without storing a value is caught.
        float standard = -7, portable = -7;
        auto [standardEnd, standardError] =
            std::from_chars(view.data(), view.data() + view.size(), standard);
        FloatParse parsed = PortableParseFloat(view.data(), view.data() + view.size(), portable);
        const bool standardRead = standardError == std::errc();
        const bool portableRead = parsed.error == std::errc();
        // "inf" and "nan" the standard reads; tables refuse them either way.
        if (view == "inf" || view == "nan") {
            EXPECT_FALSE(portableRead) << text;
            continue;
        }
        // Both must refuse "+1" and " 1", as from_chars takes neither a plus sign nor leading
        // space.
        EXPECT_EQ(portableRead, standardRead) << text;
        if (standardRead) {
            // Reading may stop early and still succeed: "1e" gives 1 and stops before the e,
            // "12,5" gives 12 with end at 2, and "0x10" gives 0 with end at 1.
            EXPECT_EQ(parsed.end - view.data(), standardEnd - view.data()) << text;
            EXPECT_EQ(portable, standard) << text;
        }
        // A number such as 1e39, too large for a float, must be told apart from text that is no
        // number.
        if (standardError == std::errc::result_out_of_range) {
            EXPECT_EQ(parsed.error, std::errc::result_out_of_range) << text;
        }
    }
}

} // namespace
} // namespace tsuzuri
