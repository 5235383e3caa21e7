// DiffStories over paths written by hand: which kind of difference the
// first differing event makes, and how the paths that meet one change are
// grouped.
#include "author/StoryDiff.h"

#include <gtest/gtest.h>

using namespace tsuzuri;

namespace {

using Kind = StoryEvent::Kind;
using DKind = StoryDifference::Kind;

// `what` is the content that is compared, such as a page's text or an answer's number. `row` tells
// where the event stands and may differ between two stories that are alike.
StoryEvent ev(Kind kind, std::string what, int32_t row = 0, int32_t screen = 0) {
    StoryEvent e;
    e.kind = kind;
    e.what = std::move(what);
    e.row = row;
    e.screen = screen;
    return e;
}

// One comparison. A path is the list of answers taken followed by the events met, so {{0}, {a0,
// end}} is the path that takes answer 0. `kinds` and `pathCounts` run in step: the loop below
// reads both by one index but checks only the length of `kinds`.
struct DiffCase {
    const char* name;
    std::vector<StoryPathEvents> before, after;
    std::vector<DKind> kinds;       // of the groups, in order
    std::vector<size_t> pathCounts; // of the groups
};

TEST(StoryDiff, TheFirstDifferingEventOfEachPathNamesTheChange) {
    const StoryEvent page = ev(Kind::Page, "はじめ", 1),
                     end = ev(Kind::End, "ending, chapter 1", 9);
    const StoryEvent a0 = ev(Kind::Choice, "0", 2), a1 = ev(Kind::Choice, "1", 2);
    // The event where two paths part decides the kind. With a choice right before it, a0 then
    // another page, it is LeadsElsewhere and not Changed; a page against the end is EndMoved. A
    // path is matched by its answers, so when the choice goes away {0} and {1} are gone and {} is
    // new, which makes three groups. Two paths that meet the same changed page give one group with
    // a count of 2.
    const std::vector<DiffCase> cases = {
        {"the same", {{{}, {page, end}}}, {{{}, {page, end}}}, {}, {}},
        {"rows moved, story the same",
         {{{}, {page, end}}},
         {{{}, {ev(Kind::Page, "はじめ", 5), ev(Kind::End, "ending, chapter 1", 12)}}},
         {},
         {}},
        {"a page's text",
         {{{}, {page, end}}},
         {{{}, {ev(Kind::Page, "はじまり", 1), end}}},
         {DKind::Changed},
         {1}},
        {"a BGM no longer played",
         {{{}, {ev(Kind::Bgm, "title"), page, end}}},
         {{{}, {page, end}}},
         {DKind::Gone},
         {1}},
        {"a picture newly shown",
         {{{}, {page, end}}},
         {{{}, {ev(Kind::Picture, "Image/bg/sea"), page, end}}},
         {DKind::Added},
         {1}},
        {"a BGM changed",
         {{{}, {ev(Kind::Bgm, "title"), end}}},
         {{{}, {ev(Kind::Bgm, "night"), end}}},
         {DKind::Changed},
         {1}},
        {"an answer goes elsewhere, the other path alike",
         {{{0}, {a0, page, end}}, {{1}, {a1, end}}},
         {{{0}, {a0, ev(Kind::Page, "ほか", 7), end}}, {{1}, {a1, end}}},
         {DKind::LeadsElsewhere},
         {1}},
        {"the story ends earlier",
         {{{}, {page, page, end}}},
         {{{}, {page, end}}},
         {DKind::EndMoved},
         {1}},
        {"one change met by two paths is one group",
         {{{0}, {page, a0, end}}, {{1}, {page, a1, end}}},
         {{{0}, {ev(Kind::Page, "べつ", 1), a0, end}}, {{1}, {ev(Kind::Page, "べつ", 1), a1, end}}},
         {DKind::Changed},
         {2}},
        {"a choice gains an answer",
         {{{0}, {a0, end}}, {{1}, {a1, end}}},
         {{{0}, {a0, end}}, {{1}, {a1, end}}, {{2}, {ev(Kind::Choice, "2", 2), end}}},
         {DKind::PathNew},
         {1}},
        {"a choice loses an answer",
         {{{0}, {a0, end}}, {{1}, {a1, end}}},
         {{{}, {end}}},
         {DKind::PathGone, DKind::PathGone, DKind::PathNew},
         {1, 1, 1}},
    };
    for (const DiffCase& c : cases) {
        std::vector<StoryDifference> groups = DiffStories(c.before, c.after);
        // The groups are indexed next, so a wrong number of them has to end the test here. The
        // cases after it are then not run.
        ASSERT_EQ(groups.size(), c.kinds.size()) << c.name;
        for (size_t i = 0; i < groups.size(); ++i) {
            EXPECT_EQ(groups[i].kind, c.kinds[i])
                << c.name << ": " << StoryDifferenceKindName(groups[i].kind);
            EXPECT_EQ(groups[i].paths.size(), c.pathCounts[i]) << c.name;
        }
    }
}

TEST(StoryDiff, AnAnswerThatLeadsElsewhereCarriesTheAnswerAndBothEvents) {
    const StoryEvent a0 = ev(Kind::Choice, "0", 2);
    std::vector<StoryDifference> groups =
        DiffStories({{{0}, {a0, ev(Kind::Page, "海", 3)}}}, {{{0}, {a0, ev(Kind::Page, "山", 8)}}});
    ASSERT_EQ(groups.size(), 1u);
    // These are dereferenced below, so an absent one must stop the test first.
    ASSERT_TRUE(groups[0].answer && groups[0].before && groups[0].after);
    EXPECT_EQ(groups[0].answer->what, "0");
    EXPECT_EQ(groups[0].before->what, "海");
    // The page moved from row 3 to row 8; 8 shows that `after` is the new story's event with its
    // own row.
    EXPECT_EQ(groups[0].after->row, 8);
    EXPECT_EQ(groups[0].paths, (std::vector<std::vector<int32_t>>{{0}}));
}

} // namespace
