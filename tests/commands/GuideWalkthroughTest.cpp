// The authoring guide's first section walks a new author through
// `tsuzuri new`, a change to the story, a build that fails, its fix, and
// the checks. This test does what the section says, in a scratch folder,
// and compares what each command prints with what the guide shows.
#include "tests/app/PlayRunner.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace tsuzuri::testing;
namespace fs = std::filesystem;

namespace {

struct Block {
    std::vector<std::string> lines;
};

// The code blocks of the guide's section 1, in order.
std::vector<Block> walkthroughBlocks() {
    std::istringstream guide(
        PlayRunner::ReadBytes(fs::path(TSUZURI_SOURCE_DIR) / "docs" / "authoring.md"));
    std::vector<Block> blocks;
    bool inSection = false, inBlock = false;
    for (std::string line; std::getline(guide, line);) {
        if (line.starts_with("## ")) inSection = line.starts_with("## 1. ");
        if (!inSection) continue;
        if (line.starts_with("```")) {
            inBlock = !inBlock;
            if (inBlock) blocks.emplace_back();
            continue;
        }
        if (inBlock) blocks.back().lines.push_back(line);
    }
    return blocks;
}

std::vector<std::string> words(const std::string& command) {
    std::vector<std::string> out;
    std::istringstream in(command);
    for (std::string word; in >> word;)
        out.push_back(word);
    return out;
}

// Standard output, then standard error without the sanitizers' summaries.
std::string printed(const RunResult& run) {
    std::string text = run.out;
    bool inReport = false;
    for (const std::string& line : run.ErrLines()) {
        if (line.starts_with("-----")) {
            inReport = !inReport;
            continue;
        }
        if (!inReport && !line.empty()) text += line + "\n";
    }
    return text;
}

// Runs each "$ tsuzuri" line of `block` and compares what it prints with the lines after it.
void runBlock(const PlayRunner& runner, const Block& block) {
    for (size_t i = 0; i < block.lines.size(); ++i) {
        if (!block.lines[i].starts_with("$ tsuzuri ")) continue;
        std::string expected;
        size_t j = i + 1;
        for (; j < block.lines.size() && !block.lines[j].starts_with("$ "); ++j)
            expected += block.lines[j] + "\n";
        RunResult run = runner.RunWith(words(block.lines[i].substr(10)), runner.dir(), {});
        EXPECT_EQ(printed(run), expected) << block.lines[i];
        i = j - 1;
    }
}

// Puts the lines of `after` in front of the line `anchor` of the story.
void edit(const fs::path& story, const std::string& anchor, const Block& after) {
    std::string text = PlayRunner::ReadBytes(story);
    std::string lines;
    for (const std::string& line : after.lines)
        lines += line + "\n";
    const size_t at = text.find(anchor);
    ASSERT_NE(at, std::string::npos) << anchor;
    text.insert(at, lines);
    std::ofstream(story, std::ios::binary) << text;
}

TEST(GuideWalkthrough, EachCommandPrintsWhatTheGuideShows) {
    const std::vector<Block> blocks = walkthroughBlocks();
    // new; a build; the changed choice; the failing build; the rows of answer Ｃ; build and checks.
    ASSERT_EQ(blocks.size(), 6u);
    PlayRunner runner;
    runBlock(runner, blocks[0]);
    runBlock(runner, blocks[1]);
    const fs::path story = runner.Path("mygame/story.txt");
    {
        // The changed choice page and command take the place of the starter's.
        std::string text = PlayRunner::ReadBytes(story);
        const std::vector<std::string>& change = blocks[2].lines;
        ASSERT_EQ(change.size(), 3u);
        for (const std::string& line : {change[1], change[2]}) {
            const std::string start = line.substr(0, line.find(' ', line.find(' ') + 1));
            const size_t at = text.find(start);
            ASSERT_NE(at, std::string::npos) << start;
            text.replace(at, text.find('\n', at) - at, line);
        }
        std::ofstream(story, std::ios::binary) << text;
    }
    runBlock(runner, blocks[3]);
    edit(story, "*go\n", blocks[4]);
    runBlock(runner, blocks[5]);
}

} // namespace
