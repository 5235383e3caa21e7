/*
 * Runs short scripts through the real interpreter, one frame at a time, and checks jumps,
 * parameter arithmetic, tickets, scene changes and the stops on out-of-range values. Each test
 * writes its rows and seeds the stored preferences before Start(), because start-up reads both. It
 * then advances a fixed number of frames and compares the row or scene trace, the log, the
 * preferences and the static state of ScriptManager. Expected row lists include the row on which
 * the script comes to rest.
 */
#include "script/ScriptManager.h"

#include "core/PlayData.h"
#include "platform/engine/Object.h"
#include "tests/script/ScriptRows.h"
#include "tests/support/TestGame.h"
#include "text/ScenarioManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace tsuzuri;
using namespace tsuzuri::testing;
using SM = ScriptManager;

namespace {

// Holds the interpreter until a click, and no test here clicks. It therefore ends a script at a
// known row and marks the possible landing places of a jump.
const std::string Park = Csv({.cmd = WaitClick});

// Takes the indices from the trace in the order the rows ran. A row that is waiting appears once,
// however many frames it waits, so the lists don't depend on spare frames.
std::vector<int> indicesRun(TestGame& game) {
    std::vector<int> rows;
    for (const auto& line : game.Trace("row"))
        rows.push_back(line["index"]);
    return rows;
}

// Call this only after Start(), since the object is looked up in the running scene and both
// pointers are dereferenced directly.
PlayData& playData(TestGame& game) {
    return *game.engine().Find("PlayData")->GetComponent<PlayData>();
}

} // namespace

TEST(FlowCommands, ConditionalJumpsCompareTheSlotWithTheTruncatedThreshold) {
    struct Case {
        int cmd;
        int value;
        float threshold;
        bool jumps;
    };
    // The threshold is cut toward zero before comparing: 2.5 becomes 2, so 2 >= 2 jumps, and 0.99
    // becomes 0, so 0 is equal and 1 is not. For -2.5 the result is -2, and -3 < -2 jumps;
    // rounding down would give -3 and no jump. The last two commands jump without comparing.
    const Case cases[] = {
        {JumpGreaterThan, 5, 5.9f, false}, {JumpLessThan, -3, -2.5f, true},
        {JumpEqual, 0, 0.99f, true},       {JumpEqual, 1, 0.99f, false},
        {JumpGreaterEqual, 2, 2.5f, true}, {JumpLessEqual, 3, 2.9f, false},
        {JumpNotEqual, 4, 4.0f, false},    {JumpNotEqual, 4, -4.0f, true},
        {FreeTicketJump, 0, 0, true},      {JumpIndex, 0, 0, true},
    };
    for (const Case& c : cases) {
        TestGame game;
        // Row 0 puts the value in slot 8 and row 1 compares that slot. A jump lands on row 5 and a
        // refused one falls through to row 2; both are waiting rows, so the third index alone
        // tells the outcome.
        game.WriteScript(1, {Csv({.cmd = SetParameter, .a1 = 8, .f1 = float(c.value)}),
                             Csv({.cmd = c.cmd, .a1 = 8, .f1 = c.threshold, .j1 = 5}), Park, Park,
                             Park, Park});
        game.Start();
        game.Frames(4);
        EXPECT_EQ(indicesRun(game), (std::vector<int>{0, 1, c.jumps ? 5 : 2}))
            << "command " << c.cmd << " value " << c.value << " threshold " << c.threshold;
    }
}

TEST(FlowCommands, ParameterArithmeticTruncatesAndLogsSlots17To24) {
    TestGame game;
    // Slots 17 and 24 are the first and last of the eight values in the log line, so 4 and -2 must
    // show up at its two ends.
    game.WriteScript(1, {Csv({.cmd = SetParameter, .a1 = 17, .f1 = 4}),
                         Csv({.cmd = SetParameter, .a1 = 24, .f1 = -2}),
                         Csv({.cmd = AddParameter, .a1 = 3, .f1 = 2.7f}),
                         Csv({.cmd = SubParameter, .a1 = 3, .f1 = -1}),
                         Csv({.cmd = FlagOn, .a1 = 9}), Csv({.cmd = FlagOff, .a1 = 9}), Park});
    game.Start();
    game.Frames(8);
    // Adding 2.7 adds 2, and subtracting -1 then adds 1, which gives 3.
    EXPECT_EQ(SM::parameterArray[3], 3);
    EXPECT_EQ(SM::parameterArray[9], 0);
    std::vector<std::string> lines;
    for (const LogLine& line : game.logs)
        lines.push_back(line.message);
    const char* sorane =
        " ,Sorane→Kiyora=0 ,Odagane＆Hisakura=0 ,Tokiro→Hisakura=0 ,Tokiro→Odagane=0 "
        ",Amagiriの恋心=0 ,Amagiriの憎悪=0 ,現状=-2";
    // The whole log is compared, so this also checks that setting a parameter and switching a flag
    // log nothing.
    EXPECT_EQ(lines, (std::vector<std::string>{std::string("【加算】母親=4") + sorane,
                                               std::string("【減算】母親=4") + sorane}));
}

TEST(FlowCommands, RandomParameterDrawsBelowTheThresholdAndLogsIt) {
    TestGame game;
    std::vector<std::string> rows;
    for (int i = 0; i < 60; ++i)
        rows.push_back(Csv({.cmd = SetParameterRandom, .a1 = 1, .f1 = 3}));
    // A threshold of 0 leaves no value below it; the result must be 0 rather than a failure.
    rows.push_back(Csv({.cmd = SetParameterRandom, .a1 = 2, .f1 = 0}));
    rows.push_back(Park);
    game.WriteScript(1, rows);
    game.Start();
    std::set<int> seen;
    // One row runs per frame, so reading the slot after each frame catches each draw before the
    // next overwrites it. With independent, even draws the chance that 60 of them miss one of the
    // three values is below one in a billion.
    for (int i = 0; i < 60; ++i) {
        game.Frames(1);
        seen.insert(SM::parameterArray[1]);
    }
    // The first of these frames runs the row with threshold 0, the second the waiting row.
    game.Frames(2);
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
    EXPECT_EQ(SM::parameterArray[2], 0);
    EXPECT_EQ(game.logs.back().message, "ランダム数値 = 0");
    // 60 draws and the one with threshold 0 each log one line; the waiting row adds none.
    EXPECT_EQ(game.logs.size(), 61u);
}

TEST(FlowCommands, ChapterSwitchLoadsRowZeroAndSavesChapterAndParameters) {
    TestGame game;
    game.WriteScript(1, {Csv({.cmd = SetParameter, .a1 = 6, .f1 = 42}),
                         Csv({.cmd = LoadScriptCsv, .a1 = 2}), Park});
    game.WriteScript(2, {Csv({.cmd = FlagOn, .a1 = 7}), Park});
    game.Start();
    // Frame 0 sets slot 6, frame 1 switches the chapter and frame 2 runs row 0 of chapter 2.
    game.Frames(3);
    EXPECT_EQ(SM::StartCsvNumber, 2);
    EXPECT_EQ(SM::parameterArray[7], 1) << "row 0 of chapter 2 ran on the next frame";
    EXPECT_EQ(playData(game).GetStartCsvNumber(), 2);
    EXPECT_EQ(game.engine().prefs().GetInt("StartCsv"), 2);
    EXPECT_EQ(game.engine().prefs().GetInt("Parameter6"), 42);
    // Counts the writes of frame 1, the frame of the switch. All 30 slots are saved there, not
    // just slot 6, which is the one that changed.
    int parameterWrites = 0;
    for (const auto& line : game.Trace("pref"))
        if (line["frame"] == 1 && std::string(line["key"]).starts_with("Parameter"))
            ++parameterWrites;
    EXPECT_EQ(parameterWrites, 30);
    // The switching row is traced as itself, not as row 1 of the new chapter.
    nlohmann::json switchRow = game.Trace("row").at(1);
    EXPECT_EQ(switchRow["chapter"], 1);
    EXPECT_EQ(switchRow["index"], 1);
    EXPECT_EQ(switchRow["command"], LoadScriptCsv);
}

TEST(FlowCommands, ResetThenNoSavedataJumpIsTaken) {
    TestGame game;
    game.prefs->SetInt("PlayCount", 1);
    game.prefs->SetInt("StartCsv", 3);
    game.prefs->SetInt("Parameter5", 8);
    // The same command is tried before and after the reset. With chapter 3 stored, row 0 falls
    // through; after row 1 has reset the stored progress, row 2 jumps to 5. Target 9 would show up
    // in the trace if the first jump were taken.
    game.WriteScript(3, {Csv({.cmd = NoSavedataJump, .j1 = 9}), Csv({.cmd = InitAllParameter}),
                         Csv({.cmd = NoSavedataJump, .j1 = 5}), Park, Park, Park});
    game.Start();
    game.Frames(4);
    EXPECT_EQ(indicesRun(game), (std::vector<int>{0, 1, 2, 5}));
    EXPECT_EQ(SM::StartCsvNumber, 3) << "the loaded chapter stays";
    EXPECT_EQ(game.engine().prefs().GetInt("StartCsv"), 1);
    // The fallback of -1 tells a stored 0 from a key that is absent.
    EXPECT_EQ(game.engine().prefs().GetInt("Parameter5", -1), 0);
}

TEST(FlowCommands, AllGateHoldsRowsWhileTheDisplayIsBusy) {
    TestGame game;
    game.WriteScript(1, {Csv({.cmd = LoadInterstitialAds}), Csv({.cmd = FlagOn, .a1 = 1}), Park});
    game.Start();
    auto* display = game.engine().Find("ScenarioManager")->GetComponent<ScenarioManager>();
    // The display exists only once the scene has started, so its state is forced after Start() and
    // before the first frame.
    display->status.gameStatus = ScenarioManager::GameStatus::PlayerSelect;
    game.Frames(5);
    EXPECT_TRUE(indicesRun(game).empty());
    display->status.gameStatus = ScenarioManager::GameStatus::WaitScript;
    // Two frames run rows 0 and 1, so the five blocked frames neither skipped a row nor ran one
    // twice.
    game.Frames(2);
    EXPECT_EQ(indicesRun(game), (std::vector<int>{0, 1}));
}

TEST(FlowCommands, ClearCount) {
    TestGame game;
    // The jump is taken when the count differs from f1. The count starts at 0, so row 0 falls
    // through; row 1 makes it 1, so row 2 falls through too, and row 3 compares 1 with 0 and jumps
    // to 5. Reaching row 6 would mean a wrong comparison.
    game.WriteScript(
        1, {Csv({.cmd = JumpNotEqualClearNumber, .f1 = 0, .j1 = 6}), Csv({.cmd = AddClearNumber}),
            Csv({.cmd = JumpNotEqualClearNumber, .f1 = 1, .j1 = 6}),
            Csv({.cmd = JumpNotEqualClearNumber, .f1 = 0, .j1 = 5}), Park, Park, Park});
    game.Start();
    game.Frames(6);
    EXPECT_EQ(indicesRun(game), (std::vector<int>{0, 1, 2, 3, 5}));
    EXPECT_EQ(game.engine().prefs().GetInt("ClearCount"), 1);
    EXPECT_EQ(game.logs.back().message, "クリア回数 = 1");
}

TEST(SceneCommands, TicketsAreCappedAndNeverNegative) {
    struct Case {
        int stored;
        int cmd;
        int expected;
    };
    // Each command is tried at its limit and one step before it: 98 rises to 99 and 99 stays, 1
    // falls to 0 and 0 stays.
    for (Case c : {Case{99, TicketAdd, 99}, Case{98, TicketAdd, 99}, Case{0, TicketSub, 0},
                   Case{1, TicketSub, 0}}) {
        TestGame game;
        game.prefs->SetInt("Coin", c.stored);
        game.WriteScript(1, {Csv({.cmd = c.cmd}), Csv({.cmd = FlagOn, .a1 = 1}), Park});
        game.Start();
        game.Frames(3);
        EXPECT_EQ(playData(game).GetPlayerCoin(), c.expected) << c.stored << " " << c.cmd;
        EXPECT_EQ(SM::parameterArray[1], 1) << "the script goes on";
    }
}

TEST(SceneCommands, TicketJumpNeedsATicketAndSpendsNone) {
    for (int coins : {0, 1}) {
        TestGame game;
        game.prefs->SetInt("Coin", coins);
        game.WriteScript(1, {Csv({.cmd = TicketJump, .j1 = 3}), Park, Park, Park});
        game.Start();
        game.Frames(2);
        // With no ticket the script falls through to row 1; with one it jumps to row 3, and the
        // count must still be 1 afterwards.
        EXPECT_EQ(indicesRun(game), (std::vector<int>{0, coins ? 3 : 1}));
        EXPECT_EQ(playData(game).GetPlayerCoin(), coins);
    }
}

TEST(SceneCommands, TitleMoveSavesAndTheMainSceneResumesTheChapter) {
    TestGame game;
    game.prefs->SetInt("PlayCount", 1);
    game.prefs->SetInt("StartCsv", 3);
    game.WriteScript(0, {Csv({.cmd = MoveSceneMain}), Park});
    // This chapter runs twice. At first slot 4 is 0, so row 0 falls through, row 1 stores 5 and
    // row 2 leaves for the title, whose script returns to the main scene. On the second run slot 4
    // is 5 again and row 0 jumps to row 4.
    game.WriteScript(3, {Csv({.cmd = JumpEqual, .a1 = 4, .f1 = 5, .j1 = 4}),
                         Csv({.cmd = SetParameter, .a1 = 4, .f1 = 5}), Csv({.cmd = MoveSceneTitle}),
                         Park, Park});
    game.Start();
    game.Frames(10);
    std::vector<std::string> scenes;
    for (const auto& line : game.Trace("scene"))
        scenes.push_back(line["name"]);
    EXPECT_EQ(scenes, (std::vector<std::string>{"main", "title", "main"}));
    EXPECT_EQ(SM::StartCsvNumber, 3);
    EXPECT_EQ(SM::parameterArray[4], 5) << "the parameters saved at the move came back";
    EXPECT_EQ(indicesRun(game).back(), 4) << "the resumed chapter took the jump";
}

TEST(SceneCommands, MainMoveDropsUnsavedChangesAndEndingResets) {
    TestGame game;
    game.prefs->SetInt("PlayCount", 1);
    game.prefs->SetInt("StartCsv", 2);
    game.prefs->SetInt("Parameter3", 7);
    // If slot 9 survived the move, row 0 would jump to row 3 and the title would appear in the
    // scene list. As the move restores the stored values, slot 9 is 0 again and the chapter keeps
    // restarting itself.
    game.WriteScript(2, {Csv({.cmd = JumpEqual, .a1 = 9, .f1 = 1, .j1 = 3}),
                         Csv({.cmd = FlagOn, .a1 = 9}), Csv({.cmd = MoveSceneMain}),
                         Csv({.cmd = MoveSceneTitleEnding}), Park});
    game.WriteScript(0, {Park});
    game.Start();
    game.Frames(12);
    std::vector<std::string> scenes;
    for (const auto& line : game.Trace("scene"))
        scenes.push_back(line["name"]);
    // At least three starts are needed, otherwise a script that never moved would pass the next
    // check as well.
    EXPECT_GE(scenes.size(), 3u);
    EXPECT_EQ(std::count(scenes.begin(), scenes.end(), "main"), std::ssize(scenes))
        << "the flag set before each move is lost, so the ending is never reached";
    EXPECT_EQ(SM::parameterArray[3], 7);
}

TEST(SceneCommands, EndingResetsProgressAndGoesToTheTitle) {
    TestGame game;
    game.prefs->SetInt("PlayCount", 1);
    game.prefs->SetInt("StartCsv", 4);
    game.prefs->SetInt("Parameter3", 7);
    game.WriteScript(4, {Csv({.cmd = MoveSceneTitleEnding}), Park});
    // Row 0 works as a probe: the title reaches row 2 only if the ending has reset the stored
    // progress first.
    game.WriteScript(0, {Csv({.cmd = NoSavedataJump, .j1 = 2}), Park, Park});
    game.Start();
    game.Frames(4);
    EXPECT_EQ(game.engine().ActiveSceneName(), "title");
    EXPECT_EQ(game.engine().prefs().GetInt("StartCsv"), 1);
    EXPECT_EQ(game.engine().prefs().GetInt("Parameter3", -1), 0);
    EXPECT_EQ(indicesRun(game).back(), 2) << "the title's jump was taken";
}

TEST(SceneCommands, TicketSceneMoveResetsTheChapterAndOpensTheTicketScene) {
    TestGame game;
    game.prefs->SetInt("PlayCount", 1);
    game.prefs->SetInt("StartCsv", 2);
    game.WriteScript(2, {Csv({.cmd = MoveSceneTicket}), Park});
    game.Start();
    game.Frames(5);
    EXPECT_EQ(game.engine().prefs().GetInt("StartCsv"), 1);
    EXPECT_EQ(game.engine().ActiveSceneName(), "ticket");
    // Only the row that moved is in the trace, so the ticket scene ran no script row.
    EXPECT_EQ(indicesRun(game), (std::vector<int>{0})) << "the row changed the scene";
    EXPECT_TRUE(game.Errors().empty());
}

TEST(ScriptErrors, OutOfRangeValuesStopTheStoryWithOneLine) {
    struct Case {
        std::string row;
        std::string message;
    };
    // The limits are 0 to 50 for commands, 0 to 29 for parameter slots, 0 to 5 for chapters and 0
    // or 1 for screens. Several cases sit directly beside a limit, such as slot 30 and chapter 6.
    const Case cases[] = {
        {Csv({.cmd = JumpIndex, .j1 = -4}),
         "chapter 1, row 1: jump target -4 is before the first row"},
        {Csv({.cmd = 77}), "chapter 1, row 1: command slot 77 is outside 0 to 50"},
        {Csv({.cmd = -1}), "command slot -1 is outside 0 to 50"},
        {Csv({.cmd = FlagOn, .a1 = 30}), "parameter slot 30 is outside 0 to 29"},
        {Csv({.cmd = JumpEqual, .a1 = -1}), "parameter slot -1 is outside 0 to 29"},
        {Csv({.cmd = AddParameter, .a1 = 1000}), "parameter slot 1000 is outside 0 to 29"},
        {Csv({.cmd = LoadScriptCsv, .a1 = 6}), "chapter 6 is outside 0 to 5"},
        {Csv({.cmd = DispText, .a1 = 2}), "screen 2 is neither 0 nor 1"},
        {Csv({.cmd = DispTextSync, .a1 = -1}), "screen -1 is neither 0 nor 1"},
    };
    for (const Case& c : cases) {
        TestGame game;
        game.WriteScript(
            1, {Csv({.cmd = FlagOn, .a1 = 0}), c.row, Csv({.cmd = FlagOn, .a1 = 1}), Park});
        game.Start();
        game.Frames(6);
        std::vector<std::string> errors = game.Errors();
        // An assertion rather than an expectation, because the next lines read errors[0]. The
        // spare frames also show that a stopped story doesn't repeat its error.
        ASSERT_EQ(errors.size(), 1u) << c.message;
        EXPECT_NE(errors[0].find("script1.csv:2: "), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
        EXPECT_TRUE(SM::IsStoryStopped());
        EXPECT_EQ(SM::parameterArray[1], 0) << "nothing after the faulty row ran";
    }
}

TEST(ScriptErrors, AnswerOutsideZeroToThreeStopsTheStory) {
    TestGame game;
    game.dir.Write("Csv/scenario/scenario.csv", "0,1,　Ａはい#n　Ｂいいえ,0,\n");
    game.WriteScript(1,
                     {Csv({.cmd = DispSelect, .a1 = 0, .j1 = 1, .j2 = 1, .j3 = 1, .j4 = 1}), Park});
    game.Start();
    game.Frames(2);
    // Answers 0 to 3 select j1 to j4, so 4 is the first one without a target. It is set while row
    // 0 is waiting for an answer.
    game.engine().Find("ScriptManager")->GetComponent<SM>()->SetSelectNumber(4);
    game.Frames(2);
    ASSERT_EQ(game.Errors().size(), 1u);
    EXPECT_NE(game.Errors()[0].find("answer 4 is outside 0 to 3"), std::string::npos);
    EXPECT_TRUE(SM::IsStoryStopped());
}

TEST(ScriptErrors, StoredChapterOutsideTheTableStopsTheStory) {
    TestGame game;
    game.prefs->SetInt("PlayCount", 1);
    // Chapters run from 0 to 5. No script is written here, yet the single error concerns the
    // chapter number, so the range is checked before any file is looked for.
    game.prefs->SetInt("StartCsv", 9);
    game.Start();
    game.Frames(2);
    ASSERT_EQ(game.Errors().size(), 1u) << ::testing::PrintToString(game.Errors());
    EXPECT_NE(game.Errors()[0].find("the chapter to resume, 9"), std::string::npos);
    EXPECT_TRUE(SM::IsStoryStopped());
}
