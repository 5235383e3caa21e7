/*
 * Checks that a Result holds either a value or one message, and that TRY passes a failure up
 * through a function that returns another type.
 */
#include "platform/base/Result.h"

#include <gtest/gtest.h>

#include <memory>

using namespace tsuzuri;

namespace {

// A unique_ptr cannot be copied, so this also makes Result move its value in.
Result<std::unique_ptr<int>> parse(bool good) {
    if (!good) return Fail("in.txt:3: not a number");
    return std::make_unique<int>(7);
}

Result<void> check(bool good) {
    if (!good) return Fail("refused");
    return {};
}

} // namespace

TEST(Result, CarriesAValueOrOneMessage) {
    Result<std::unique_ptr<int>> good = parse(true);
    ASSERT_TRUE(good);
    EXPECT_EQ(**good, 7);
    EXPECT_EQ(good.error(), "");

    Result<std::unique_ptr<int>> bad = parse(false);
    EXPECT_FALSE(bad);
    EXPECT_EQ(bad.error(), "in.txt:3: not a number");

    EXPECT_TRUE(check(true));
    EXPECT_EQ(check(false).error(), "refused");
}

namespace {

// Doubles what parse gives, handing a failure on as it came.
Result<int> doubled(bool good) {
    // On failure TRY returns from doubled at once, so the null pointer is never dereferenced
    // below.
    std::unique_ptr<int> value = TRY(parse(good));
    TRY(check(true));
    return *value * 2;
}

} // namespace

TEST(Result, TryYieldsTheValueOrHandsTheFailureOn) {
    Result<int> good = doubled(true);
    ASSERT_TRUE(good);
    EXPECT_EQ(*good, 14);
    EXPECT_EQ(doubled(false).error(), "in.txt:3: not a number");
}
