/*
 * Checks which font a game's texts are drawn with and what is logged about the choice. The fixture
 * builds a small game folder, resolves a font setting against it and collects the log lines, so
 * that a test can compare both the font and the warnings. A setting that cannot be used falls back
 * to the installed Japanese font, while a font that merely lacks characters is kept and borrows
 * their glyphs. The last two tests run the player itself and read its exit code, standard error
 * and trace.
 */
#include "app/GameFont.h"
#include "platform/services/Log.h"
#include "platform/services/Resources.h"
#include "platform/ui/TextLayout.h"
#include "tests/app/PlayRunner.h"
#include "tests/support/TestGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace tsuzuri;
using namespace tsuzuri::testing;
namespace fs = std::filesystem;

namespace {

// A game folder with a scenario table, a file that is no font and a link out.
class GameFont : public ::testing::Test {
protected:
    // A skip in SetUp also keeps the test body from running, so the tests may use "japanese"
    // without checking it for null.
    void SetUp() override {
        Result<std::shared_ptr<Font>> found = Font::ResolveInstalled("");
        if (!found) GTEST_SKIP() << "no Japanese font installed: " << found.error();
        japanese = *found;
        // The font is checked against the characters of this table; it mixes Latin letters and
        // kanji, so a font without kanji has something to lack.
        dir.Write("Csv/scenario/scenario.csv", "0,0,abc 漢字です。,0,\n");
        dir.Write("Fonts/bad.ttf", "not a font");
        // The link leads to a font that works, so a refusal can only come from its target lying
        // outside the folder.
        fs::create_symlink(japanese->file(), dir.path() / "outside.ttf");
        log.toStandardError = false;
        log.listener = [this](LogLevel level, std::string_view message) {
            lines.push_back({level, std::string(message)});
        };
    }
    // Empties the collected lines first, so the counts in a test belong to the latest call alone.
    // Resources is made anew each time and works on the folder as it is now.
    Result<std::shared_ptr<Font>> Resolve(const std::string& setting) {
        lines.clear();
        return ResolveGameFont(setting, Resources(dir.path()), log);
    }

    std::shared_ptr<Font> japanese;
    TempDir dir;
    Log log;
    std::vector<LogLine> lines;
};

} // namespace

TEST_F(GameFont, AFontThatCannotBeUsedGivesWayToTheJapaneseFontWithOneWarningNamingIt) {
    struct Case {
        std::string setting;
        std::string says;
    };
    // The first setting is read as a family name, the others as file paths. Each row holds the
    // start of the warning, up to the reason.
    const Case cases[] = {
        {"Tsuzuri Missing Family", "font family 'Tsuzuri Missing Family' is not installed"},
        {japanese->file().string(),
         "font file '" + japanese->file().string() + "' is refused: an absolute path"},
        {"../escape.ttf", "font file '../escape.ttf' is refused: a '..' part"},
        {"outside.ttf", "font file 'outside.ttf' is refused: it links to a file outside"},
        {"Fonts/missing.ttf", "font file 'Fonts/missing.ttf' is not in the game folder"},
        {"Fonts/bad.ttf", "font file 'Fonts/bad.ttf' cannot be read as a font"},
    };
    for (const Case& c : cases) {
        Result<std::shared_ptr<Font>> font = Resolve(c.setting);
        ASSERT_TRUE(font) << c.setting << ": " << font.error();
        // Compares pointers: the fallback must be the very font object that SetUp resolved, not a
        // second one loaded from the same file.
        EXPECT_EQ(*font, japanese) << c.setting;
        ASSERT_EQ(lines.size(), 1u) << c.setting;
        EXPECT_EQ(lines[0].level, LogLevel::Warning);
        EXPECT_EQ(lines[0].message.find(c.says), 0u) << lines[0].message;
        EXPECT_NE(lines[0].message.find("the system's Japanese sans-serif font is used instead"),
                  std::string::npos)
            << lines[0].message;
    }
}

TEST_F(GameFont, AFontThatDrawsEveryCharacterIsUsedWithoutAWord) {
    // An empty setting and the Japanese font's own family name must lead to the same font.
    for (const std::string& setting : {std::string(), japanese->familyName()}) {
        Result<std::shared_ptr<Font>> font = Resolve(setting);
        ASSERT_TRUE(font) << font.error();
        EXPECT_EQ(*font, japanese);
        // The first line is read only when the check fails, and then the list is not empty.
        EXPECT_TRUE(lines.empty()) << lines[0].message;
    }
}

TEST_F(GameFont, ALatinFontIsWarnedAboutOnceAndBorrowsTheGlyphsItLacks) {
    Result<std::shared_ptr<Font>> latin = Font::ResolveInstalled("DejaVu Sans");
    // Without this font, or with one that does have the kanji, there would be nothing to warn
    // about.
    if (!latin || (*latin)->HasGlyph(U'漢')) GTEST_SKIP() << "no Latin-only font installed";
    Result<std::shared_ptr<Font>> font = Resolve("DejaVu Sans");
    ASSERT_TRUE(font) << font.error();
    EXPECT_EQ(*font, *latin);
    // The table holds two kanji, yet there is one warning and it names the first of them.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LogLevel::Warning);
    EXPECT_EQ(lines[0].message.find("font 'DejaVu Sans' has no glyph for \"漢\" (U+6F22)"), 0u)
        << lines[0].message;

    // The kanji takes room and ink from a font that has it; Latin stays with the font asked for.
    Font::Sized sized = (*font)->AtSize(24);
    // Glyph index 0 is a font's "missing" glyph, so another index shows that a real one was found.
    const GlyphMetrics kanji = sized.glyph(U'漢');
    EXPECT_NE(kanji.glyphIndex, 0u);
    EXPECT_GT(kanji.advance, 20.0f);
    EXPECT_GT(kanji.width, 0);
    const GlyphBitmap& ink = sized.bitmap(U'漢');
    ASSERT_EQ(ink.coverage.size(), size_t(kanji.width) * size_t(kanji.height));
    // Counts the pixels with any ink; a blank bitmap of the right size would pass the size check
    // above.
    EXPECT_GT(std::count_if(ink.coverage.begin(), ink.coverage.end(), [](uint8_t c) { return c; }),
              20);
    const float latinA = sized.glyph(U'a').advance;
    EXPECT_EQ(latinA, (*latin)->AtSize(24).glyph(U'a').advance);
    // Shows that the comparison above can tell the two fonts apart: had their widths been equal,
    // it would prove nothing.
    EXPECT_NE(latinA, japanese->AtSize(24).glyph(U'a').advance);
}

// Only the rows the scenario table keeps (the first 800) are checked against
// the font: a character past them is never shown.
TEST_F(GameFont, OnlyTheRowsTheTableKeepsAreCheckedAgainstTheFont) {
    Result<std::shared_ptr<Font>> latin = Font::ResolveInstalled("DejaVu Sans");
    if (!latin || (*latin)->HasGlyph(U'漢')) GTEST_SKIP() << "no Latin-only font installed";
    // Row 799 is the last of the 800 kept and row 800 the first one dropped.
    const struct {
        int kanjiRow;
        bool warned;
    } cases[] = {{0, true}, {799, true}, {800, false}, {1500, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kanjiRow);
        std::string table;
        for (int row = 0; row < 2000; ++row)
            table += std::to_string(row) + ",0," + (row == c.kanjiRow ? "漢" : "abc") + ",0,\n";
        // Replaces the table from SetUp, now with 2000 rows and the kanji in just one of them.
        dir.Write("Csv/scenario/scenario.csv", table);
        Result<std::shared_ptr<Font>> font = Resolve("DejaVu Sans");
        ASSERT_TRUE(font) << font.error();
        const bool warned = std::any_of(lines.begin(), lines.end(), [](const LogLine& line) {
            return line.message.find("has no glyph for \"漢\"") != std::string::npos;
        });
        EXPECT_EQ(warned, c.warned);
    }
}

TEST(GameFontCommandLine, TheFontFileIsNamedOnStandardErrorWithVerboseButNotInTheTrace) {
    PlayRunner runner;
    // The same game runs without and with the option, so the option alone accounts for the line on
    // standard error; the trace must lack it in both runs.
    for (const bool verbose : {false, true}) {
        std::vector<std::string> args = {"--frames", "3"};
        if (verbose) args.push_back("--verbose");
        RunResult run = runner.Play(PlayRunner::FixtureGame("tiny"), args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::vector<std::string> err = run.ErrLines();
        const auto named = std::count_if(err.begin(), err.end(), [](const std::string& line) {
            return line.starts_with("info: texts are drawn with '");
        });
        EXPECT_EQ(named, verbose ? 1 : 0) << run.err;
        EXPECT_EQ(run.traceBytes.find("texts are drawn with"), std::string::npos);
    }
}

TEST(GameFontCommandLine, NoUsableFontAtAllExitsOneWithOneLine) {
    PlayRunner runner;
    // A font configuration that knows no fonts.
    const fs::path config = runner.WriteFile("fonts.conf", "<?xml version=\"1.0\"?>\n"
                                                           "<fontconfig></fontconfig>\n");
    ::setenv("FONTCONFIG_FILE", config.c_str(), 1);
    RunResult run = runner.Run({PlayRunner::FixtureGame("tiny").string(), "--headless"});
    ::unsetenv("FONTCONFIG_FILE");
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_EQ(run.ErrLines().size(), 1u) << run.err;
    EXPECT_EQ(run.err.find("tsuzuri: no usable font: no Japanese sans-serif font is installed"), 0u)
        << run.err;
}
