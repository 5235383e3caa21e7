// The search over answers, without processes: a story is a tree of choices,
// and its run function walks the tree along a path's answers.
#include "commands/AnswerSearch.h"
#include "app/StoryLoad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace tsuzuri;

namespace {

using Outcome = ExplorePath::Outcome;
using Clock = AnswerSearch::Clock;

// A choice when it has answers, else where a path ends; `row` of chapter 0 runs on the way.
struct Node {
    int32_t row;
    // Read only when `answers` is empty. A node with answers is reported as a Choice, or passed
    // through, whatever this holds.
    Outcome outcome = Outcome::Choice;
    std::vector<Node> answers;
};

// Each node passed adds its row, the last one included. In Tree, answers {1} stop at row 2 as a
// Choice of 2 answers; {1, 0} run rows 0, 2 and 3 and end there as a DeadEnd. Each answer must be
// below the number of answers of its node.
ExplorePath run(const Node& story, const std::vector<int32_t>& answers) {
    ExplorePath path;
    path.answers = answers;
    const Node* at = &story;
    for (size_t depth = 0;; ++depth) {
        path.rowsRun.insert({0, at->row});
        // Tested before the depth, so that answers which stop exactly on a leaf give the leaf's
        // outcome and not a Choice.
        if (at->answers.empty()) {
            path.outcome = at->outcome;
            break;
        }
        if (depth == answers.size()) {
            path.outcome = Outcome::Choice;
            path.answerCount = static_cast<int32_t>(at->answers.size());
            break;
        }
        at = &at->answers[static_cast<size_t>(answers[depth])];
    }
    path.row = at->row;
    return path;
}

// Rows 0 to 6; row 6 is on no path.
const Node Tree{0,
                Outcome::Choice,
                {{1, Outcome::Ending, {}},
                 {2, Outcome::Choice, {{3, Outcome::DeadEnd, {}}, {4, Outcome::Title, {}}}},
                 {5, Outcome::Ticket, {}}}};
const Node OnePage{0, Outcome::Ending, {}};

struct Case {
    const char* name;
    const Node* story;
    size_t maxPaths;
    double maxSeconds;
    size_t slots;           // runs at once
    double secondsPerRound; // wall time a round of runs takes
    std::vector<std::string> paths;
    bool truncated;
    std::vector<int32_t> rowsNeverRun;
};

// The answers are written without a separator, so "10 dead end 3" is answer 1, then answer 0,
// ending at row 3. This reads clearly only while answers are single digits.
std::string describe(const ExplorePath& path) {
    std::string text;
    for (int32_t a : path.answers)
        text += std::to_string(a);
    return (text.empty() ? "-" : text) + " " + OutcomeName(path.outcome) + " " +
           std::to_string(path.row);
}

// In the timed case rounds start at 0, 1 and 2 s: the first runs the opening choice, the second
// answer 0, and the third is past 1.5 s.
const Case Cases[] = {
    {"no choice", &OnePage, 1000, 60, 1, 0, {"- ending 0"}, false, {1, 2, 3, 4, 5, 6}},
    {"every path, by answers",
     &Tree,
     1000,
     60,
     1,
     0,
     {"0 ending 1", "10 dead end 3", "11 title 4", "2 ticket 5"},
     false,
     {6}},
    {"depth first up to the path bound",
     &Tree,
     2,
     60,
     1,
     0,
     {"0 ending 1", "10 dead end 3"},
     true,
     {4, 5, 6}},
    {"a bound met by the last path cuts nothing",
     &Tree,
     4,
     60,
     1,
     0,
     {"0 ending 1", "10 dead end 3", "11 title 4", "2 ticket 5"},
     false,
     {6}},
    // The three answers of the first choice run at once and all count
    // against the bound, so of the second choice only its first answer runs.
    {"runs out count against the path bound",
     &Tree,
     3,
     60,
     3,
     0,
     {"0 ending 1", "10 dead end 3", "2 ticket 5"},
     true,
     {4, 6}},
    {"no path after the time", &Tree, 1000, 1.5, 1, 1, {"0 ending 1"}, true, {2, 3, 4, 5, 6}},
    {"no time is no path", &Tree, 1000, std::nan(""), 1, 0, {}, true, {0, 1, 2, 3, 4, 5, 6}},
    {"no paths allowed", &Tree, 0, 60, 1, 0, {}, true, {0, 1, 2, 3, 4, 5, 6}},
};

TEST(AnswerSearch, WalksTheTreeOfChoicesWithinItsBounds) {
    LoadedStory story;
    story.input.chapters[0].resize(7);
    story.scriptFiles[0] = "Csv/script/script0.csv";
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        // The test moves this time itself, so the time bound is checked without waiting.
        Clock::time_point now{};
        AnswerSearch search(c.maxPaths, c.maxSeconds, now);
        while (!search.done()) {
            std::vector<std::vector<int32_t>> next = search.Next(c.slots, now);
            ASSERT_EQ(search.running(), next.size());
            // Ends the loop when the search hands out nothing; the check of done() below then
            // fails if the search still thought itself unfinished.
            if (next.empty()) break;
            for (const std::vector<int32_t>& answers : next)
                search.Finish(run(*c.story, answers));
            now += std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(c.secondsPerRound));
        }
        EXPECT_TRUE(search.done());
        ExploreReport report = search.TakeReport(story);
        std::vector<std::string> paths;
        for (const ExplorePath& path : report.paths)
            paths.push_back(describe(path));
        // The order is by answers, not by finishing: with three slots "10" runs a round after "2"
        // and is still listed before it.
        EXPECT_EQ(paths, c.paths);
        EXPECT_EQ(report.truncated, c.truncated);
        std::vector<int32_t> never;
        for (const auto& [chapter, row] : report.rowsNeverRun) {
            EXPECT_EQ(chapter, 0);
            never.push_back(row);
        }
        EXPECT_EQ(never, c.rowsNeverRun);
        ASSERT_EQ(report.scriptFiles.size(), 6u);
        EXPECT_EQ(report.scriptFiles[0], "Csv/script/script0.csv");
    }
}

// The empty list comes alone although four slots are free, as the first choice's answers are
// unknown until it finishes. Requeue takes {1} out of the running count, and the next call hands
// out {1} again before {2}. Since {1} only leads to another choice, the report holds the single
// path {0}, and the paths left over make it truncated.
TEST(AnswerSearch, AListThatCouldNotRunGoesBackFirstAndStoppingSaysSo) {
    Clock::time_point now{};
    AnswerSearch search(1000, 60, now);
    ASSERT_EQ(search.Next(4, now).size(), 1u);
    search.Finish(run(Tree, {}));
    std::vector<std::vector<int32_t>> next = search.Next(2, now);
    ASSERT_EQ(next, (std::vector<std::vector<int32_t>>{{0}, {1}}));
    search.Requeue(next[1]);
    EXPECT_EQ(search.running(), 1u);
    EXPECT_EQ(search.Next(1, now), (std::vector<std::vector<int32_t>>{{1}}));
    search.Finish(run(Tree, {0}));
    search.Finish(run(Tree, {1}));
    search.Stop();
    EXPECT_TRUE(search.done());
    LoadedStory story;
    ExploreReport report = search.TakeReport(story);
    ASSERT_EQ(report.paths.size(), 1u);
    EXPECT_TRUE(report.truncated);
}

} // namespace
