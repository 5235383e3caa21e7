/*
 * Turns the rows of the chapters into blocks and edges, and those into Graphviz text. stepsOf
 * decides where a single row can go. BuildStoryGraph asks it twice, first for every row to find
 * where blocks start, then for the last row of a block to draw its edges. A way out of the rows is
 * kept as the block's exit and not as an edge. After that the reachable blocks are marked, and
 * StoryGraphDot reads the finished graph together with the same input it was built from.
 */
#include "author/StoryGraph.h"

#include "author/CommandTable.h"

#include <algorithm>
#include <set>

namespace tsuzuri {

namespace {

// The command numbers that steer the story. Apart from 24 to 27, which isConditional covers by
// range, a command not listed here counts as going on to the next row, so a new command that moves
// the story has to be added here and to the functions below.
enum Slot : int32_t {
    DispSelectUp = 4,
    DispSelectDown = 5,
    JumpIndex = 22,
    JumpEqual = 23,
    JumpNotEqual = 28,
    LoadScriptCsv = 35,
    TicketJump = 38,
    MoveSceneTicket = 41,
    FreeTicketJump = 42,
    MoveSceneMain = 43,
    MoveSceneTitle = 44,
    MoveSceneTitleEnding = 45,
    NoSavedataJump = 46,
    JumpNotEqualClearNumber = 50,
};

// The range takes in 23 to 28, so also the four numbers between the two named ends.
bool isConditional(int32_t command) {
    return (command >= JumpEqual && command <= JumpNotEqual) || command == TicketJump ||
           command == NoSavedataJump || command == JumpNotEqualClearNumber;
}

// Where a row goes next: (target row, kind, answer index or -1); a target of -1 leaves the rows.
struct Step {
    // Copied from the script as written, so it can be negative or past the last row; the callers
    // check it against the chapter.
    int32_t row;
    StoryGraph::EdgeKind kind;
    int32_t answer;
};

// None means the row stays in the story's scene. LoadScriptCsv gives None too, which is why both
// callers test for it separately.
StoryGraph::ExitKind sceneExit(int32_t command) {
    switch (command) {
    case MoveSceneMain:
        return StoryGraph::ExitKind::Main;
    case MoveSceneTitle:
        return StoryGraph::ExitKind::Title;
    case MoveSceneTitleEnding:
        return StoryGraph::ExitKind::Ending;
    case MoveSceneTicket:
        return StoryGraph::ExitKind::Ticket;
    default:
        return StoryGraph::ExitKind::None;
    }
}

std::vector<Step> stepsOf(const StoryRow& row, int32_t index, const StoryInput& input) {
    using K = StoryGraph::EdgeKind;
    const int32_t c = row.command;
    // An empty list means no target in this chapter. BuildStoryGraph still ends a block at such a
    // row.
    if (sceneExit(c) != StoryGraph::ExitKind::None || c == LoadScriptCsv) return {};
    if (c == JumpIndex || c == FreeTicketJump) return {{row.jump[0], K::Jump, -1}};
    // The condition is not evaluated, so both ways are kept, the fall-through first.
    if (isConditional(c)) return {{index + 1, K::Next, -1}, {row.jump[0], K::Conditional, -1}};
    if (c == DispSelectUp || c == DispSelectDown) {
        // Without a callback, or for a page with no answers, the row still counts as one answer
        // and goes to jump[0]. The cap of 4 below is the size of the jump array: a page with 5
        // texts gives the targets jump[0] to jump[3].
        size_t answers = 1;
        if (input.answersOf)
            answers =
                std::max<size_t>(1, input.answersOf(input.context, row.arg2, row.arg1).size());
        std::vector<Step> steps;
        for (size_t k = 0; k < std::min<size_t>(answers, 4); ++k)
            steps.push_back({row.jump[k], K::Answer, static_cast<int32_t>(k)});
        return steps;
    }
    return {{index + 1, K::Next, -1}};
}

} // namespace

const char* StoryCommandName(int32_t command) {
    const CommandInfo* info = FindCommand(command);
    return info ? info->name : "command out of range";
}

// The blocks of a chapter cover its rows without gap or overlap, so at most one matches. A row
// outside the chapter, or a chapter without rows, gives -1, which BuildStoryGraph turns into a
// Stop exit.
int64_t StoryGraph::BlockOf(int32_t chapter, int32_t row) const {
    for (size_t i = 0; i < blocks.size(); ++i)
        if (blocks[i].chapter == chapter && row >= blocks[i].first && row <= blocks[i].last)
            return static_cast<int64_t>(i);
    return -1;
}

StoryGraph BuildStoryGraph(const StoryInput& input) {
    StoryGraph graph;
    // Leaders: row 0, jump targets, rows after a row that can go elsewhere.
    for (int32_t chapter = 0; chapter < 6; ++chapter) {
        const std::vector<StoryRow>& rows = input.chapters[chapter];
        const int32_t count = static_cast<int32_t>(rows.size());
        // An empty chapter gets no block, so a load of it finds no target later.
        if (count == 0) continue;
        std::set<int32_t> leaders{0};
        for (int32_t i = 0; i < count; ++i) {
            std::vector<Step> steps = stepsOf(rows[static_cast<size_t>(i)], i, input);
            // An empty list is not plain either, so rows that leave the chapter end their block as
            // well.
            bool plain = steps.size() == 1 && steps[0].kind == StoryGraph::EdgeKind::Next;
            if (plain) continue;
            // This holds even after an unconditional jump, where nothing may lead to the next row.
            // It makes a row that can go elsewhere the last of its block, and the edge pass looks
            // at last rows only.
            if (i + 1 < count) leaders.insert(i + 1);
            for (const Step& s : steps)
                if (s.row >= 0 && s.row < count) leaders.insert(s.row);
        }
        // The set is sorted and free of duplicates, so a block ends one row before the next start.
        // Ten rows with a conditional jump from row 3 to row 7 give the starts 0, 4 and 7, and so
        // the blocks 0-3, 4-6 and 7-9.
        std::vector<int32_t> starts(leaders.begin(), leaders.end());
        for (size_t b = 0; b < starts.size(); ++b) {
            StoryGraph::Block block;
            block.chapter = chapter;
            block.first = starts[b];
            block.last = b + 1 < starts.size() ? starts[b + 1] - 1 : count - 1;
            graph.blocks.push_back(block);
        }
    }
    // Edges, from the last row of each block.
    for (size_t b = 0; b < graph.blocks.size(); ++b) {
        // The reference stays valid because this loop adds edges but no blocks.
        StoryGraph::Block& block = graph.blocks[b];
        const std::vector<StoryRow>& rows = input.chapters[block.chapter];
        const StoryRow& row = rows[static_cast<size_t>(block.last)];
        StoryGraph::ExitKind exit = sceneExit(row.command);
        if (exit != StoryGraph::ExitKind::None) {
            block.exit = exit;
            block.exitRow = block.last;
            continue;
        }
        if (row.command == LoadScriptCsv) {
            // A load enters the chapter numbered arg1 at its row 0. A number with no block, such
            // as 6 or an empty chapter, makes this a Stop.
            int64_t target = graph.BlockOf(row.arg1, 0);
            if (target >= 0)
                graph.edges.push_back(
                    {b, static_cast<size_t>(target), StoryGraph::EdgeKind::Chapter, ""});
            else {
                block.exit = StoryGraph::ExitKind::Stop;
                block.exitRow = block.last;
            }
            continue;
        }
        std::vector<std::string> answers;
        if ((row.command == DispSelectUp || row.command == DispSelectDown) && input.answersOf)
            answers = input.answersOf(input.context, row.arg2, row.arg1);
        // A block can end up with both an edge and a Stop: a conditional jump in the chapter's
        // last row keeps its jump edge, while its next row lies past the end.
        for (const Step& s : stepsOf(row, block.last, input)) {
            int64_t target = graph.BlockOf(block.chapter, s.row);
            if (target < 0) {
                block.exit = StoryGraph::ExitKind::Stop;
                block.exitRow = block.last;
                continue;
            }
            std::string label;
            // A choice without texts still has one answer edge, which is then labelled "answer 0".
            if (s.answer >= 0)
                label = static_cast<size_t>(s.answer) < answers.size()
                            ? answers[static_cast<size_t>(s.answer)]
                            : "answer " + std::to_string(s.answer);
            graph.edges.push_back({b, static_cast<size_t>(target), s.kind, label});
        }
    }
    // Reachability from row 0 of each chapter.
    std::vector<size_t> work;
    // Each chapter with rows is seeded at row 0, the row a chapter load enters, so the Chapter
    // edges can be skipped below. A chapter that nothing loads is therefore marked reachable from
    // its start too.
    for (size_t b = 0; b < graph.blocks.size(); ++b)
        if (graph.blocks[b].first == 0) work.push_back(b);
    while (!work.empty()) {
        size_t b = work.back();
        work.pop_back();
        // A block can be on the stack more than once; this test also ends loops in the story.
        if (graph.blocks[b].reachable) continue;
        graph.blocks[b].reachable = true;
        for (const StoryGraph::Edge& e : graph.edges)
            if (e.from == b && e.kind != StoryGraph::EdgeKind::Chapter &&
                !graph.blocks[e.to].reachable)
                work.push_back(e.to);
    }
    return graph;
}

namespace {

// For text inside a quoted DOT string: a bare quote would end it, and a newline becomes the two
// characters of DOT's own line break.
std::string dotEscape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out;
}

// Chapter 2, row 14 gives "c2r14". Blocks of a chapter start at different rows, so the id is
// unique, and it begins with a letter, so DOT takes it without quotes.
std::string nodeId(const StoryGraph::Block& block) {
    std::string id = "c";
    id += std::to_string(block.chapter);
    id += 'r';
    id += std::to_string(block.first);
    return id;
}

// Blocks with the same kind of exit share one node. None has no node, so callers test for it
// first.
const char* exitNode(StoryGraph::ExitKind exit) {
    switch (exit) {
    case StoryGraph::ExitKind::Main:
        return "scene_main";
    case StoryGraph::ExitKind::Title:
        return "scene_title";
    case StoryGraph::ExitKind::Ending:
        return "ending";
    case StoryGraph::ExitKind::Ticket:
        return "scene_ticket";
    case StoryGraph::ExitKind::Stop:
        return "stop";
    case StoryGraph::ExitKind::None:
        break;
    }
    return "";
}

} // namespace

std::string StoryGraphDot(const StoryGraph& graph, const StoryInput& input) {
    std::string out = "digraph story {\n  node [shape=box, fontname=\"sans-serif\"];\n";
    for (int32_t chapter = 0; chapter < 6; ++chapter) {
        for (bool reachable : {true, false}) {
            std::string body;
            for (const StoryGraph::Block& block : graph.blocks) {
                if (block.chapter != chapter || block.reachable != reachable) continue;
                std::string label = "rows " + std::to_string(block.first);
                if (block.last != block.first) {
                    label += '-';
                    label += std::to_string(block.last);
                }
                // Indexes the input by the graph's row numbers, so an input with fewer rows than
                // the one the graph was built from would be read out of bounds.
                const StoryRow& lastRow = input.chapters[chapter][static_cast<size_t>(block.last)];
                label += std::string("\\n") + StoryCommandName(lastRow.command);
                body += "    " + nodeId(block) + " [label=\"" + label + "\"];\n";
            }
            // Skips the cluster of a chapter without rows, or without blocks of this reachability.
            if (body.empty()) continue;
            // Graphviz draws a subgraph as a box only when its name starts with "cluster".
            out += "  subgraph cluster_" + std::string(reachable ? "" : "unreachable_") +
                   "chapter" + std::to_string(chapter) + " {\n    label=\"chapter " +
                   std::to_string(chapter) + (reachable ? "" : ", unreachable") + "\";\n";
            if (!reachable) out += "    style=dashed;\n";
            out += body + "  }\n";
        }
    }
    // A set, so each exit node is declared once and in a fixed order.
    std::set<std::string> exits;
    for (const StoryGraph::Block& block : graph.blocks)
        if (block.exit != StoryGraph::ExitKind::None) exits.insert(exitNode(block.exit));
    for (const std::string& exit : exits)
        out += "  " + exit + " [shape=ellipse];\n";
    for (const StoryGraph::Edge& edge : graph.edges) {
        out += "  " + nodeId(graph.blocks[edge.from]) + " -> " + nodeId(graph.blocks[edge.to]);
        switch (edge.kind) {
        case StoryGraph::EdgeKind::Next:
            break;
        case StoryGraph::EdgeKind::Jump:
            out += " [style=bold]";
            break;
        case StoryGraph::EdgeKind::Conditional:
            out += " [style=dashed]";
            break;
        case StoryGraph::EdgeKind::Answer:
            out += " [label=\"" + dotEscape(edge.label) + "\"]";
            break;
        case StoryGraph::EdgeKind::Chapter:
            out += " [style=bold, label=\"chapter\"]";
            break;
        }
        out += ";\n";
    }
    for (const StoryGraph::Block& block : graph.blocks)
        if (block.exit != StoryGraph::ExitKind::None)
            out += "  " + nodeId(block) + " -> " + exitNode(block.exit) + ";\n";
    out += "}\n";
    return out;
}

} // namespace tsuzuri
