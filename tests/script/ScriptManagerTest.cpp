/*
 * Checks how script tables are loaded and when the interpreter runs their rows. Loader tests
 * either let Start() read script1.csv or call LoadScriptDataCsv() on a started game, then inspect
 * the static table scriptData, which successive loads share. Interpreter tests force a display
 * state, an answer or an input and compare the trace of frames and rows. Frames count from 0, so
 * the first Frames(n) call covers frames 0 to n-1.
 */
#include "script/ScriptManager.h"
#include "core/GameLayout.h"

#include "core/ActionButton.h"
#include "core/PlayData.h"
#include "platform/engine/Object.h"
#include "tests/script/ScriptRows.h"
#include "tests/support/TestGame.h"
#include "text/ScenarioManager.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tsuzuri;
using namespace tsuzuri::testing;
using SM = ScriptManager;

namespace {

// (frame, row) of every row the interpreter ran.
std::vector<std::pair<int, int>> rowsRun(TestGame& game) {
    std::vector<std::pair<int, int>> rows;
    for (const auto& line : game.Trace("row"))
        rows.emplace_back(line["frame"], line["index"]);
    return rows;
}

// For tests in which the order of the rows matters but not the frame.
std::vector<int> indicesRun(TestGame& game) {
    std::vector<int> rows;
    for (const auto& line : game.Trace("row"))
        rows.push_back(line["index"]);
    return rows;
}

const std::string Park = Csv({.cmd = WaitClick});

// Filters by level, so ordinary log lines and errors don't disturb the comparison.
std::vector<std::string> warnings(const TestGame& game) {
    std::vector<std::string> lines;
    for (const LogLine& line : game.logs)
        if (line.level == LogLevel::Warning) lines.push_back(line.message);
    return lines;
}

} // namespace

// ---- loader ----

TEST(ScriptLoader, RowsFillByPositionAndLeaveTheRestUntouched) {
    TestGame game;
    game.WriteScript(1, {Park});
    game.Start();
    // Marks rows beyond the three that are loaded next. This has to follow Start(), which itself
    // loads chapter 1 into the same table.
    SM::scriptData[3].num = 77;
    SM::scriptData[700].commandNum = 9;
    // Fields are assigned by position. The second line has 14 fields; the twelfth, 10, goes to
    // jump4 and the two after it are ignored.
    game.dir.Write("Csv/script/script2.csv", "10,21,0,0,0,2,0.5,-1.25,0,0,0,0\n"
                                             "20,22,1,2,3,0,0,0,7,8,9,10,99,extra\n"
                                             "30,36,0,0,0,0,0,0,0,0,0,0\n");
    SM::LoadScriptDataCsv("Csv/script/script2");
    EXPECT_EQ(SM::scriptData[0].num, 10);
    EXPECT_EQ(SM::scriptData[0].f_arg1, 2.0f);
    EXPECT_EQ(SM::scriptData[0].f_arg2, 0.5f);
    EXPECT_EQ(SM::scriptData[0].f_arg3, -1.25f);
    EXPECT_EQ(SM::scriptData[1].num, 20);
    EXPECT_EQ(SM::scriptData[1].jump4, 10);
    EXPECT_EQ(SM::scriptData[2].commandNum, 36);
    EXPECT_EQ(SM::scriptData[3].num, 77);
    EXPECT_EQ(SM::scriptData[700].commandNum, 9);
    EXPECT_TRUE(game.Errors().empty());
}

TEST(ScriptLoader, LastLineWithoutLineEndAndEmptyTextLoadNothing) {
    TestGame game;
    game.WriteScript(1, {Park});
    game.Start();
    // Only the first line ends in a line feed, so only that one becomes a row.
    game.dir.Write("Csv/script/script2.csv", "5,21,0,0,0,0,0,0,0,0,0,0\n6,22,0,0,0,0,0,0,0,0,0,0");
    game.dir.Write("Csv/script/script3.csv", "");
    SM::LoadScriptDataCsv("Csv/script/script2");
    EXPECT_EQ(SM::scriptData[0].num, 5);
    EXPECT_EQ(SM::scriptData[1].num, 0) << "the unterminated last line is not a row";
    SM::LoadScriptDataCsv("Csv/script/script3");
    // The 5 comes from the load of script2; the empty script has not cleared the table.
    EXPECT_EQ(SM::scriptData[0].num, 5);
    EXPECT_TRUE(game.Errors().empty());
    // Both load as designed, and the author is told once.
    EXPECT_EQ(warnings(game),
              (std::vector<std::string>{
                  "Csv/script/script2.csv:2: the last line has no line end, so it is not loaded; "
                  "end it with a line feed",
                  "Csv/script/script3.csv: the script is empty; no row is loaded, and the rows "
                  "loaded before stay in the table"}));
    // Loading both files again must add no warning, so the count stays at two.
    SM::LoadScriptDataCsv("Csv/script/script2");
    SM::LoadScriptDataCsv("Csv/script/script3");
    EXPECT_EQ(warnings(game).size(), 2u) << "once per run";
}

TEST(ScriptLoader, ATablesProblemsAreReportedOncePerRunNotOncePerScene) {
    TestGame game;
    // Each start of "main" reloads chapter 1 and the scenario table.
    game.WriteScript(1, {Csv({.cmd = MoveSceneMain}), "1,21,x,0,0,0,0,0,0,0,0,0"});
    // The second line has only three fields. The script's fault is likewise in row 1, which is
    // never reached because row 0 restarts the scene first; the story therefore goes on and loads
    // both tables again and again.
    game.dir.Write("Csv/scenario/scenario.csv", "0,0,,0,\n1,0,\n");
    game.Start();
    game.Frames(12);
    EXPECT_GE(game.Trace("scene").size(), 3u) << "the scene was started again and again";
    std::vector<std::string> errors = game.Errors();
    // Three or more scene starts read both faulty tables each time, yet each fault gives one error
    // in total.
    ASSERT_EQ(errors.size(), 2u) << ::testing::PrintToString(errors);
    EXPECT_NE(errors[0].find("scenario.csv:2: row 1: has 3 fields"), std::string::npos);
    EXPECT_NE(errors[1].find("script1.csv:2: row 1: field 3 (arg1)"), std::string::npos);
}

TEST(ScriptLoader, ShorterScriptKeepsTheRowsOfAnEarlierLonger) {
    TestGame game;
    game.WriteScript(1, {Park});
    game.Start();
    // Numbers the rows from base, so that num tells which script a table row came from.
    auto script = [](int rows, int base) {
        std::string text;
        for (int i = 0; i < rows; ++i)
            text += Csv({.cmd = 21}, base + i) + "\n";
        return text;
    };
    game.dir.Write("Csv/script/script2.csv", script(600, 1000));
    game.dir.Write("Csv/script/script3.csv", script(400, 5000));
    SM::LoadScriptDataCsv("Csv/script/script2");
    SM::LoadScriptDataCsv("Csv/script/script3");
    EXPECT_EQ(SM::scriptData[399].num, 5399);
    // Rows 0 to 399 come from the second load (5000 + 399 = 5399), while rows 400 to 599 keep the
    // first one (1000 + 400 = 1400).
    EXPECT_EQ(SM::scriptData[400].num, 1400);
    EXPECT_EQ(SM::scriptData[599].num, 1599);
}

TEST(ScriptLoader, MalformedScriptNamesFileLineAndFieldAndStopsAtTheFault) {
    struct Case {
        std::string text;
        std::string message; // part of the one error line
        int loaded;          // rows loaded before the fault
    };
    // Sets slot 4 to 1, which later proves that the rows before the fault really ran.
    const std::string good = Csv({.cmd = 31, .a1 = 4, .f1 = 1}) + "\n";
    std::string tooMany;
    for (int i = 0; i < 1001; ++i)
        tooMany += good;
    const Case cases[] = {
        {good + good + "\r\n" + good, "script1.csv:3: row 2: empty row", 2},
        {good + "0,21,0,0,0,0,0,0,0,0,0\n", "script1.csv:2: row 1: has 11 fields", 1},
        {good + good + "0,21,x,0,0,0,0,0,0,0,0,0\n", "script1.csv:3: row 2: field 3 (arg1): \"x\"",
         2},
        {"0,21,0,0,0,0,0,0,1.0,0,0,0\n", "script1.csv:1: row 0: field 9 (jump1): \"1.0\"", 0},
        {"0,21,0,0,0,abc,0,0,0,0,0,0\n", "field 6 (f_arg1): \"abc\" is not a decimal number", 0},
        {"0,21,2147483648,0,0,0,0,0,0,0,0,0\n",
         "field 3 (arg1): \"2147483648\" is out of range (a 32-bit integer", 0},
        {"0,21,0,0,0,1e39,0,0,0,0,0,0\n", "field 6 (f_arg1): \"1e39\" is out of range", 0},
        {"0,21,+-1,0,0,0,0,0,0,0,0,0\n", "field 3 (arg1): \"+-1\" is not a decimal integer", 0},
        {"0,21,0,0,0,+-1,0,0,0,0,0,0\n", "field 6 (f_arg1): \"+-1\" is not a decimal number", 0},
        {"0,21,1\xE2\x80\x8B,0,0,0,0,0,0,0,0,0\n",
         "field 3 (arg1): \"1\\u{200B}\" is not a decimal integer", 0},
        {"0,21,\x01"
         "1\t,0,0,0,0,0,0,0,0,0\n",
         "field 3 (arg1): \"\\x011\\t\" is not a decimal integer", 0},
        {tooMany, "script1.csv:1001: row 1000: the table has more than 1000 rows", 1000},
    };
    for (const Case& c : cases) {
        TestGame game;
        game.dir.Write("Csv/script/script1.csv", c.text);
        game.Start();
        // Leaves three frames beyond the loaded rows, in which a row after the fault would show up
        // if it could run.
        game.Frames(c.loaded + 3);
        std::vector<std::string> errors = game.Errors();
        ASSERT_FALSE(errors.empty()) << c.message;
        EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
        // Exactly the loaded rows run, one per frame.
        EXPECT_EQ(indicesRun(game).size(), static_cast<size_t>(std::min(c.loaded, c.loaded + 3)));
        // The oversized table is exempt: its 1000 valid rows fill the table and run to the end, so
        // neither a stop nor a single error line is demanded there.
        EXPECT_TRUE(SM::IsStoryStopped() || c.loaded == 1000) << c.message;
        if (c.loaded < 1000) {
            EXPECT_EQ(errors.size(), 1u)
                << "one error line; the stop at the faulty row is no second";
            if (c.loaded > 0) {
                EXPECT_EQ(SM::parameterArray[4], 1) << "the rows before the fault ran";
            }
        }
    }
}

TEST(ScriptLoader, MissingScriptIsReportedAndTheStoryStopsAtOnce) {
    TestGame game;
    game.Start();
    game.Frames(3);
    // No script was written. Three frames pass, and the error still appears only once.
    ASSERT_EQ(game.Errors().size(), 1u) << ::testing::PrintToString(game.Errors());
    EXPECT_NE(game.Errors()[0].find("Csv/script/script1: the script is missing"),
              std::string::npos);
    EXPECT_TRUE(SM::IsStoryStopped());
}

TEST(ScriptLoader, AScriptThatIsNoRegularFileIsReportedAsSuchNotAsMissing) {
    TestGame game;
    std::filesystem::create_directories(game.dir.path() / "Csv/script");
    // Opening a FIFO for reading normally blocks until a writer opens it. The directory is created
    // by hand above because mkfifo needs it to exist.
    ASSERT_EQ(::mkfifo((game.dir.path() / "Csv/script/script1.csv").c_str(), 0600), 0);
    game.Start();
    game.Frames(3);
    EXPECT_EQ(game.Errors(),
              std::vector<std::string>{"Csv/script/script1.csv: is refused: it is a FIFO, not a "
                                       "regular file; the story stops at its first row"})
        << "the FIFO is never opened, so the run does not stall on it";
    EXPECT_TRUE(SM::IsStoryStopped());
}

// ---- interpreter ----

TEST(Interpreter, RowThatCannotStartIsRetriedAndRunsOnce) {
    TestGame game;
    game.WriteScript(1, {Csv({.cmd = AddParameter, .a1 = 5, .f1 = 1}), Park});
    game.Start();
    ScenarioManager* display =
        game.engine().Find("ScenarioManager")->GetComponent<ScenarioManager>();
    display->status.gameStatus = ScenarioManager::GameStatus::ReadScenario;
    // These are frames 0 to 29; the index must stay on row 0 instead of passing over the row that
    // couldn't start.
    game.Frames(30);
    EXPECT_EQ(SM::gameData.index, 0);
    display->status.gameStatus = ScenarioManager::GameStatus::WaitScript;
    game.Frames(3);
    // An adding command is used on purpose: a second run of the row would leave 2 here.
    EXPECT_EQ(SM::parameterArray[5], 1);
    EXPECT_EQ(rowsRun(game), (std::vector<std::pair<int, int>>{{30, 0}, {31, 1}}));
}

TEST(Interpreter, TimedWaits) {
    struct Case {
        float seconds;
        bool held;
        int nextRowFrame; // the frame in which row 1 runs (row 0 runs in frame 0)
    };
    // Frames of 1/8 s, exact in binary. A wait of 0 costs a frame to leave and one to
    // run the next row; a timer of exactly 0 waits one frame more; a held button
    // counts down five times faster.
    for (Case c : {Case{0.0f, false, 2}, Case{0.25f, false, 4}, Case{1.0f, false, 10},
                   Case{1.0f, true, 3}}) {
        TestGame game;
        game.frameTime = 0.125f;
        // The button goes down in frame 0 and is never released, so it is held for the whole run.
        if (c.held)
            game.input = *InputScript::Parse("0 press:down", "input", GameLayout::InputButtons);
        game.WriteScript(1, {Csv({.cmd = WaitTime, .f1 = c.seconds}), Park});
        game.Start();
        game.Frames(20);
        auto rows = rowsRun(game);
        ASSERT_EQ(rows.size(), 2u);
        // For 0.25 s the timer is 0.125 after frame 1, 0 after frame 2 and below 0 in frame 3, so
        // row 1 runs in frame 4. With the button held, 1 s loses 0.625 per frame: 0.375 is left
        // after frame 1, frame 2 ends the wait and row 1 runs in frame 3.
        EXPECT_EQ(rows[1].first, c.nextRowFrame) << c.seconds << (c.held ? " held" : "");
    }
}

TEST(Interpreter, ChoiceJumpsToTheTargetOfItsAnswer) {
    TestGame game;
    game.dir.Write("Csv/scenario/scenario.csv", "0,0,,0,\n1,0,,0,\n2,0,,0,\n"
                                                "3,0,,1,　Ａはい#n　Ｂいいえ#n　Ｃたぶん\n");
    // Rows without a gate, so that the target runs while the choice is still on screen.
    std::vector<std::string> rows(60, Csv({.cmd = DispTextSync}));
    // Answers 0 to 3 select j1 to j4, so answer 2 leads to j3, row 57. The four targets differ,
    // which exposes a mix-up, and the 60 rows make each of them exist.
    rows[0] = Csv({.cmd = DispSelect, .a1 = 1, .a2 = 3, .j1 = 10, .j2 = 20, .j3 = 57, .j4 = 40});
    game.WriteScript(1, rows);
    game.Start();
    game.Frames(5);
    EXPECT_EQ(SM::gameData.status, SM::GameStatus::SelectWait);
    EXPECT_EQ(SM::gameData.index, 0);
    game.engine().Find("ScriptManager")->GetComponent<SM>()->SetSelectNumber(2);
    game.Frames(3);
    // The answer is given after frames 0 to 4. Frame 5 takes it up and frame 6 runs the target.
    EXPECT_EQ(rowsRun(game)[1], (std::pair<int, int>{6, 57}));
}

TEST(Interpreter, JumpPastTheTableStopsTheStory) {
    TestGame game;
    // The table has rows 0 to 999, so 1000 is the first index past its end. Unlike a negative
    // target, it ends the story without an error.
    game.WriteScript(
        1, {Csv({.cmd = JumpIndex, .j1 = 1000}), Csv({.cmd = AddParameter, .a1 = 3, .f1 = 1})});
    game.Start();
    game.Frames(10);
    EXPECT_EQ(indicesRun(game), (std::vector<int>{0}));
    EXPECT_TRUE(SM::IsStoryStopped());
    EXPECT_EQ(SM::parameterArray[3], 0);
    EXPECT_TRUE(game.Errors().empty());
}

TEST(Interpreter, ClickWaitEndsOnlyByAPress) {
    TestGame game;
    game.WriteScript(1, {Csv({.cmd = WaitClick}), Csv({.cmd = FlagOn, .a1 = 2}), Park});
    game.Start();
    game.Frames(10);
    EXPECT_TRUE(game.engine().Find("ScriptManager")->GetComponent<SM>()->IsGameStatusWaitClick());
    // Ends the wait by a direct call in place of a press; row 1 then runs in the very next frame.
    game.engine().Find("ScriptManager")->GetComponent<SM>()->EndGameStatusWaitClick();
    game.Frames(1);
    EXPECT_EQ(SM::parameterArray[2], 1);
}

TEST(Interpreter, StartUpPicksChapterAndParameters) {
    struct Case {
        const char* scene;
        int storedChapter;
        bool debugMode;
        int expectedChapter;
        int expectedParameter7; // the play data holds 9 in slot 7
    };
    const Case cases[] = {
        {"title", 3, false, 0, 0}, // the title always runs chapter 0 from zeros
        {"main", 1, false, 1, 0},  // chapter 1 starts the story afresh
        {"main", 3, false, 3, 9},  // a later chapter continues with the saved values
        {"main", 3, true, 0, 9},   // debug mode keeps the chapter of this process: 0 when fresh
    };
    for (const Case& c : cases) {
        TestGame game;
        game.prefs->SetInt("PlayCount", 4);
        game.prefs->SetInt("StartCsv", c.storedChapter);
        game.prefs->SetInt("Parameter7", 9);
        game.config.scenes["main"].DebugMode = c.debugMode;
        // Each chapter writes 100 plus its own number to slot 29, so the slot shows which script
        // was really loaded: 103 means chapter 3.
        for (int chapter = 0; chapter < 6; ++chapter)
            game.WriteScript(
                chapter, {Csv({.cmd = SetParameter, .a1 = 29, .f1 = float(100 + chapter)}), Park});
        game.Start(c.scene);
        game.Frames(2);
        EXPECT_EQ(SM::StartCsvNumber, c.expectedChapter) << c.scene << c.storedChapter;
        EXPECT_EQ(SM::parameterArray[29], 100 + c.expectedChapter);
        EXPECT_EQ(SM::parameterArray[7], c.expectedParameter7) << c.scene << c.storedChapter;
        // -1 means that no answer has been given; 0 would already be the first answer.
        EXPECT_EQ(SM::gameData.selectNum, -1);
    }
}

TEST(Interpreter, StartScriptNumberIsTheFirstRow) {
    TestGame game;
    // Has to be set before Start(). Rows 0 and 1 are then skipped, and the trace begins at row 2.
    game.config.scenes["main"].StartScriptNumber = 2;
    game.WriteScript(1, {Csv({.cmd = FlagOn, .a1 = 1}), Csv({.cmd = FlagOn, .a1 = 2}),
                         Csv({.cmd = FlagOn, .a1 = 3}), Park});
    game.Start();
    game.Frames(3);
    EXPECT_EQ(indicesRun(game), (std::vector<int>{2, 3}));
}

TEST(Interpreter, StatusChangesAreTraced) {
    TestGame game;
    game.WriteScript(1, {Csv({.cmd = WaitTime, .f1 = 0}), Park});
    game.Start();
    game.Frames(4);
    std::vector<std::string> states;
    for (const auto& line : game.Trace("status")) {
        states.push_back(line["interpreter"]);
        EXPECT_EQ(line["display"], "WaitScript");
        EXPECT_EQ(line["sub"], "None");
    }
    // Only changes are traced: row 0 starts the wait, its end returns to None, and the last row
    // waits for a click.
    EXPECT_EQ(states, (std::vector<std::string>{"Wait", "None", "ClickWait"}));
}
