// The process pool hands back what each run returned, however long, and an
// empty output for a run that crashed.
#include "commands/ProcessPool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

using namespace tsuzuri;

namespace {

TEST(ProcessPool, HandsBackEachRunsOutputByItsNumber) {
    ProcessPool pool;
    // More than a pipe holds: the pool reads while the run writes.
    const std::string large(300000, 'x');
    std::map<size_t, std::string> expected;
    for (const std::string& text : {std::string("first"), large, std::string()}) {
        Result<size_t> run = pool.Start([text] { return text; });
        ASSERT_TRUE(run) << run.error();
        expected[*run] = text;
    }
    Result<size_t> crash = pool.Start([]() -> std::string { std::abort(); });
    ASSERT_TRUE(crash) << crash.error();
    expected[*crash] = "";
    Result<size_t> thrown = pool.Start([]() -> std::string { throw std::runtime_error("no"); });
    ASSERT_TRUE(thrown) << thrown.error();
    expected[*thrown] = "";
    EXPECT_EQ(pool.running(), 5u);

    std::map<size_t, std::string> got;
    while (pool.running() > 0)
        for (ProcessPool::Ended& ended : pool.Wait(std::chrono::milliseconds(100)))
            got[ended.run] = std::move(ended.output);
    EXPECT_EQ(got, expected);
}

} // namespace
