// `diff` of two versions of a small fixture story (a choice of three
// answers: an ending, a load of chapter 2 and its ending, a dead end), each
// case changing one thing in a copy and naming what the report must say.
#include "tests/app/PlayRunner.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace tsuzuri::testing;
namespace fs = std::filesystem;

namespace {

// A copy of the `paths` fixture in the runner's scratch folder, with
// `from` replaced by `to` in `file` (nothing replaced when `file` is empty).
fs::path changedCopy(const PlayRunner& runner, const std::string& name, const std::string& file,
                     const std::string& from, const std::string& to) {
    // The copy does not overwrite, so a name can be used once per runner; a second copy onto the
    // same files throws.
    fs::path copy = runner.Path(name);
    fs::copy(PlayRunner::FixtureGame("paths"), copy, fs::copy_options::recursive);
    if (file.empty()) return copy;
    std::string text = PlayRunner::ReadBytes(copy / file);
    size_t at = text.find(from);
    // ASSERT_ macros return without a value and so do not compile in a function that returns a
    // path. The failure is recorded here, and the check below keeps replace from throwing on npos.
    EXPECT_NE(at, std::string::npos) << file << " holds no " << from;
    // Only the first match changes, so `from` must be long enough to pick out the intended row.
    if (at != std::string::npos) text.replace(at, from.size(), to);
    // Binary mode keeps the line endings as they were read. The temporary stream closes at the end
    // of this statement, so the file is complete before the command reads it.
    std::ofstream(copy / file, std::ios::binary | std::ios::trunc) << text;
    return copy;
}

struct DiffCase {
    const char* name;
    const char* file; // changed in the new version; empty: none
    const char* from;
    const char* to;
    int exitCode;
    std::vector<std::string> said; // lines the report holds, in order
};

TEST(DiffCommand, ReportsTheFirstDifferenceOfEachPathGroupedAndCounted) {
    // In the choice row the ninth to eleventh fields, 1,3,4, are where answers 0, 1 and 2 lead.
    // Turning the 1 into 3 sends answer 0 to the ending of chapter 2, where answer 1 already goes.
    // The changed page comes before the choice, so it is one difference shared by all three paths.
    const std::vector<DiffCase> cases = {
        {"same", "", "", "", 0, {"the stories are the same: 3 paths"}},
        {"an answer jumps elsewhere",
         "Csv/script/script1.csv",
         "0,5,1,0,0,0,0,0,1,3,4,0",
         "0,5,1,0,0,0,0,0,3,3,4,0",
         1,
         {"answer 0 of the choice at Csv/script/script1.csv:1 leads elsewhere: to ending, chapter "
          "2 (Csv/script/script2.csv:1), before to ending, chapter 1 (Csv/script/script1.csv:2)",
          "  on 1 path: answers 0", "1 difference on 1 paths (old 3 paths, new 3)"}},
        {"a page's text",
         "Csv/scenario/scenario.csv",
         "Ｃ　待つ",
         "Ｃ　止まる",
         1,
         {"page text changed: page \"Ａ　行く⏎Ｂ　戻る⏎Ｃ　待つ\" (Csv/script/script1.csv:1, "
          "Csv/scenario/scenario.csv:1, screen 1) is now page \"Ａ　行く⏎Ｂ　戻る⏎Ｃ　止まる\" "
          "(Csv/script/script1.csv:1, Csv/scenario/scenario.csv:1, screen 1)",
          "  on 3 paths: answers 0; answers 1; answers 2",
          "1 difference on 3 paths (old 3 paths, new 3)"}},
        {"an ending moved",
         "Csv/script/script2.csv",
         "0,45,0,0,0,0,0,0,0,0,0,0",
         "0,44,0,0,0,0,0,0,0,0,0,0",
         1,
         {"ending moved: ending, chapter 2 (Csv/script/script2.csv:1) is now title, chapter 2 "
          "(Csv/script/script2.csv:1)",
          "  on 1 path: answers 1"}},
    };
    for (const DiffCase& c : cases) {
        // A new runner for each case lets the folder names "old" and "new" be used again.
        PlayRunner runner;
        fs::path before = changedCopy(runner, "old", "", "", "");
        fs::path after = changedCopy(runner, "new", c.file, c.from, c.to);
        RunResult run = runner.Run({"diff", before.string(), after.string()});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << "\n" << run.out << run.err;
        size_t at = 0;
        for (const std::string& line : c.said) {
            // The added newline means the expected text must run to the end of its line, so a
            // longer path list or count does not pass.
            size_t found = run.out.find(line + "\n", at);
            EXPECT_NE(found, std::string::npos) << c.name << ": no line\n"
                                                << line << "\nin\n"
                                                << run.out;
            // The next search starts after this match, which enforces the order. When a line is
            // missing the position stays, so the later lines are still checked.
            if (found != std::string::npos) at = found + line.size();
        }
    }
}

TEST(DiffCommand, AsJsonHoldsEachDifferenceWithItsPaths) {
    PlayRunner runner;
    fs::path before = changedCopy(runner, "old", "", "", "");
    // The eleventh field goes from 4 to 1, so answer 2 reaches the ending of chapter 1 instead of
    // the dead end.
    fs::path after = changedCopy(runner, "new", "Csv/script/script1.csv", "0,5,1,0,0,0,0,0,1,3,4,0",
                                 "0,5,1,0,0,0,0,0,1,3,1,0");
    RunResult run = runner.Run({"diff", before.string(), after.string(), "--format", "json"});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    nlohmann::json out = nlohmann::json::parse(run.out);
    ASSERT_EQ(out["differences"].size(), 1u) << run.out;
    const nlohmann::json& d = out["differences"][0];
    EXPECT_EQ(d["kind"], "answer leads elsewhere");
    // Each path is the list of its answers, so [[2]] is a single path that gives answer 2.
    EXPECT_EQ(d["paths"], nlohmann::json::parse("[[2]]"));
    EXPECT_EQ(d["old"]["kind"], "end");
    EXPECT_EQ(d["old"]["what"], "dead end, chapter 1");
    EXPECT_EQ(d["new"]["what"], "ending, chapter 1");
    EXPECT_EQ(out["oldPaths"], 3);
    EXPECT_EQ(out["truncated"], false);
}

TEST(DiffCommand, AFolderThatCannotBeReadExits2NamingIt) {
    PlayRunner runner;
    RunResult run = runner.Run(
        {"diff", PlayRunner::FixtureGame("paths").string(), runner.Path("missing").string()});
    // Exit code 2 keeps a failed read apart from 1, which means that the stories differ.
    EXPECT_EQ(run.exitCode, 2);
    // The first folder is readable, so the message has to name the second one.
    EXPECT_NE(run.err.find(runner.Path("missing").string()), std::string::npos) << run.err;
}

} // namespace
