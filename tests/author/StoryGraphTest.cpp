// The story's graph over stories held in memory: blocks, edges, exits and
// what row 0 of a chapter reaches.
#include "author/StoryGraph.h"
#include "tests/author/MemoryStory.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

using namespace tsuzuri;
using namespace tsuzuri::testing;

namespace {

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// an edge kind is added. The "?" is for a value that is none of them.
const char* kindName(StoryGraph::EdgeKind kind) {
    switch (kind) {
    case StoryGraph::EdgeKind::Next:
        return "next";
    case StoryGraph::EdgeKind::Jump:
        return "jump";
    case StoryGraph::EdgeKind::Conditional:
        return "if";
    case StoryGraph::EdgeKind::Answer:
        return "answer";
    case StoryGraph::EdgeKind::Chapter:
        return "chapter";
    }
    return "?";
}

// The arrow is part of the text because describe() appends it straight to the block's name; a
// block without an exit adds nothing.
const char* exitName(StoryGraph::ExitKind exit) {
    switch (exit) {
    case StoryGraph::ExitKind::None:
        return "";
    case StoryGraph::ExitKind::Main:
        return " -> main";
    case StoryGraph::ExitKind::Title:
        return " -> title";
    case StoryGraph::ExitKind::Ending:
        return " -> ending";
    case StoryGraph::ExitKind::Ticket:
        return " -> ticket";
    case StoryGraph::ExitKind::Stop:
        return " -> stop";
    }
    return "?";
}

// "chapter:first-last", both rows included: rows 0 to 2 of chapter 1 are "1:0-2", and a single row
// is "1:1-1".
std::string blockName(const StoryGraph::Block& b) {
    return std::to_string(b.chapter) + ":" + std::to_string(b.first) + "-" + std::to_string(b.last);
}

// The graph in lines: "1:0-2" for each block (with "unreachable" and its
// exit), then "1:0-0 jump 1:2 " for each edge, with an answer's label.
std::vector<std::string> describe(const StoryGraph& graph) {
    // Blocks and edges keep the graph's own order, so the expected lists fix that order too. An
    // edge holds the indexes of its two blocks in `graph.blocks`.
    std::vector<std::string> out;
    for (const StoryGraph::Block& b : graph.blocks)
        out.push_back(blockName(b) + (b.reachable ? "" : " unreachable") + exitName(b.exit));
    for (const StoryGraph::Edge& e : graph.edges)
        out.push_back(blockName(graph.blocks[e.from]) + " " + kindName(e.kind) + " " +
                      blockName(graph.blocks[e.to]) + (e.label.empty() ? "" : " " + e.label));
    return out;
}

// A story and its expected description. The story is filled in by a function because a MemoryStory
// cannot be copied: its input points back at the object to look up answers.
struct GraphCase {
    const char* name;
    std::function<void(MemoryStory&)> story;
    std::vector<std::string> graph;
};

// Lets GoogleTest print a case as its name.
void PrintTo(const GraphCase& c, std::ostream* out) {
    *out << c.name;
}

class StoryGraphCases : public ::testing::TestWithParam<GraphCase> {};

} // namespace

TEST_P(StoryGraphCases, BuildsBlocksEdgesAndExits) {
    // Has to outlive the build, which may ask it for the answers of a choice page through
    // `input.context`.
    MemoryStory story;
    GetParam().story(story);
    EXPECT_EQ(describe(BuildStoryGraph(story.input)), GetParam().graph);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoryGraphCases,
    ::testing::Values(
        GraphCase{"StraightRowsAreOneBlock",
                  [](MemoryStory& s) {
                      // Neither a text nor a wait for a click parts the rows; the block ends with
                      // the row that leaves the chapter.
                      s.Chapter(1, {R(DispText), R(WaitClick), R(MoveSceneTitleEnding)});
                  },
                  {"1:0-2 -> ending"}},
        GraphCase{"AJumpOverARowLeavesItUnreachable",
                  [](MemoryStory& s) {
                      // Row 0 jumps to row 2, so nothing leads to row 1. Its block is kept and
                      // marked, and it still has its own "next" edge into row 2.
                      s.Chapter(1, {R(JumpIndex, 0, 0, {2}), R(WaitClick), R(MoveSceneMain)});
                  },
                  {"1:0-0", "1:1-1 unreachable", "1:2-2 -> main", "1:0-0 jump 1:2-2",
                   "1:1-1 next 1:2-2"}},
        GraphCase{"AConditionalJumpGoesOnOrJumps",
                  [](MemoryStory& s) {
                      // Row 0 now leads to row 1 as well as to row 2, so every block is reachable.
                      // The edge for going on is listed before the one for the jump.
                      s.Chapter(1, {R(JumpEqual, 3, 1, {2}), R(WaitClick), R(MoveSceneTitle)});
                  },
                  {"1:0-0", "1:1-1", "1:2-2 -> title", "1:0-0 next 1:1-1", "1:0-0 if 1:2-2",
                   "1:1-1 next 1:2-2"}},
        GraphCase{"AChoiceHasAnEdgeForEachAnswerLabelledWithItsText",
                  [](MemoryStory& s) {
                      // The row's arguments are screen 0, page 3, and the answers are looked up
                      // the other way round, as {3, 0}. Answer k takes jump k: the first goes to
                      // row 1 and the second to row 2.
                      s.answers[{3, 0}] = {"海へ", "山へ"};
                      s.Chapter(1, {R(DispSelect, 0, 3, {1, 2}), R(MoveSceneTitleEnding),
                                    R(MoveSceneTicket)});
                  },
                  {"1:0-0", "1:1-1 -> ending", "1:2-2 -> ticket", "1:0-0 answer 1:1-1 海へ",
                   "1:0-0 answer 1:2-2 山へ"}},
        GraphCase{"AChoiceWithoutAnswerLettersHasOneAnswer",
                  [](MemoryStory& s) {
                      // No answers are entered for page 0, screen 1, so the choice gives one edge,
                      // labelled "answer 0" for want of a text. The second jump target makes no
                      // edge.
                      s.Chapter(1, {R(DispSelect, 1, 0, {1, 1}), R(MoveSceneTitle)});
                  },
                  {"1:0-0", "1:1-1 -> title", "1:0-0 answer 1:1-1 answer 0"}},
        GraphCase{"AChoiceTakesFourAnswersAtMost",
                  [](MemoryStory& s) {
                      // A row has four jump slots, so "e" gets no edge. The other four lead to the
                      // same block and stay separate edges, one for each label.
                      s.answers[{0, 0}] = {"a", "b", "c", "d", "e"};
                      s.Chapter(1, {R(DispSelect, 0, 0, {1, 1, 1, 1}), R(MoveSceneTitle)});
                  },
                  {"1:0-0", "1:1-1 -> title", "1:0-0 answer 1:1-1 a", "1:0-0 answer 1:1-1 b",
                   "1:0-0 answer 1:1-1 c", "1:0-0 answer 1:1-1 d"}},
        GraphCase{"RowsRunningOffTheEndOrJumpingOutStop",
                  [](MemoryStory& s) {
                      // Going past the last row and jumping to -1 both end as a "stop" exit on the
                      // block, without an edge.
                      s.Chapter(1, {R(WaitClick)});
                      s.Chapter(2, {R(JumpIndex, 0, 0, {-1})});
                  },
                  {"1:0-0 -> stop", "2:0-0 -> stop"}},
        GraphCase{"AChapterLoadIsAnEdgeToItsRowZeroOrAStopWithoutIt",
                  [](MemoryStory& s) {
                      // Chapter 2 is there, so loading it is an edge between the two chapters'
                      // blocks. Chapter 3 is not, so its load turns into a stop.
                      s.Chapter(1, {R(LoadScriptCsv, 2)});
                      s.Chapter(2, {R(LoadScriptCsv, 3)});
                  },
                  {"1:0-0", "2:0-0 -> stop", "1:0-0 chapter 2:0-0"}}),
    [](const ::testing::TestParamInfo<GraphCase>& info) { return std::string(info.param.name); });

// Looks for single lines of the DOT text instead of comparing all of it, and prints the whole text
// when one is not found. Node names are made of the chapter and the block's first row: c1r2 is row
// 2 of chapter 1.
TEST(StoryGraph, DotQuotesAnswerTextsAndDrawsUnreachableBlocksApart) {
    MemoryStory story;
    story.answers[{0, 0}] = {"say \"yes\"", "no"};
    // Both answers jump to row 2, which leaves row 1 unreachable and gives the cluster something
    // to hold.
    story.Chapter(1, {R(DispSelect, 0, 0, {2, 2}), R(WaitClick), R(MoveSceneTitle)});
    const std::string dot = StoryGraphDot(BuildStoryGraph(story.input), story.input);
    // The quotes inside the answer must come out with a backslash each, or they would end the DOT
    // label early.
    EXPECT_NE(dot.find("c1r0 -> c1r2 [label=\"say \\\"yes\\\"\"];"), std::string::npos) << dot;
    EXPECT_NE(dot.find("subgraph cluster_unreachable_chapter1"), std::string::npos) << dot;
    // The label holds a backslash and an "n", which DOT reads as a line break, and not a real
    // newline.
    EXPECT_NE(dot.find("c1r1 [label=\"rows 1\\nwaitClick\"]"), std::string::npos) << dot;
    EXPECT_NE(dot.find("c1r2 -> scene_title;"), std::string::npos) << dot;
}
