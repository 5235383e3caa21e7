// The shape of a story, from its six chapter scripts and its scenario
// table, without playing it: each chapter's rows grouped into blocks (a block
// starts at row 0, at every jump target and after every row that can go
// elsewhere), the edges between blocks (the next row, jumps, conditional
// jumps, the answers of choices, chapter loads) and the rows that leave the
// story's scene (to the title, to the ticket scene, the ending). Blocks are
// reached from row 0 of their chapter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tsuzuri {

// One row as the loader read it.
struct StoryRow {
    int32_t command = 0;
    int32_t arg1 = 0, arg2 = 0, arg3 = 0;
    float f_arg1 = 0;
    int32_t jump[4] = {0, 0, 0, 0};
};

// What the graph needs of the scenario table: a choice page's answers.
struct StoryChoicePage {
    std::vector<std::string> answers; // answer texts (UTF-8), in order
};

struct StoryInput {
    std::vector<StoryRow> chapters[6]; // the rows loaded from each chapter script
    bool chapterPresent[6] = {false, false, false, false, false, false};
    // The answers of scenario page `page` on screen `screen`; empty when the page has none.
    std::vector<std::string> (*answersOf)(const void* context, int32_t page,
                                          int32_t screen) = nullptr;
    const void* context = nullptr;
};

struct StoryGraph {
    enum class EdgeKind : int32_t { Next, Jump, Conditional, Answer, Chapter };
    // Where a block goes when it leaves its chapter's rows.
    enum class ExitKind : int32_t {
        None,
        Main,   // moveScene_Main
        Title,  // moveScene_Title (progress saved)
        Ending, // moveScene_Title_Ending
        Ticket, // moveScene_Ticket
        Stop,   // past the last row, or a jump outside the chapter
    };
    struct Block {
        int32_t chapter = 0;
        int32_t first = 0, last = 0; // rows, inclusive
        bool reachable = false;
        ExitKind exit = ExitKind::None;
        int32_t exitRow = 0;
    };
    struct Edge {
        size_t from = 0, to = 0; // block indices
        EdgeKind kind = EdgeKind::Next;
        std::string label; // the answer's text for an answer edge
    };
    std::vector<Block> blocks; // by chapter, then row
    std::vector<Edge> edges;

    // The block that holds `row` of `chapter`, or -1.
    int64_t BlockOf(int32_t chapter, int32_t row) const;
};

// The command's name ("jumpIndex"), or "command N" outside the table.
const char* StoryCommandName(int32_t command);

StoryGraph BuildStoryGraph(const StoryInput& input);

// Graphviz DOT: a cluster per chapter, unreachable blocks drawn apart.
std::string StoryGraphDot(const StoryGraph& graph, const StoryInput& input);

} // namespace tsuzuri
