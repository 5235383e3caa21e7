// The examples of the command line in the README and in the reference and
// developer documents print what they show: every example block that runs
// `tsuzuri` alone (no pipe, no redirection) is run from the repository root
// and its standard output compared whole. (The authoring guide's examples
// make a game folder; GuideWalkthroughTest runs them in a scratch folder.)
#include "tests/app/PlayRunner.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace tsuzuri::testing;
namespace fs = std::filesystem;

namespace {

struct Example {
    std::string command; // the words after "$ tsuzuri "
    std::string output;  // the lines after the command, each ended by a line feed
};

std::vector<Example> readmeExamples() {
    const fs::path root(TSUZURI_SOURCE_DIR);
    std::istringstream readme(PlayRunner::ReadBytes(root / "README.md") +
                              PlayRunner::ReadBytes(root / "docs" / "reference.md") +
                              PlayRunner::ReadBytes(root / "docs" / "developing.md"));
    std::vector<Example> examples;
    bool inBlock = false, inExample = false;
    std::string line;
    while (std::getline(readme, line)) {
        if (line.starts_with("```")) {
            inBlock = !inBlock;
            inExample = false;
            continue;
        }
        if (!inBlock) continue;
        if (line.starts_with("$ tsuzuri ") && line.find_first_of("|<>;&") == std::string::npos) {
            examples.push_back({line.substr(10), ""});
            inExample = true;
        } else if (line.starts_with("$ ")) {
            inExample = false;
        } else if (inExample) {
            examples.back().output += line + "\n";
        }
    }
    return examples;
}

std::vector<std::string> words(const std::string& command) {
    std::vector<std::string> out;
    std::istringstream in(command);
    for (std::string word; in >> word;)
        out.push_back(word);
    return out;
}

} // namespace

TEST(ReadmeExamples, PrintWhatTheReadmeShows) {
    const std::vector<Example> examples = readmeExamples();
    ASSERT_FALSE(examples.empty()) << "no example of the command line found in README.md or docs/";
    for (const Example& example : examples) {
        PlayRunner runner;
        RunResult run = runner.RunWith(words(example.command), TSUZURI_SOURCE_DIR, {});
        EXPECT_EQ(run.out, example.output) << "tsuzuri " << example.command << "\n" << run.err;
    }
}
