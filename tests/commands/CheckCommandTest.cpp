// `tsuzuri check` on small broken games: each prints its exact line.
#include "tests/app/PlayRunner.h"
#include "tests/support/Clips.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

using namespace tsuzuri::testing;
namespace fs = std::filesystem;

namespace {

// One broken game and the message expected for it. The name also becomes the last part of the
// test's name, so it has to be unique in the table and made of ASCII letters, digits or
// underscores, as GoogleTest asks.
struct BrokenGame {
    const char* name;
    // Keys are paths relative to the game folder, values are the exact bytes of the file. A key
    // that writeGame also lists among its defaults replaces that file.
    std::map<std::string, std::string> files; // besides a one-page scenario and chapter 0
    const char* line;                         // the line check prints
    // Left out for an error, since the default is false. Setting it adds `--werror` to the run,
    // without which a game with warnings alone exits 0 and the test fails.
    bool warning = false;                     // a warning: it fails only with --werror
    // Named by its name, so that a test's name does not change from build to build.
    friend void PrintTo(const BrokenGame& game, std::ostream* os) { *os << game.name; }
};

// `times` counts copies, not bytes: 19 times "あ" is 19 characters but 57 bytes in UTF-8. Zero
// gives an empty text.
std::string repeated(const std::string& text, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i)
        out += text;
    return out;
}

// A script row has 12 fields, and the one right after the row number is the command slot, here 43.
const std::string Row0 = "0,43,0,0,0,0,0,0,0,0,0,0\n"; // title: on to the story

// Builds the game in two layers: two default files, then the case's own on top. Chapter 1 is not
// among the defaults, so a case about its script has to bring Csv/script/script1.csv.
void writeGame(const fs::path& dir, const BrokenGame& game) {
    std::map<std::string, std::string> files = {
        {"Csv/scenario/scenario.csv", "0,0,はじめ,1,　Ａ　はい#n　Ｂ　いいえ\n"},
        {"Csv/script/script0.csv", Row0},
    };
    // Assigning through operator[] lets the case win where both name a file; insert would keep the
    // default, and the scenario cases would then test the wrong page.
    for (const auto& [name, text] : game.files)
        files[name] = text;
    for (const auto& [name, text] : files) {
        // An output stream does not create missing folders, so Csv/script or Image/bg has to be
        // there before the file is opened. A folder that already exists is no error.
        fs::create_directories((dir / name).parent_path());
        // Binary mode keeps the bytes as given, which matters to the case whose last line has no
        // line end. The stream is a temporary, so the file is flushed and closed before the next
        // one is written.
        std::ofstream(dir / name, std::ios::binary) << text;
    }
}

const BrokenGame brokenGames[] = {
    {"JumpPastTheLastRow",
     {{"Csv/script/script1.csv", "0,22,0,0,0,0,0,0,5,0,0,0\n"}},
     "Csv/script/script1.csv:1:9: error: jump target 5 is past the last row (0); the story stops "
     "there"},
    {"CommandSlotOutOfRange",
     {{"Csv/script/script1.csv", "0,77,0,0,0,0,0,0,0,0,0,0\n"}},
     "Csv/script/script1.csv:1:2: error: command slot 77 is outside 0 to 50; the story stops here"},
    {"ParameterSlotOutOfRange",
     {{"Csv/script/script1.csv", "0,31,40,0,0,1,0,0,0,0,0,0\n"}},
     "Csv/script/script1.csv:1:3: error: parameter slot 40 is outside 0 to 29; the story stops "
     "here"},
    {"ChapterOutOfRange",
     {{"Csv/script/script1.csv", "0,35,7,0,0,0,0,0,0,0,0,0\n"}},
     "Csv/script/script1.csv:1:3: error: chapter 7 is outside 0 to 5"},
    {"ChapterWithoutScript",
     {{"Csv/script/script1.csv", "0,35,3,0,0,0,0,0,0,0,0,0\n"}},
     "Csv/script/script1.csv:1:3: error: chapter 3 has no script (Csv/script/script3.csv)"},
    {"ScreenNeitherUpNorDown",
     {{"Csv/script/script1.csv", "0,0,2,0,0,0,0,0,0,0,0,0\n"}},
     "Csv/script/script1.csv:1:3: error: screen 2 is neither 0 nor 1"},
    {"PageNotInTheTable",
     {{"Csv/script/script1.csv", "0,0,0,3,0,0,0,0,0,0,0,0\n"}},
     "Csv/script/script1.csv:1:4: error: scenario page 3 is not in Csv/scenario/scenario.csv (1 "
     "rows)"},
    {"ChoiceWithoutLetters",
     {{"Csv/script/script1.csv", "0,4,0,0,0,0,0,0,0,0,0,0\n"}},
     "Csv/script/script1.csv:1:4: error: scenario page 0 has no answer letters (Ａ to Ｅ) on "
     "screen "
     "0; the choice gives only one answer"},
    {"ColourOutOfRange",
     {{"Csv/script/script1.csv", "0,8,0,9,0,0,0,0,0,0,0,0\n"}},
     "Csv/script/script1.csv:1:4: error: colour 9 is outside 0 to 5"},
    {"NotANumber",
     {{"Csv/script/script1.csv", "0,22,x,0,0,0,0,0,0,0,0,0\n"}},
     "Csv/script/script1.csv:1: error: row 0: field 3 (arg1): \"x\" is not a decimal integer; "
     "no row of the script is loaded, so the story stops at its first row"},
    {"UnknownSetting",
     {{"game.json", "{\"titel\": \"x\"}"}},
     "game.json: error: unknown key \"titel\""},
    {"SettingOfTheWrongType",
     {{"game.json", "{\"MaxSE\": \"x\"}"}},
     "game.json: error: \"MaxSE\" must be an integer"},
    {"AdvertKeyOfTheWrongForm",
     {{"game.json", "{\"adverts\": {\"rewarded\": {\"spotId\": \"12345\"}}}"}},
     "game.json: error: \"adverts.rewarded.spotId\" must be a text of 6 decimal digits"},
    {"LastLineWithoutLineEnd",
     {{"Csv/script/script1.csv", "0,22,0,0,0,0,0,0,1000,0,0,0"}},
     "Csv/script/script1.csv:1: warning: the last line has no line end, so it is not loaded; end "
     "it with a line feed",
     true},
    {"EmptyScript",
     {{"Csv/script/script1.csv", ""}},
     "Csv/script/script1.csv: warning: the script is empty; no row is loaded, and the rows loaded "
     "before stay in the table",
     true},
    {"ScenarioRowWithAnAsciiComma",
     {{"Csv/scenario/scenario.csv", "0,0,あ,1,Ａ　は,い#nＢ　いいえ\n"}},
     "Csv/scenario/scenario.csv:1: warning: row 0: has 6 fields; only the first 5 are read (an "
     "ASCII comma in a text cuts it there; write \"、\" in texts)",
     true},
    {"LineBreakMarkWithoutN",
     {{"Csv/scenario/scenario.csv", "0,0,あ#Nい,0,\n"}},
     "Csv/scenario/scenario.csv:1:3: warning: scenario page 0, screen 0: \"#\" without \"n\" after "
     "it shows as it stands; a line break is written \"#n\"",
     true},
    {"LineStartRuleCannotMoveTheMark",
     {{"Csv/scenario/scenario.csv", "0,0,あ#n。い#nう,0,\n"}},
     "Csv/scenario/scenario.csv:1: warning: scenario page 0, screen 0: a line begins with \"。\" "
     "right after a line break; it is left there",
     true},
    {"PageTallerThanItsTextBox",
     {{"Csv/scenario/scenario.csv",
       "0,0,一#n二#n三#n四#n五#n六#n七#n八#n九#n十#n一#n二#n三#n四#n五#n六#n七#n八#n九,0,\n"}},
     "Csv/scenario/scenario.csv:1:3: error: scenario page 0, screen 0: the text is 19 lines, 456 "
     "high, taller than its text box (360 high); the lines below run out of the box"},
    {"ChoicePageWithAFifthAnswer",
     {{"Csv/scenario/scenario.csv", "0,0,,1,Ａ　一#nＢ　二#nＣ　三#nＤ　四#nＥ　五\n"}},
     "Csv/scenario/scenario.csv:1:5: error: scenario page 0, screen 1: a fifth answer (Ｅ) that no "
     "jump can take; a choice jumps by four answers at most"},
    {"ImageNumberOutsideItsTable",
     {{"Csv/script/script1.csv", "0,10,0,4,0,0,0,0,0,0,0,0\n"}, {"Csv/data/bg.csv", "0,sky\n"}},
     "Csv/script/script1.csv:1:4: error: image 4 is not in Csv/data/bg.csv; it is not shown"},
    {"ImageRowWithoutPicture",
     {{"Csv/data/bg.csv", "0,sky\n"}},
     "Csv/data/bg.csv:1:2: error: image 0 names picture \"sky\", which has no file in Image/bg "
     "(.png or .jpg); the screen is given no picture"},
    {"ImageRowWhosePictureDoesNotDecode",
     {{"Csv/script/script1.csv", "0,10,0,0,0,0,0,0,0,0,0,0\n"},
      {"Csv/data/bg.csv", "0,sky\n"},
      {"Image/bg/sky.png", "not a picture\n"}},
     "Csv/data/bg.csv:1:2: error: image 0 names picture \"sky\", whose file Image/bg/sky.png "
     "cannot be decoded (it is neither a PNG nor a JPEG picture); the screen is given no picture"},
    {"BgmNumberOutsideItsTable",
     {{"Csv/script/script1.csv", "0,14,3,0,0,1,0,0,0,0,0,0\n"},
      {"Csv/data/bgm.csv", "0,tune\n"},
      {"Sound/bgm/tune.wav", WavBytes(0.1)}},
     "Csv/script/script1.csv:1:3: error: BGM 3 is not in Csv/data/bgm.csv; it is not played"},
    {"SeRowNamingNoClip",
     {{"Csv/data/se.csv", "0,nosuch\n"}},
     "Csv/data/se.csv:1:2: error: SE 0 names clip \"nosuch\", which is not among the game's SE "
     "clips (Sound/se): it has no file Sound/se/nosuch.ogg, .wav, .oga, .opus, .flac or .mp3; "
     "playing it fails"},
    {"SeRowNamingAClipOfAFormatThatDoesNotPlay",
     {{"Csv/data/se.csv", "0,bell\n"}, {"Sound/se/bell.m4a", "not played\n"}},
     "Csv/data/se.csv:1:2: error: SE 0 names clip \"bell\", which is not among the game's SE "
     "clips (Sound/se): it has the file Sound/se/bell.m4a, but .m4a is not a clip format that "
     "plays (a clip is a .ogg, .wav, .oga, .opus, .flac or .mp3 file); playing it fails"},
    {"BgmRowNeverPlayed",
     {{"Csv/data/bgm.csv", "0,tune\n"}, {"Sound/bgm/tune.wav", WavBytes(0.1)}},
     "Csv/data/bgm.csv:1: warning: BGM 0 (\"tune\") is never played",
     true},
    {"ClipThatDoesNotDecode",
     {{"Sound/se/bad.wav", "junk\n"}},
     "Sound/se/bad.wav: warning: not a WAV file that can be played (no RIFF WAVE header); the clip "
     "\"bad\" is left out",
     true},
    {"ListedClipWithoutFile",
     {{"game.json", "{\"SEList\": [\"gone\"]}"}},
     "game.json: warning: SEList: clip \"gone\" has no file Sound/se/gone.ogg, .wav, .oga, .opus, "
     ".flac or .mp3; it is left out",
     true},
    {"SettingGivenTwice",
     {{"game.json", "{\"MaxSE\": 1,\n \"MaxSE\": 2}"}},
     "game.json:2: error: \"MaxSE\" is given twice (again at line 2); give each key once"},
    {"ClipListedTwice",
     {{"game.json", "{\"SEList\": [\"gone\", \"gone\"]}"}},
     "game.json: warning: SEList: clip \"gone\" is listed 2 times; it counts once",
     true},
    // A line of the upper box holds 19 of "あ".
    {"LineThatBeginsWithAClosingBracket",
     {{"Csv/scenario/scenario.csv", "0,0," + repeated("あ", 19) + "」い,0,\n"}},
     "Csv/scenario/scenario.csv:1:3: warning: scenario page 0, screen 0: line 2 begins with "
     "\"」\"; the basic line-break rule moves only \"。\" and \"、\", and not on the last line "
     "(\"lineBreakRule\": \"japanese\" in game.json keeps \"」\" from a line's start)",
     true},
    {"AnswerLetterThatBeginsItsLine",
     {{"Csv/scenario/scenario.csv", "0,0,はじめ,1,Ａ　はい#nＢ　いいえ\n"}},
     "Csv/scenario/scenario.csv:1:5: warning: scenario page 0, screen 1: answer 1's letter "
     "\"Ｂ\" begins line 2 with nothing before it; begin each answer's line with an indent, an "
     "ideographic space (\"　Ｂ…\"): the answer before it ends two characters before the letter, "
     "so its highlight loses its last character",
     true},
    {"PageLongerThanAPageMayBe",
     {{"Csv/scenario/scenario.csv", "0,0," + repeated("あ", 2001) + ",0,\n"}},
     "Csv/scenario/scenario.csv:1: error: row 0: field 3 (scenarioText_Up) has 2001 characters; "
     "a text holds at most 2000, the rest is not loaded"},
};

} // namespace

// Holds no state: the runner is made in the test body, so cases share nothing through the fixture.
class CheckCommand : public ::testing::TestWithParam<BrokenGame> {};

// Exit code 1 stands for problems found, be they errors or warnings raised by `--werror`. A folder
// that cannot be read gives 2, so a game that was not written would not pass here by accident.
TEST_P(CheckCommand, PrintsTheProblemAndFails) {
    PlayRunner runner;
    fs::path dir = runner.Path("game");
    writeGame(dir, GetParam());
    std::vector<std::string> args = {"check", dir.string()};
    if (GetParam().warning) args.push_back("--werror");
    RunResult run = runner.Run(args);
    EXPECT_EQ(run.exitCode, 1) << run.out;
    // The added line feed makes the message match up to the end of its line, so extra words after
    // it fail the test. Other lines around it are allowed, since a broken game may have more than
    // one problem.
    EXPECT_NE(run.out.find(std::string(GetParam().line) + "\n"), std::string::npos) << run.out;
}

// The lambda turns the case's name into the test's suffix, giving for instance
// BrokenGames/CheckCommand.PrintsTheProblemAndFails/EmptyScript. Without it the cases would be
// numbered by position, and an insertion would rename those after it.
INSTANTIATE_TEST_SUITE_P(BrokenGames, CheckCommand, ::testing::ValuesIn(brokenGames),
                         [](const auto& info) { return std::string(info.param.name); });

// Row 1 is a jump to 1000, so control does not fall through to row 2. That target lies past the
// last row as well, yet it counts as no error here, unlike the 5 in JumpPastTheLastRow.
TEST(CheckCommandSummary, AGoodGamePassesAndWarningsFailOnlyWithWerror) {
    PlayRunner runner;
    fs::path dir = runner.Path("game");
    // Row 2 is never reached: a warning.
    writeGame(dir, {"",
                    {{"Csv/script/script1.csv", "0,0,0,0,0,0,0,0,0,0,0,0\n"
                                                "1,22,0,0,0,0,0,0,1000,0,0,0\n"
                                                "2,45,0,0,0,0,0,0,0,0,0,0\n"}},
                    ""});
    RunResult run = runner.Run({"check", dir.string()});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("Csv/script/script1.csv:3: warning: row 2 cannot be reached from row 0 "
                           "of chapter 1\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find(": 0 errors, 1 warning\n"), std::string::npos) << run.out;
    EXPECT_EQ(runner.Run({"check", dir.string(), "--werror"}).exitCode, 1);

    RunResult json = runner.Run({"check", dir.string(), "--format", "json"});
    ASSERT_EQ(json.exitCode, 0);
    nlohmann::json parsed = nlohmann::json::parse(json.out);
    EXPECT_EQ(parsed["warnings"], 1);
    EXPECT_EQ(parsed["problems"][0]["line"], 3);
}

// The test does not create the folder. Exit code 2 lets a caller tell a game that could not be
// checked from one that was checked and has problems.
TEST(CheckCommandSummary, AFolderThatCannotBeReadExits2) {
    PlayRunner runner;
    EXPECT_EQ(runner.Run({"check", runner.Path("nothing").string()}).exitCode, 2);
}
