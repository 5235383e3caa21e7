/*
 * Runs the program through PlayRunner with real argument lists and checks what a user or script
 * would see: exit codes, standard output and error, the trace, the dump and the preference store.
 * A test first writes its input file, store or changed game into the runner's folder, then runs
 * the program and compares the results. Tests about stores run it several times on one file, so
 * there the order of the runs matters. Some also play another program's part: they lock or fill
 * the store through SQLite, take away write permission, or send a signal to a running game.
 */
#include "tests/app/PlayRunner.h"
#include "tests/support/PermissionBits.h"

#include "platform/base/Unicode.h"
#include "platform/sdl/PictureCache.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

using namespace tsuzuri::testing;
using nlohmann::json;

namespace {

// Read, not written, by the tests here: the one that needs other files in the game copies this
// folder into the runner's own first.
const std::filesystem::path Tiny = PlayRunner::FixtureGame("tiny");

// Scripted input that touches keys, a tap, and a press and release in one
// frame, in the title scene's first frames.
constexpr const char* TinyInput = "# frame action\n"
                                  "10 key:space\n"
                                  "11 tap:up\n"
                                  "12 press:down  # held from frame 12\n"
                                  "12 release:down\n";

TEST(CommandLineTest, VersionPrintsTheVersion) {
    PlayRunner runner;
    RunResult result = runner.Run({"--version"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, std::string("tsuzuri ") + TSUZURI_VERSION + "\n");
}

TEST(CommandLineTest, HelpNamesTheCommandsAndOptions) {
    PlayRunner runner;
    RunResult top = runner.Run({"--help"});
    EXPECT_EQ(top.exitCode, 0);
    EXPECT_NE(top.out.find("play"), std::string::npos);
    EXPECT_NE(top.out.find("prefs"), std::string::npos);
    RunResult play = runner.Run({"play", "--help"});
    EXPECT_EQ(play.exitCode, 0);
    for (const char* option : {"--headless", "--frames", "--dt", "--input", "--trace", "--dump",
                               "--prefs", "--seed", "--platform"})
        EXPECT_NE(play.out.find(option), std::string::npos) << option;
}

class BadArgumentsTest : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(BadArgumentsTest, ExitTwoWithOneLine) {
    PlayRunner runner;
    RunResult result = runner.Run(GetParam());
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_EQ(result.ErrLines().size(), 1u) << result.err;
    EXPECT_TRUE(result.out.empty()) << result.out;
}

// Several values sit one step outside a limit: 18446744073709551616 is 2 to the 64th, one more
// than an unsigned 64-bit number holds, and the two play counts are one past either end of a
// signed 32-bit integer. For the frame time, 10.5 and 0.00009 narrowly miss the range of 0.0001 to
// 10, while 1e39 is also more than a float can hold. Lists that begin with the game folder leave
// out the word `play`.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadArgumentsTest,
    testing::Values(
        std::vector<std::string>{"--frobnicate"},
        std::vector<std::string>{"play", Tiny.string(), "--headless", "extra"},
        std::vector<std::string>{Tiny.string(), "--headless", "--dt", "0"},
        std::vector<std::string>{Tiny.string(), "--headless", "--dt", "-0.5"},
        std::vector<std::string>{Tiny.string(), "--headless", "--dt", "inf"},
        std::vector<std::string>{Tiny.string(), "--headless", "--frames", "-1"},
        std::vector<std::string>{Tiny.string(), "--headless", "--frames", "many"},
        std::vector<std::string>{Tiny.string(), "--headless", "--frames", "18446744073709551616"},
        std::vector<std::string>{Tiny.string(), "--headless", "--seed", "99999999999999999999"},
        std::vector<std::string>{Tiny.string(), "--headless", "--dt", "1e39"},
        std::vector<std::string>{Tiny.string(), "--headless", "--dt", "10.5"},
        std::vector<std::string>{Tiny.string(), "--headless", "--dt", "0.00009"},
        std::vector<std::string>{Tiny.string(), "--headless", "--dt", "nan"},
        std::vector<std::string>{Tiny.string(), "--headless", "--seed", "x"},
        std::vector<std::string>{Tiny.string(), "--headless", "--platform", "ios"},
        std::vector<std::string>{"prefs"}, std::vector<std::string>{"prefs", "frob"},
        std::vector<std::string>{"prefs", "get"}, std::vector<std::string>{"prefs", "set", "KEY"},
        // Stored as a text, a play count would read back as no count at all.
        std::vector<std::string>{"prefs", "set", "PlayCount", "2147483648"},
        std::vector<std::string>{"prefs", "set", "PlayCount", "-2147483649"}));

TEST(CommandLineTest, NumbersAtTheLimitsAreTakenAsWritten) {
    PlayRunner runner;
    // Leading zeros are decimal, not octal; 10 s is the longest frame.
    RunResult run = runner.Play(Tiny, {"--frames", "010", "--dt", "10", "--seed", "0018"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Read as octal, 010 would give 8 frames, and 0018 would not be a number at all, since 8 is no
    // octal digit. Ten frames of 10 s give the time of 100 below.
    EXPECT_EQ(run.dump["frame"], 10);
    EXPECT_EQ(run.dump["time"], 100.0);
    RunResult shortest = runner.Play(Tiny, {"--frames", "3", "--dt", "0.0001"});
    ASSERT_EQ(shortest.exitCode, 0) << shortest.err;
    EXPECT_EQ(shortest.dump["frame"], 3);
    // Three frames of 0.0001 s have no exact binary sum, so the test asks for more than zero: a
    // frame time rounded away to nothing would fail.
    EXPECT_GT(shortest.dump["time"].get<double>(), 0.0);
}

// Two outputs in one file would overwrite each other, and a trace written over the input or a dump
// over the store would destroy it, so the program has to refuse before it opens anything for
// writing.
TEST(CommandLineTest, TraceAndDumpNeedFilesOfTheirOwn) {
    PlayRunner runner;
    std::filesystem::path input = runner.WriteFile("input.txt", "0 key:space\n");
    std::filesystem::path store = runner.WriteFile("prefs.sqlite", "");
    std::filesystem::path out = runner.Path("out.jsonl");
    std::filesystem::create_directories(runner.Path("sub"));
    // Leads to the same out.jsonl by another text, so comparing strings alone would miss it. The
    // folder `sub` has to exist for the path to resolve, and out.jsonl does not exist yet, so
    // there is no file whose identity could be compared.
    const std::string otherSpelling = (runner.dir() / "sub" / ".." / "out.jsonl").string();
    const std::vector<std::string> cases[] = {
        {"--trace", out.string(), "--dump", out.string()},
        {"--trace", out.string(), "--dump", otherSpelling},
        {"--trace", input.string(), "--input", input.string()},
        {"--dump", store.string(), "--prefs", store.string()},
    };
    for (const std::vector<std::string>& options : cases) {
        std::vector<std::string> args = {Tiny.string(), "--headless", "--frames", "1"};
        args.insert(args.end(), options.begin(), options.end());
        RunResult result = runner.Run(args);
        EXPECT_EQ(result.exitCode, 2) << options[0] << " " << options[3];
        EXPECT_EQ(result.ErrLines().size(), 1u) << result.err;
        EXPECT_NE(result.err.find("name the same file"), std::string::npos) << result.err;
    }
    // Opening a file for output usually creates it or cuts it to nothing, so this check and the
    // two after it catch a refusal that comes too late.
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_EQ(PlayRunner::ReadBytes(input), "0 key:space\n");
    EXPECT_EQ(std::filesystem::file_size(store), 0u);
    // Both to standard output is allowed: the dump follows the trace.
    EXPECT_EQ(
        runner.Run({Tiny.string(), "--headless", "--frames", "1", "--trace", "-", "--dump", "-"})
            .exitCode,
        0);
}

TEST(CommandLineTest, MalformedInputFileExitsTwoNamingTheLine) {
    PlayRunner runner;
    std::filesystem::path input = runner.WriteFile("input.txt", "0 key:space\n3 jump\n");
    RunResult result = runner.Run({Tiny.string(), "--headless", "--input", input.string()});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err, "tsuzuri: " + input.string() + ":2: unknown action 'jump'\n");
}

// True when `text` is valid UTF-8 and its only control characters are line feeds.
bool printableLines(const std::string& text) {
    // The text is rebuilt from its decoded characters and compared with the original. A bad byte
    // such as FF is rebuilt as the three bytes EF BF BD, so the two differ, while a U+FFFD that
    // was already in the text comes out the same and passes.
    std::string again;
    // There is no step in the loop header: DecodeUtf8 moves the index past the character it read.
    for (size_t i = 0; i < text.size();) {
        char32_t cp = tsuzuri::DecodeUtf8(text, i);
        if (cp != '\n' && tsuzuri::IsControlCharacter(cp)) return false;
        tsuzuri::AppendUtf8(again, cp);
    }
    return again == text; // an invalid byte came back as U+FFFD
}

TEST(CommandLineTest, BadBytesReachTraceAndStandardErrorAsPrintableUtf8) {
    using namespace std::string_literals;
    // The `s` suffix makes a string of the full 8 bytes; a plain literal converted to a string
    // would stop at the NUL and lose the `x`.
    const std::string bad = "\xff\x1b[2J\x07\0x"s; // an invalid byte, terminal commands, a NUL
    // What is left once the NUL has cut the argument short, with the bad byte turned into U+FFFD.
    // It ends at the bell, without the final `x`.
    const std::string replaced = "\xEF\xBF\xBD\x1b[2J\x07"s;
    PlayRunner runner;
    std::filesystem::path game = runner.Path("game");
    std::filesystem::copy(Tiny, game, std::filesystem::copy_options::recursive);
    // The bytes stand where a number belongs, so the table reader has to quote them in its error:
    // here in the third field of a script row, below in the page number of a scenario row.
    runner.WriteFile("game/Csv/script/script0.csv", "0,21," + bad + ",0,0,0,0,0,0,0,0,0\n");
    runner.WriteFile("game/Csv/scenario/scenario.csv", bad + ",0,,0,\n");
    std::string store = runner.Path("prefs.sqlite").string();
    // An argument cannot hold a NUL: the stored play time has what comes before it.
    ASSERT_EQ(runner.Run({"prefs", "--prefs", store, "set", "PlayTime", bad.c_str()}).exitCode, 0);

    RunResult run = runner.Play(game, {"--frames", "14", "--prefs", store});
    // The story stops at row 0, which did not load: the run has failed.
    ASSERT_EQ(run.exitCode, 1) << run.err;
    EXPECT_TRUE(printableLines(run.err)) << run.err;
    // The script field and the scenario number are shown escaped by the table
    // reader, whole; the stored play time reaches the log as it is, made valid.
    const std::string escaped = "\\xff\\x1b[2J\\x07\\x00x";
    size_t tableFields = 0, playTime = 0;
    for (const json& event : run.Events("log")) {
        std::string message = event["message"];
        tableFields += message.find(escaped) != std::string::npos;
        playTime += message.find("PlayTime\" holds '" + replaced + "'") != std::string::npos;
    }
    EXPECT_EQ(tableFields, 2u) << run.traceBytes;
    EXPECT_EQ(playTime, 1u) << run.traceBytes;
    EXPECT_NE(run.err.find("holds '\xEF\xBF\xBD\\u001b[2J\\u0007'"), std::string::npos) << run.err;

    // A fatal error on standard error is one printable line too.
    std::filesystem::path input = runner.WriteFile("input.txt", "0 key:" + bad + "\n");
    RunResult fatal = runner.Run({Tiny.string(), "--headless", "--input", input.string()});
    EXPECT_EQ(fatal.exitCode, 2);
    EXPECT_EQ(fatal.err, "tsuzuri: " + input.string() +
                             ":1: unknown action 'key:\xEF\xBF\xBD\\u001b[2J\\u0007\\u0000x'\n");
}

// These argument lists are well formed; it is the files they name that fail, which ends `play`
// with 1. The `check` and `explore` commands give 2 for a game they cannot read, so the code
// depends on the command.
TEST(CommandLineTest, FatalErrorsExitOneWithOneLineNamingWhere) {
    PlayRunner runner;
    std::filesystem::path badGame = runner.Path("bad-game");
    std::filesystem::create_directories(badGame);
    runner.WriteFile("bad-game/game.json", R"({"MaxSE": "ten"})");
    std::filesystem::path missing = runner.Path("no-such-game");
    std::filesystem::path noFolder = runner.Path("no-such-folder/trace.jsonl");
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    const Case cases[] = {
        {{missing.string(), "--headless"},
         "tsuzuri: game folder " + missing.string() + " does not exist\n"},
        {{badGame.string(), "--headless"},
         "tsuzuri: " + (badGame / "game.json").string() + ": \"MaxSE\" must be an integer\n"},
        {{Tiny.string(), "--headless", "--input", runner.Path("none.txt").string()},
         "tsuzuri: cannot read the input file " + runner.Path("none.txt").string() + "\n"},
        {{Tiny.string(), "--headless", "--trace", noFolder.string()},
         "tsuzuri: cannot write the trace file " + noFolder.string() +
             ": No such file or directory\n"},
    };
    for (const Case& c : cases) {
        RunResult result = runner.Run(c.args);
        EXPECT_EQ(result.exitCode, 1) << c.args[0];
        EXPECT_EQ(result.err, c.error);
    }
}

// Thirteen frames of a quarter second end at 13 * 0.25 = 3.25 s. A quarter is a power of two, so
// times can be compared for equality; with 0.1 the sum would pick up rounding errors.
TEST(CommandLineTest, HeadlessRunWritesTraceAndDump) {
    PlayRunner runner;
    std::filesystem::path input = runner.WriteFile("input.txt", TinyInput);
    RunResult result =
        runner.Play(Tiny, {"--frames", "13", "--dt", "0.25", "--input", input.string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    ASSERT_FALSE(result.trace.empty());

    // The start-up scene runs first; what the title scene's components do as
    // they are created (the play data's first values, the icons' first state)
    // comes before its scene event.
    ASSERT_EQ(result.trace[0]["event"], "scene");
    EXPECT_EQ(result.trace[0]["name"], "startup");
    EXPECT_EQ(result.trace[0]["frame"], 0);
    // Entry 0 is the start-up scene, so the search for the next scene event begins at 1. What it
    // passes on the way belongs to the frame in which the title scene is created, and no script
    // row may run before that scene is announced.
    size_t scene = 1;
    while (scene < result.trace.size() && result.trace[scene]["event"] != "scene") {
        EXPECT_EQ(result.trace[scene]["frame"], StartupFrames) << result.trace[scene];
        EXPECT_NE(result.trace[scene]["event"], "row") << result.trace[scene];
        ++scene;
    }
    // The loop also stops at the end of the trace, so this must hold before the entry is read.
    ASSERT_LT(scene, result.trace.size());
    EXPECT_EQ(result.trace[scene]["name"], "title");
    EXPECT_EQ(result.trace[scene]["frame"], StartupFrames);
    // Several events may share a frame, so frame numbers may repeat but not go back.
    uint64_t lastFrame = 0;
    for (const json& line : result.trace) {
        ASSERT_TRUE(line.is_object());
        ASSERT_TRUE(line.contains("frame") && line["frame"].is_number_unsigned()) << line;
        ASSERT_TRUE(line.contains("time") && line["time"].is_number()) << line;
        ASSERT_TRUE(line.contains("event") && line["event"].is_string()) << line;
        EXPECT_GE(line["frame"].get<uint64_t>(), lastFrame) << line;
        lastFrame = line["frame"];
        // With a frame time of a quarter second, game time is exact.
        EXPECT_EQ(line["time"].get<double>(), 0.25 * line["frame"].get<double>()) << line;
    }
    const json& last = result.trace.back();
    EXPECT_EQ(last["event"], "quit");
    // Frames count from 0, so 0 to 12 have run at this point; the quit line bears 13, the count of
    // finished frames.
    EXPECT_EQ(last["frame"], 13);
    EXPECT_EQ(result.Events("quit").size(), 1u);

    // The comparison includes the order: the press and the release share frame 12 and have to
    // arrive as the file lists them, and the remark after # must not become part of the action.
    std::vector<std::pair<int, std::string>> inputs;
    for (const json& event : result.Events("input"))
        inputs.emplace_back(event["frame"].get<int>(), event["action"].get<std::string>());
    EXPECT_EQ(inputs,
              (std::vector<std::pair<int, std::string>>{
                  {10, "key:space"}, {11, "tap:up"}, {12, "press:down"}, {12, "release:down"}}));

    const json& dump = result.dump;
    ASSERT_TRUE(dump.is_object()) << result.dumpBytes;
    // The dump's keys keep their documented order; the object reads back sorted.
    EXPECT_LT(result.dumpBytes.find("\"frame\""), result.dumpBytes.find("\"time\""));
    EXPECT_LT(result.dumpBytes.find("\"time\""), result.dumpBytes.find("\"scene\""));
    EXPECT_LT(result.dumpBytes.find("\"scene\""), result.dumpBytes.find("\"interpreter\""));
    EXPECT_LT(result.dumpBytes.find("\"interpreter\""), result.dumpBytes.find("\"prefs\""));
    EXPECT_EQ(dump["frame"], 13);
    EXPECT_EQ(dump["time"], 3.25);
    EXPECT_EQ(dump["scene"], "title");
    const json& interpreter = dump["interpreter"];
    EXPECT_TRUE(interpreter["status"].is_string());
    EXPECT_TRUE(interpreter["index"].is_number_integer());
    EXPECT_TRUE(interpreter["timer"].is_number());
    EXPECT_TRUE(interpreter["selectNum"].is_number_integer());
    EXPECT_EQ(interpreter["chapter"], 0);
    ASSERT_TRUE(interpreter["parameters"].is_array());
    // Thirty matches the slots 0 to 29 that `check` accepts for a parameter.
    ASSERT_EQ(interpreter["parameters"].size(), 30u);
    for (const json& value : interpreter["parameters"])
        EXPECT_TRUE(value.is_number_integer());
    ASSERT_TRUE(dump["prefs"].is_object());
    for (const auto& [key, value] : dump["prefs"].items())
        EXPECT_TRUE(value.is_number_integer() || value.is_string()) << key;
}

TEST(CommandLineTest, SameInputsGiveTheSameBytes) {
    PlayRunner runner;
    std::filesystem::path input = runner.WriteFile("input.txt", TinyInput);
    std::vector<std::string> args = {"--frames", "40", "--input", input.string(), "--seed", "7"};
    RunResult first = runner.Play(Tiny, args);
    RunResult second = runner.Play(Tiny, args);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // Two empty traces would be equal too, so the comparison below needs this.
    EXPECT_FALSE(first.traceBytes.empty());
    EXPECT_EQ(first.traceBytes, second.traceBytes);
    EXPECT_EQ(first.dumpBytes, second.dumpBytes);
}

TEST(CommandLineTest, TraceAndDumpGoToStandardOutput) {
    PlayRunner runner;
    RunResult result = runner.Run({Tiny.string(), "--headless", "--frames", "1", "--trace", "-",
                                   "--dump", "-", "--platform", "android"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The trace lines come first, then the dump, which starts on its own line.
    size_t quit = result.out.find("\"event\":\"quit\"}\n");
    // Without this, a missing quit would go unnoticed: the search below would find nothing, and
    // npos plus 1 wraps to 0, handing the whole output to the parser.
    ASSERT_NE(quit, std::string::npos) << result.out;
    std::string dump = result.out.substr(result.out.find('\n', quit) + 1);
    EXPECT_EQ(json::parse(dump)["frame"], 1);
}

TEST(CommandLineTest, RunEndsAtAScriptedQuit) {
    PlayRunner runner;
    std::filesystem::path input = runner.WriteFile("input.txt", "5 quit\n");
    // The quit is read in frame 5, which still completes, so six frames have run. No frame count
    // is given, so it is the input file that ends the run.
    RunResult result = runner.Play(Tiny, {"--input", input.string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.trace.back()["event"], "quit");
    // The frame that read the quit runs to its end.
    EXPECT_EQ(result.trace.back()["frame"], 6);
    EXPECT_EQ(result.dump["frame"], 6);
}

TEST(CommandLineTest, RestWaitsForTheLastScriptedInput) {
    PlayRunner runner;
    // Frame 4000 comes after 1000 s of game time, well past the rest time.
    std::filesystem::path input = runner.WriteFile("input.txt", "4000 key:space\n");
    // Without a frame limit a run ends when it comes to rest. If rest were counted from the start,
    // this one would end at frame 2400, before the input at 4000.
    RunResult result = runner.Play(Tiny, {"--dt", "0.25", "--input", input.string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    ASSERT_EQ(result.Events("input").size(), 1u);
    EXPECT_EQ(result.Events("input")[0]["frame"], 4000);
    // Rest: 600 s (2400 frames) after the last event.
    EXPECT_EQ(result.trace.back()["frame"], 4000 + 2400);
}

TEST(CommandLineTest, AScriptThatOnlyJumpsToItselfComesToRest) {
    PlayRunner runner;
    // Row 0 jumps to row 0: a row runs and is traced every frame, but nothing happens.
    RunResult result = runner.Play(PlayRunner::FixtureGame("loop"), {"--dt", "0.25"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The long wait is full of row events, so a rest rule that took rows for activity would run on
    // without end.
    EXPECT_GT(result.Events("row").size(), 2000u);
    // Sizes are unsigned, so a trace with fewer than two entries would make the index below wrap.
    ASSERT_GE(result.trace.size(), 2u);
    const json& rest = result.trace[result.trace.size() - 2];
    EXPECT_EQ(rest["event"], "log");
    EXPECT_NE(rest["message"].get<std::string>().find("came to rest"), std::string::npos) << rest;
    // 600 s (2400 frames) after the last event that is neither a row nor a
    // status change (the scene's start-up, its advert loading), the run is at rest.
    uint64_t lastHappening = 0;
    // Leaves out the last two entries, the message about rest and the quit, which would otherwise
    // count as the last happening. Written as i + 2 < size, not i < size - 2, it cannot wrap on a
    // short trace.
    for (size_t i = 0; i + 2 < result.trace.size(); ++i)
        if (result.trace[i]["event"] != "row" && result.trace[i]["event"] != "status")
            lastHappening = result.trace[i]["frame"];
    EXPECT_LT(lastHappening, 100u);
    EXPECT_EQ(rest["frame"], lastHappening + 2400);
    EXPECT_EQ(result.trace.back()["event"], "quit");
}

// Plays the story with no frame limit: autoplay.txt gives the input, and the run ends by resting
// at the title. The store is a file, so that a second process can look at the result.
TEST(CommandLineTest, BundledGameComesToRest) {
    PlayRunner runner;
    std::filesystem::path prefs = runner.Path("prefs.sqlite");
    const std::string autoplay = std::string(TSUZURI_BUNDLED_GAME_DIR) + "/autoplay.txt";
    RunResult result =
        runner.Play(TSUZURI_BUNDLED_GAME_DIR, {"--prefs", prefs.string(), "--input", autoplay});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    ASSERT_GE(result.trace.size(), 2u);
    const json& rest = result.trace[result.trace.size() - 2];
    EXPECT_EQ(rest["event"], "log");
    EXPECT_EQ(rest["level"], "info");
    EXPECT_NE(rest["message"].get<std::string>().find("came to rest"), std::string::npos) << rest;
    EXPECT_EQ(result.trace.back()["event"], "quit");
    // The story ended: progress is reset and the title greets the reader who
    // finished it, waiting for them to begin again.
    EXPECT_EQ(result.dump["scene"], "title");
    EXPECT_NE(result.dump["screens"][1]["text"].get<std::string>().find("また来てくれて"),
              std::string::npos)
        << result.dump["screens"][1];
    EXPECT_EQ(result.dump["prefs"]["StartCsv"], 1);
    EXPECT_TRUE(result.Events("log").size() >= 1);
    for (const json& line : result.Events("log"))
        EXPECT_NE(line["level"], "error") << line;

    // The run's store is the file: the clear count written there reads back.
    RunResult get = runner.Run({"prefs", "--prefs", prefs.string(), "get", "ClearCount"});
    EXPECT_EQ(get.exitCode, 0) << get.err;
    EXPECT_EQ(get.out, "1\n");
}

// One store file goes through set, list, play, delete and reset, and later steps depend on earlier
// ones. The test does not make the store's folder, so the first `set` has to work without it.
TEST(CommandLineTest, PrefsRoundTrip) {
    PlayRunner runner;
    std::string store = runner.Path("store/prefs.sqlite").string();
    auto prefs = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"prefs", "--prefs", store});
        return runner.Run(args);
    };
    // The first list spells out its type, and the plain braces after it take theirs from that.
    // -2147483648 is the smallest signed 32-bit integer; 2147483648 is one more than the largest
    // and is stored as a text; 007 would lose its zeros as a number.
    for (std::vector<std::string> set : {std::vector<std::string>{"set", "Coin", "12"},
                                         {"set", "Big", "2147483648", "--text"},
                                         {"set", "Negative", "-2147483648"},
                                         {"set", "Language", "Japanese"},
                                         {"set", "Code", "007", "--text"},
                                         {"set", "Spaced", "a = b"}}) {
        RunResult result = prefs(set);
        ASSERT_EQ(result.exitCode, 0) << set[1] << ": " << result.err;
    }
    EXPECT_EQ(prefs({"get", "Coin"}).out, "12\n");
    RunResult list = prefs({"list"});
    EXPECT_EQ(list.exitCode, 0);
    // Listed in key order, not in the order set, and without a sign of the kind: 007 looks like a
    // number here. The value of Spaced holds an equals sign, so a reader of this output has to
    // split at the first one.
    EXPECT_EQ(list.out, "Big=2147483648\nCode=007\nCoin=12\nLanguage=Japanese\n"
                        "Negative=-2147483648\nSpaced=a = b\n");

    // The play run sees the kinds: integers stay integers, the rest are texts.
    RunResult run = runner.Play(Tiny, {"--frames", "0", "--prefs", store});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.dump["prefs"]["Coin"], 12);
    EXPECT_EQ(run.dump["prefs"]["Negative"], -2147483648LL);
    EXPECT_EQ(run.dump["prefs"]["Big"], "2147483648");
    EXPECT_EQ(run.dump["prefs"]["Code"], "007");

    EXPECT_EQ(prefs({"delete", "Coin"}).exitCode, 0);
    RunResult missing = prefs({"get", "Coin"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.ErrLines().size(), 1u);
    EXPECT_TRUE(missing.out.empty());
    // Deleting a key that is not there fails, as reading it does, so a script notices a misspelt
    // name.
    EXPECT_EQ(prefs({"delete", "Coin"}).exitCode, 1);

    EXPECT_EQ(prefs({"reset"}).exitCode, 0);
    RunResult empty = prefs({"list"});
    EXPECT_EQ(empty.exitCode, 0);
    EXPECT_EQ(empty.out, "");
}

// SQLite is mapped only by a run that opens a store file: a headless run,
// whose store is in memory, and `check` never load it. The loader's own
// account of what it mapped (LD_DEBUG=files) tells.
TEST(CommandLineTest, OnlyARunWithAStoreFileLoadsSqlite) {
    PlayRunner runner;
    const std::string store = runner.Path("prefs.sqlite").string();
    // Order matters: the third case creates the store and the Coin that the fourth one opens and
    // the last check reads.
    struct Case {
        std::vector<std::string> args;
        bool loads;
    } cases[] = {
        {{"play", Tiny.string(), "--headless", "--frames", "1"}, false},
        {{"check", Tiny.string()}, false},
        {{"prefs", "--prefs", store, "set", "Coin", "1"}, true},
        {{"play", Tiny.string(), "--headless", "--frames", "1", "--prefs", store}, true},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& arg : c.args)
            line += arg + " ";
        SCOPED_TRACE(line);
        // LD_DEBUG belongs to the glibc loader, which then reports the libraries it opens on
        // standard error, mixed with the program's own lines.
        RunResult result = runner.RunWith(c.args, {}, {"LD_DEBUG=files"});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err.find("file=libsqlite3.so") != std::string::npos, c.loads);
    }
    RunResult coin = runner.Run({"prefs", "--prefs", store, "get", "Coin"});
    EXPECT_EQ(coin.out, "1\n") << coin.err;
}

TEST(CommandLineTest, PrefsDefaultStoreIsUnderTheDataFolder) {
    PlayRunner runner;
    ASSERT_EQ(runner.Run({"prefs", "set", "Coin", "3"}).exitCode, 0);
    // No path was given to `set`, so this checks where the store went; the `get` below has to find
    // the same place by itself.
    EXPECT_TRUE(std::filesystem::exists(runner.Path("data/tsuzuri/tsuzuri-demo/prefs.sqlite")));
    EXPECT_EQ(runner.Run({"prefs", "get", "Coin"}).out, "3\n");
}

TEST(CommandLineTest, DamagedPrefsFileIsReportedAndLeftAsItIs) {
    PlayRunner runner;
    std::string garbage(4096, 'x');
    // A real SQLite database begins with these 15 characters and a NUL. Here an x follows, so the
    // file looks like a store at first sight but is not one.
    std::filesystem::path store = runner.WriteFile("damaged.sqlite", "SQLite format 3" + garbage);

    RunResult run = runner.Play(Tiny, {"--frames", "13", "--prefs", store.string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<json> problems;
    for (const json& event : run.Events("log"))
        if (event["message"].get<std::string>().find(store.string()) != std::string::npos)
            problems.push_back(event);
    // Exactly one message: the run must not repeat it each time it would save.
    ASSERT_EQ(problems.size(), 1u) << run.traceBytes;
    EXPECT_NE(run.err.find(store.string()), std::string::npos);

    RunResult list = runner.Run({"prefs", "--prefs", store.string(), "list"});
    EXPECT_EQ(list.exitCode, 1);
    EXPECT_EQ(list.ErrLines().size(), 1u) << list.err;
    EXPECT_NE(list.err.find(store.string()), std::string::npos);

    // Neither command may repair, replace or append to the file, whose content may still be of use
    // to its owner.
    EXPECT_EQ(PlayRunner::ReadBytes(store), "SQLite format 3" + garbage);
}

// The log events of a run that name `file`.
std::vector<json> linesNaming(const RunResult& run, const std::filesystem::path& file) {
    // The path is looked for as plain text anywhere in the message, so `file` must be spelt as it
    // was on the command line. Results keep the order of the trace.
    std::vector<json> found;
    for (const json& event : run.Events("log"))
        if (event["message"].get<std::string>().find(file.string()) != std::string::npos)
            found.push_back(event);
    return found;
}

TEST(CommandLineTest, BusyPrefsFileIsReportedOnceAndTheRunGoesOn) {
    PlayRunner runner;
    std::filesystem::path store = runner.Path("prefs.sqlite");
    ASSERT_EQ(runner.Run({"prefs", "--prefs", store.string(), "set", "Coin", "5"}).exitCode, 0);

    // Another program holds the write lock for as long as the run lasts.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(store.c_str(), &other), SQLITE_OK);
    // IMMEDIATE takes the write lock at once; a plain BEGIN would wait until the first write and
    // leave the store free. Readers can still get in under this lock.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    RunResult run = runner.Play(Tiny, {"--frames", "13", "--prefs", store.string()});
    RunResult set = runner.Run({"prefs", "--prefs", store.string(), "set", "Coin", "6"});
    RunResult list = runner.Run({"prefs", "--prefs", store.string(), "list"});
    // Released before the checks, so that a failed assertion cannot leave the lock or the
    // connection open.
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<json> problems = linesNaming(run, store);
    ASSERT_EQ(problems.size(), 1u) << run.traceBytes;
    const std::string message = problems[0]["message"];
    EXPECT_NE(message.find("is busy"), std::string::npos) << message;
    EXPECT_NE(message.find("progress is kept in memory"), std::string::npos) << message;
    EXPECT_EQ(run.dump["prefs"]["PlayCount"], 1); // the run's progress, in memory
    // A store locked for writing can still be read, so the copy in memory begins with the file's
    // content.
    EXPECT_EQ(run.dump["prefs"]["Coin"], 5);

    EXPECT_EQ(set.exitCode, 1);
    ASSERT_EQ(set.ErrLines().size(), 1u) << set.err;
    EXPECT_EQ(set.ErrLines()[0], "tsuzuri: preference store " + store.string() +
                                     " is busy (another program holds it locked)");
    EXPECT_EQ(list.exitCode, 0) << list.err; // readers are not shut out
    // Still 5 and still alone: neither the refused 6 nor the run's PlayCount reached the file.
    EXPECT_EQ(list.out, "Coin=5\n");
}

TEST(CommandLineTest, ReadOnlyPrefsFileIsReportedAndCanBeListed) {
    PlayRunner runner;
    std::filesystem::path folder = runner.Path("store");
    std::filesystem::path store = folder / "prefs.sqlite";
    ASSERT_EQ(runner.Run({"prefs", "--prefs", store.string(), "set", "Coin", "5"}).exitCode, 0);
    std::string before = PlayRunner::ReadBytes(store);
    namespace fs = std::filesystem;
    fs::permissions(store, fs::perms::owner_write, fs::perm_options::remove);
    // The folder loses its write bit as well as the file, since SQLite puts its journal files
    // beside the database and could otherwise create them.
    fs::permissions(folder, fs::perms::owner_write, fs::perm_options::remove);

    RunResult run, list, set;
    std::string why;
    // The superuser passes over permission bits, so the runs go through a helper that returns
    // false, with the reason, when they could not be made to count. The results are declared
    // outside because the lambda fills them by reference.
    bool ran = RunObeyingPermissionBits(
        [&] {
            run = runner.Play(Tiny, {"--frames", "13", "--prefs", store.string()});
            list = runner.Run({"prefs", "--prefs", store.string(), "list"});
            set = runner.Run({"prefs", "--prefs", store.string(), "set", "Coin", "6"});
        },
        why);
    // Comes before the skip and the assertions, which may leave the function: files in a folder
    // without its write bit cannot be deleted, so a later clean-up would fail.
    fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
    if (!ran) GTEST_SKIP() << why;

    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<json> problems = linesNaming(run, store);
    ASSERT_EQ(problems.size(), 1u) << run.traceBytes;
    const std::string message = problems[0]["message"];
    EXPECT_NE(message.find("is read-only"), std::string::npos) << message;
    EXPECT_EQ(message.find("damaged"), std::string::npos) << message;
    EXPECT_NE(message.find("progress is kept in memory"), std::string::npos) << message;
    EXPECT_EQ(run.dump["prefs"]["Coin"], 5); // read from the file
    EXPECT_EQ(run.dump["prefs"]["PlayCount"], 1);

    EXPECT_EQ(list.exitCode, 0) << list.err;
    EXPECT_EQ(list.out, "Coin=5\n");
    EXPECT_EQ(set.exitCode, 1);
    ASSERT_EQ(set.ErrLines().size(), 1u) << set.err;
    EXPECT_EQ(set.ErrLines()[0], "tsuzuri: preference store " + store.string() +
                                     " is read-only (the file cannot be written)");

    EXPECT_TRUE(PlayRunner::ReadBytes(store) == before) << "the file changed";
    // SQLite keeps these two files beside a database in write-ahead mode; reading a store must not
    // leave them behind.
    EXPECT_FALSE(fs::exists(folder / "prefs.sqlite-wal"));
    EXPECT_FALSE(fs::exists(folder / "prefs.sqlite-shm"));
}

// A store path that is no regular file, or cannot be looked up, is refused
// before it is opened: `play` says so and plays on in memory, and every
// `prefs` verb stops with the same line (a FIFO used to hold `list` for ever,
// a loop of links read as an empty store).
TEST(CommandLineTest, EveryPrefsVerbRefusesWhatPlayRefuses) {
    PlayRunner runner;
    // Opening a FIFO waits for the other end, so a program that opened it without looking first
    // would hang here.
    ASSERT_EQ(::mkfifo(runner.Path("fifo").c_str(), 0600), 0);
    // The target is relative, so the link names itself, and following it ends in an error from the
    // system, not in a missing file.
    std::filesystem::create_symlink("loop", runner.Path("loop"));
    std::filesystem::create_directory(runner.Path("folder"));
    for (const char* name : {"fifo", "loop", "folder"}) {
        SCOPED_TRACE(name);
        const std::string store = runner.Path(name).string();
        RunResult run = runner.Play(Tiny, {"--frames", "13", "--prefs", store});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        std::vector<json> said = linesNaming(run, store);
        ASSERT_EQ(said.size(), 1u) << run.traceBytes;
        std::string line = said[0]["message"];
        // Cuts off the part about this run, which `prefs` does not print. Where that part is
        // missing, find gives npos and the line stays whole.
        line = line.substr(0, line.find("; this run"));
        EXPECT_TRUE(line.starts_with("preference store " + store + " ")) << line;
        for (std::vector<std::string> verb : {std::vector<std::string>{"list"},
                                              {"get", "PlayCount"},
                                              {"set", "PlayCount", "2"},
                                              {"delete", "PlayCount"},
                                              {"reset"}}) {
            verb.insert(verb.begin(), {"prefs", "--prefs", store});
            RunResult prefs = runner.Run(verb);
            EXPECT_EQ(prefs.exitCode, 1) << verb[3];
            EXPECT_EQ(prefs.out, "") << verb[3];
            EXPECT_EQ(prefs.ErrLines(), std::vector<std::string>{"tsuzuri: " + line}) << verb[3];
        }
    }
    // Still a FIFO: neither deleted nor replaced by a database, even by `reset`.
    EXPECT_EQ(std::filesystem::status(runner.Path("fifo")).type(),
              std::filesystem::file_type::fifo);
    EXPECT_TRUE(std::filesystem::is_empty(runner.Path("folder")));
}

// A key is a printable name: one with a control character is a bad argument.
// A store written by another program may hold such keys and texts anyway:
// `list` escapes them, so that each entry is one line and none is forged.
TEST(CommandLineTest, PrefsKeysAreNamesAndListKeepsOneEntryALine) {
    PlayRunner runner;
    const std::string store = runner.Path("prefs.sqlite").string();
    // Printed as it is, the first key with the value 7 would list as two entries, Parameter1=5 and
    // Chapter=7. The others bring a tab, a bell and 7F, the control character just above the
    // printable ASCII range.
    for (const char* key : {"Parameter1=5\nChapter", "Tab\tKey", "Bell\a", "Delete\x7f"})
        for (std::vector<std::string> verb : {std::vector<std::string>{"set", key, "7"},
                                              {"set", key, "7", "--text"},
                                              {"get", key},
                                              {"delete", key}}) {
            verb.insert(verb.begin(), {"prefs", "--prefs", store});
            RunResult refused = runner.Run(verb);
            EXPECT_EQ(refused.exitCode, 2) << verb[3] << " " << key;
            ASSERT_EQ(refused.ErrLines().size(), 1u) << refused.err;
            EXPECT_NE(refused.err.find("control character"), std::string::npos) << refused.err;
        }
    EXPECT_FALSE(std::filesystem::exists(store)) << "a refused key opened the store";

    // Another program's keys and texts, as it stored them.
    sqlite3* other = nullptr;
    // SQLite itself creates the file here, so the keys get in without passing the program's
    // checks. The value column has no type, so 7 stays an integer and the rest stay texts.
    ASSERT_EQ(sqlite3_open(store.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other,
                           "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL);"
                           "INSERT INTO prefs VALUES ('Parameter1=5' || char(10) || 'Chapter', 7);"
                           "INSERT INTO prefs VALUES ('Name', 'two' || char(13, 10) || 'lines');"
                           "INSERT INTO prefs VALUES ('Path', 'C:\\games' || char(9, 27));"
                           "INSERT INTO prefs VALUES ('Plain', 'a = b');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);
    RunResult list = runner.Run({"prefs", "--prefs", store, "list"});
    EXPECT_EQ(list.exitCode, 0) << list.err;
    // The backslash is doubled, so that a real one followed by a letter cannot be mistaken for an
    // escape such as the tab that ends this path.
    EXPECT_EQ(list.out, "Name=two\\r\\nlines\n"
                        "Parameter1=5\\nChapter=7\n"
                        "Path=C:\\\\games\\t\\x1B\n"
                        "Plain=a = b\n");
    // `get` of a key that is a name prints the text as it is stored.
    RunResult get = runner.Run({"prefs", "--prefs", store, "get", "Name"});
    EXPECT_EQ(get.out, "two\r\nlines\n");
}

// SIGINT and SIGTERM end a headless run as a closed window ends one: the
// frame finishes, `quit` is the trace's last line, the files are complete;
// the exit code says which signal it was, as a shell reports one (128 + N).
TEST(CommandLineTest, SigintAndSigtermEndAHeadlessRunInOrder) {
    // A new runner for each signal keeps the second round from finding the first one's screenshot
    // and ending its wait too early.
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        PlayRunner runner;
        const std::filesystem::path trace = runner.Path("trace.jsonl");
        const std::filesystem::path dump = runner.Path("dump.json");
        const std::filesystem::path store = runner.Path("prefs.sqlite");
        const std::filesystem::path input = runner.WriteFile("input.txt", "14 key:f12\n");
        // The frame count is the largest unsigned 64-bit number, so the limit does not end the run
        // before the signal can.
        pid_t pid =
            runner.Start({"play", Tiny.string(), "--headless", "--frames", "18446744073709551615",
                          "--input", input.string(), "--trace", trace.string(), "--dump",
                          dump.string(), "--prefs", store.string()},
                         {}, {});
        // Well into the run: at frame 14, where its screenshot is taken
        // (a loaded machine may take any time to get there, so the run is
        // watched, not given a fixed span; the trace is written in blocks).
        const auto shot = [&] {
            for (const auto& entry : std::filesystem::directory_iterator(runner.Path("")))
                if (entry.path().extension() == ".png") return true;
            return false;
        };
        // If this time runs out, the signal is sent all the same, and the check on the last frame
        // below tells that it came too early.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!shot() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(::kill(pid, signal), 0);
        int status = 0;
        deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // WNOHANG returns at once while the child still runs, which leaves room for the time
        // limit. Past the limit the child is killed and waited for, so that a hung run does not
        // outlive the test.
        while (::waitpid(pid, &status, WNOHANG) != pid) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                FAIL() << "the run did not end on the signal";
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // A process ended by the signal's default action counts as killed, not exited, and would
        // fail here.
        ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
        // 130 for SIGINT, which is 2, and 143 for SIGTERM, which is 15.
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal)
            << PlayRunner::ReadBytes(runner.Path("stderr.txt"));

        const std::string bytes = PlayRunner::ReadBytes(trace);
        // The split below drops a tail that has no line feed, so a cut last line has to be caught
        // here.
        ASSERT_TRUE(bytes.ends_with("\n")) << "the trace ends in a cut line";
        std::vector<json> events;
        for (size_t start = 0, end; (end = bytes.find('\n', start)) != std::string::npos;
             start = end + 1)
            events.push_back(json::parse(bytes.substr(start, end - start)));
        ASSERT_GE(events.size(), 2u);
        EXPECT_EQ(events.back()["event"], "quit");
        EXPECT_EQ(events[events.size() - 2]["message"],
                  signal == SIGINT ? "the run ends on SIGINT" : "the run ends on SIGTERM");
        // The screenshot belongs to frame 14, so a run stopped after it cannot end on a lower
        // number.
        EXPECT_GT(events.back()["frame"].get<uint64_t>(), 13u);
        json state = json::parse(PlayRunner::ReadBytes(dump));
        EXPECT_EQ(state["frame"], events.back()["frame"]);
        // A new process reads the count, which shows that progress had reached the file by the
        // time the run ended.
        RunResult list = runner.Run({"prefs", "--prefs", store.string(), "get", "PlayCount"});
        EXPECT_EQ(list.out, "1\n") << list.err;
    }
}

TEST(CommandLineTest, SizeSetsThePixelsOfTheDrawnFrame) {
    PlayRunner runner;
    std::filesystem::path input = runner.WriteFile("input.txt", "11 key:f12\n");
    RunResult result =
        runner.Play(Tiny, {"--frames", "12", "--size", "270x480", "--input", input.string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::vector<json> shots = result.Events("screenshot");
    ASSERT_EQ(shots.size(), 1u);
    std::string file = shots[0]["file"];
    EXPECT_TRUE(file.starts_with("ScreenShot") && file.ends_with(".png")) << file;
    tsuzuri::Result<tsuzuri::PixelImage> image = tsuzuri::PictureCache::Decode(runner.Path(file));
    ASSERT_TRUE(image.ok()) << image.error();
    EXPECT_EQ(image->width, 270);
    EXPECT_EQ(image->height, 480);

    // Zero, a missing half, a third number, a minus sign and a width of 9000 are refused in the
    // same way, with a message that shows the form expected.
    for (const char* bad : {"0x480", "270", "270x", "x480", "270x480x2", "-1x5", "9000x10"}) {
        RunResult refused = runner.Run({Tiny.string(), "--headless", "--size", bad});
        EXPECT_EQ(refused.exitCode, 2) << bad;
        EXPECT_NE(refused.err.find("WIDTHxHEIGHT"), std::string::npos) << refused.err;
    }
}

} // namespace

// --stats counts every frame run, --stats-from only those from its frame on;
// a headless run has no window's counts.
TEST(CommandLineTest, StatsCountTheFramesAskedFor) {
    // Frames count from 0, so eight frames are 0 to 7: from 5 on that leaves 5, 6 and 7, and from
    // 20 on none, which is a valid answer and not an error. The last two cases also show that
    // `--stats-from` works without `--stats`.
    const struct {
        std::vector<std::string> args;
        std::string counted;
    } cases[] = {
        {{"--stats"}, "stats: 8 frames,"},
        {{"--stats-from", "5"}, "stats: 3 frames,"},
        {{"--stats-from", "20"}, "stats: 0 frames,"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counted);
        PlayRunner runner;
        std::vector<std::string> args = {"--frames", "8"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunResult run = runner.Play(Tiny, args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.err.find(c.counted), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("frames drawn whole"), std::string::npos) << run.err;
        // The figures go to standard error and stay out of the trace, which has to be the same for
        // equal inputs.
        EXPECT_EQ(run.traceBytes.find("stats:"), std::string::npos);
    }
}
