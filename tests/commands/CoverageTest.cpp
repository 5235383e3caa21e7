// `explore --coverage` on the `paths` fixture, whose row 2 of chapter 1 no
// path reaches: the text, the JSON and the HTML page say the same.
#include "tests/app/PlayRunner.h"

#include <gtest/gtest.h>

using namespace tsuzuri::testing;

namespace {

TEST(Coverage, EachFormatNamesTheRowNoPathReaches) {
    const std::string game = PlayRunner::FixtureGame("paths").string();
    PlayRunner runner;
    RunResult text = runner.Run({"explore", game, "--coverage"});
    EXPECT_EQ(text.exitCode, 0) << text.err;
    // The whole output is compared, so a row, page or table added to the fixture, or a change in
    // the order of the tables, fails here until the expected text follows it.
    EXPECT_EQ(text.out, "Csv/script/script0.csv: 1 of 1 rows used\n"
                        "Csv/script/script1.csv: 4 of 5 rows used; not used: line 3\n"
                        "Csv/script/script2.csv: 1 of 1 rows used\n"
                        "Csv/scenario/scenario.csv: 1 of 1 pages used\n"
                        "over 3 paths\n");

    RunResult json = runner.Run({"explore", game, "--coverage", "--format", "json"});
    EXPECT_EQ(json.exitCode, 0) << json.err;
    nlohmann::json out = nlohmann::json::parse(json.out);
    // An assert, because the lines below index into this array. The four tables match the four
    // table lines of the text form, so index 1 is script1.csv in both.
    ASSERT_EQ(out["tables"].size(), 4u);
    EXPECT_EQ(out["tables"][1]["file"], "Csv/script/script1.csv");
    // Comparing the whole array also fails on a second unused row or an extra key in the entry.
    EXPECT_EQ(out["tables"][1]["unused"], nlohmann::json::parse(R"([{"line":3}])"));
    EXPECT_EQ(out["paths"], 3);

    RunResult html = runner.Run({"explore", game, "--coverage", "--format", "html"});
    EXPECT_EQ(html.exitCode, 0) << html.err;
    EXPECT_NE(html.out.find("<tr class=\"unused\"><td class=\"n\">3</td><td>2,22,0,0,0,0,0,0,1,0,"
                            "0,0</td></tr>"),
              std::string::npos)
        << html.out;
    // Row 2 is used, so its tr must carry no class.
    EXPECT_NE(html.out.find("<tr><td class=\"n\">2</td><td>1,45,"), std::string::npos);
    // Row 1 is used in each table. The closing < keeps the search from matching line numbers such
    // as 10 or 12.
    EXPECT_EQ(html.out.find("unused\"><td class=\"n\">1<"), std::string::npos);
}

TEST(Coverage, PicturesAndClipsNoPathUsesAreNamed) {
    // The sound fixture plays BGM 0 and SE 0 to 2 but never names the rest of its tables.
    PlayRunner runner;
    RunResult run = runner.Run(
        {"explore", PlayRunner::FixtureGame("sound").string(), "--coverage", "--format", "json"});
    nlohmann::json out = nlohmann::json::parse(run.out);
    // Without this flag the test would pass with nothing checked if neither clip table were in the
    // output.
    bool sawClips = false;
    for (const nlohmann::json& table : out["tables"])
        if (table["what"] == "SE clips" || table["what"] == "BGM clips") {
            sawClips = true;
            EXPECT_GT(table["used"].get<int>(), 0) << table;
            // An unused clip has to be identified by a name, not by a line number alone.
            for (const nlohmann::json& line : table["unused"])
                EXPECT_TRUE(line.contains("name")) << table;
        }
    EXPECT_TRUE(sawClips) << run.out;
}

TEST(Coverage, HtmlIsOnlyThePageOfCoverage) {
    PlayRunner runner;
    RunResult run =
        runner.Run({"explore", PlayRunner::FixtureGame("paths").string(), "--format", "html"});
    // The format is refused with exit code 2 when --coverage is absent, not ignored.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("--format html is the page of --coverage"), std::string::npos)
        << run.err;
}

} // namespace
