// `graph` and `explore` on a small fixture whose story has two endings, a
// dead end and a row no path reaches.
#include "tests/app/PlayRunner.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <set>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

using namespace tsuzuri::testing;
namespace fs = std::filesystem;

namespace {

// A newline ends a line and does not start another: "a\n\nb\n" gives "a", "" and "b". Empty text
// gives an empty list.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// Graphviz's dot on the PATH of the tests, or empty.
fs::path installedDot() {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    // The last entry has no colon and ends at dirs.size(); start then becomes size + 1, which ends
    // the loop.
    for (size_t start = 0; start <= dirs.size();) {
        size_t colon = dirs.find(':', start);
        if (colon == std::string::npos) colon = dirs.size();
        const fs::path dot = fs::path(dirs.substr(start, colon - start)) / "dot";
        // An empty entry, as in "/usr/bin::/bin", would stand for the current folder; it is passed
        // over.
        if (!dirs.substr(start, colon - start).empty() && ::access(dot.c_str(), X_OK) == 0)
            return dot;
        start = colon + 1;
    }
    return {};
}

// A folder holding a `dot` that runs the shell script `body`, for PATH.
fs::path fakeDot(const PlayRunner& runner, const std::string& body) {
    // Callers set PATH to this folder alone, so a script body can use only what the shell has
    // built in, such as echo, kill and trap.
    fs::create_directories(runner.Path("bin"));
    const fs::path dot = runner.WriteFile("bin/dot", "#!/bin/sh\n" + body + "\n");
    // The script is started as a program, which needs the execute bit.
    fs::permissions(dot, fs::perms::owner_all);
    return dot.parent_path();
}

// Runs `tsuzuri ARGS` with PATH set to `path` as the writer of a pipeline
// whose reader has already gone (`| head -1` once head has its line):
// standard output is a pipe nobody reads. Returns the wait status; standard
// error goes to `err`.
int runIntoAClosedPipe(const PlayRunner& runner, const std::vector<std::string>& args,
                       const std::string& path, std::string& err) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return -1;
    ::close(pipeEnds[0]); // before tsuzuri starts, so that its first write finds no reader
    // These strings own the bytes that argv points into. The list is filled completely before a
    // pointer is taken, because growing it could move the strings.
    std::vector<std::string> argStrings = {TSUZURI_BINARY};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : argStrings)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings;
    // The inherited PATH is left out, so that the one added below is the only one the child sees.
    for (char** e = environ; *e; ++e)
        if (!std::string_view(*e).starts_with("PATH=")) envStrings.emplace_back(*e);
    envStrings.push_back("PATH=" + path);
    std::vector<char*> envp;
    for (std::string& entry : envStrings)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    const fs::path errFile = runner.Path("closed-pipe.err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The actions run in the child in the order they are added: the write end must become standard
    // output before its first descriptor is closed.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = 0;
    // posix_spawn takes argv[0] as a path and does not search for it, so the PATH in envp decides
    // only what tsuzuri itself finds. It returns an error number, with 0 for success.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawned != 0) return -1;
    int status = 0;
    // A signal may interrupt the wait before the child ends; only then is it tried again.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Read after the wait, when tsuzuri has written everything it had to say.
    err = PlayRunner::ReadBytes(errFile);
    return status;
}

} // namespace

TEST(AuthorTools, GraphOfAFixtureIsTheExpectedDot) {
    PlayRunner runner;
    RunResult run = runner.Run({"graph", PlayRunner::FixtureGame("paths").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Compared byte for byte, so a deliberate change in the layout of the graph needs the golden
    // file written anew.
    EXPECT_EQ(run.out, PlayRunner::ReadBytes(std::filesystem::path(TSUZURI_SOURCE_DIR) /
                                             "tests/golden/paths.graph.dot"));
}

TEST(AuthorTools, GraphAsSvgIsGraphvizsDrawingOfTheGraph) {
    if (installedDot().empty()) GTEST_SKIP() << "Graphviz's dot is not installed";
    PlayRunner runner;
    RunResult run =
        runner.Run({"graph", PlayRunner::FixtureGame("paths").string(), "--format", "svg"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.out.starts_with("<?xml")) << run.out.substr(0, 200);
    EXPECT_NE(run.out.find("<svg"), std::string::npos);
    EXPECT_TRUE(run.out.ends_with("</svg>\n")) << run.out.substr(run.out.size() - 200);
    // The clusters of the DOT text are the SVG's groups.
    EXPECT_NE(run.out.find("<title>cluster_"), std::string::npos);

    // `| head -1`: the reader goes away before dot writes.
    std::string err;
    const int status = runIntoAClosedPipe(
        runner, {"graph", PlayRunner::FixtureGame("paths").string(), "--format", "svg"},
        installedDot().parent_path().string(), err);
    // WEXITSTATUS means something only for a process that exited, so this is asserted first. The
    // status 128 + SIGPIPE is what a shell reports for a program stopped by that signal, but here
    // graph has to exit with it by itself.
    ASSERT_TRUE(WIFEXITED(status)) << "graph itself was stopped by a signal";
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGPIPE) << err;
    EXPECT_EQ(err.find("tsuzuri:"), std::string::npos) << err;
}

// Each way dot can fail has its own line; none is taken for another.
TEST(AuthorTools, GraphAsSvgSaysWhyDotGaveNoDrawing) {
    struct Case {
        const char* what;
        const char* dotScript; // null: no dot on the PATH
        const char* line;
    };
    // `$$` is the script's own process number, so the last script ends by signal 15 and not with
    // an exit code. Exit code 3 in the second has to come through into the message.
    const Case cases[] = {
        {"no dot", nullptr, "tsuzuri: --format svg needs Graphviz's dot, which is not installed"},
        {"dot fails", "echo 'Error: syntax error' >&2; exit 3",
         "tsuzuri: --format svg needs Graphviz's dot, which failed (exit code 3)"},
        {"dot killed", "kill -TERM $$",
         "tsuzuri: --format svg needs Graphviz's dot, which was stopped by signal 15"},
    };
    for (const Case& c : cases) {
        PlayRunner runner;
        // The folder "missing" is never created, so a PATH naming only it holds no dot.
        const fs::path bin = c.dotScript ? fakeDot(runner, c.dotScript) : runner.Path("missing");
        RunResult run =
            runner.RunWith({"graph", PlayRunner::FixtureGame("paths").string(), "--format", "svg"},
                           {}, {"PATH=" + bin.string()});
        EXPECT_EQ(run.exitCode, 1) << c.what;
        // Standard output stays empty on failure, so a redirected file does not end up with part
        // of a drawing.
        EXPECT_EQ(run.out, "") << c.what;
        EXPECT_NE(run.err.find(c.line), std::string::npos) << c.what << ": " << run.err;
    }
}

// `graph --format svg | head -1`: when the reader goes away, dot's ending is
// no failure and no missing Graphviz; graph ends without a word, as a program
// of the pipeline that SIGPIPE stops.
TEST(AuthorTools, GraphAsSvgIntoAPipeWhoseReaderWentAwayEndsWithoutAWord) {
    struct Case {
        const char* what;
        std::string dotScript;
    };
    // The first script is killed by the signal on a write after the reader has gone. The second
    // ignores the signal, so its echo fails instead, the loop ends and it leaves with the ordinary
    // exit code 1. Both must give the same status from graph, although the second looks like the
    // failing dot of the test above.
    const Case cases[] = {
        {"dot stopped by SIGPIPE", "while :; do echo '<svg>'; done"},
        {"dot that sees EPIPE and fails", "trap '' PIPE; while echo '<svg>'; do :; done; exit 1"},
    };
    for (const Case& c : cases) {
        PlayRunner runner;
        const std::string path = fakeDot(runner, c.dotScript).string();
        std::string err;
        const int status = runIntoAClosedPipe(
            runner, {"graph", PlayRunner::FixtureGame("paths").string(), "--format", "svg"}, path,
            err);
        ASSERT_TRUE(WIFEXITED(status)) << c.what << ": graph itself was stopped by a signal";
        EXPECT_EQ(WEXITSTATUS(status), 128 + SIGPIPE) << c.what << ": " << err;
        EXPECT_EQ(err.find("tsuzuri:"), std::string::npos) << c.what << ": " << err;
    }
}

TEST(AuthorTools, ExploreFindsEveryEndingTheDeadEndAndTheRowNoPathRuns) {
    PlayRunner runner;
    RunResult run = runner.Run({"explore", PlayRunner::FixtureGame("paths").string()});
    EXPECT_EQ(run.exitCode, 1) << "a dead end is a problem";
    // The number after a file name counts lines from 1 and the row counts from 0, so row 1 is
    // script1.csv:2. Paths come in the order of their answers, then the rows never run, then the
    // totals: 2 endings and 1 dead end make the 3 paths.
    EXPECT_EQ(lines(run.out),
              (std::vector<std::string>{
                  "ending: Csv/script/script1.csv:2 (chapter 1, row 1), answers 0, 3.2 s of game "
                  "time",
                  "ending: Csv/script/script2.csv:1 (chapter 2, row 0), answers 1, 3.2 s of game "
                  "time",
                  "dead end: Csv/script/script1.csv:5 (chapter 1, row 4), answers 2, 3.2 s of "
                  "game time: Csv/script/script1.csv:5: chapter 1, row 4: jump target -1 is "
                  "before the first row; the story stops here",
                  "row never run: Csv/script/script1.csv:3 (chapter 1, row 2)",
                  "3 paths: 2 endings, 0 ticket, 0 title, 1 dead ends, 0 loops; 1 rows never run",
              }));
}

TEST(AuthorTools, ExploreAsJsonHoldsWhatTheTextSays) {
    PlayRunner runner;
    RunResult run =
        runner.Run({"explore", PlayRunner::FixtureGame("paths").string(), "--format", "json"});
    EXPECT_EQ(run.exitCode, 1) << "a dead end is a problem in JSON too";
    // With exceptions turned off, text that is not JSON gives a discarded value, which the next
    // line can report together with the output.
    const nlohmann::json report = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_FALSE(report.is_discarded()) << run.out;
    struct Path {
        const char* outcome;
        int answer;
        const char* file;
        int chapter, row;
        double seconds;
    };
    // 190 / 60 is about 3.17 and 192 / 60 is 3.2, which the text output both shows as 3.2 s. The
    // JSON keeps them apart, and the tolerance of 1e-5 used below is far smaller than that
    // difference.
    const Path expected[] = {
        {"ending", 0, "Csv/script/script1.csv", 1, 1, 190.0 / 60},
        {"ending", 1, "Csv/script/script2.csv", 2, 0, 192.0 / 60},
        {"dead end", 2, "Csv/script/script1.csv", 1, 4, 192.0 / 60},
    };
    // Asserted, not just expected, because the loop below reads the report by the same index as
    // this table.
    ASSERT_EQ(report["paths"].size(), std::size(expected)) << run.out;
    for (size_t i = 0; i < std::size(expected); ++i) {
        const nlohmann::json& path = report["paths"][i];
        const Path& e = expected[i];
        EXPECT_EQ(path["outcome"], e.outcome) << i;
        EXPECT_EQ(path["answers"], nlohmann::json::array({e.answer})) << i;
        EXPECT_EQ(path["file"], e.file) << i;
        EXPECT_EQ(path["chapter"], e.chapter) << i;
        EXPECT_EQ(path["row"], e.row) << i;
        EXPECT_NEAR(path["gameSeconds"].get<double>(), e.seconds, 1e-5) << i;
        // One side is made a std::string so that the text is compared and not two pointers. Only
        // the dead end carries a message.
        EXPECT_EQ(path.contains("message"), e.outcome == std::string("dead end")) << i;
    }
    EXPECT_EQ(report["paths"][2]["message"],
              "Csv/script/script1.csv:5: chapter 1, row 4: jump target -1 is before the first "
              "row; the story stops here");
    EXPECT_EQ(
        report["rowsNeverRun"],
        nlohmann::json::parse(R"([{"file": "Csv/script/script1.csv", "chapter": 1, "row": 2}])"));
    EXPECT_EQ(report["truncated"], false);
}

// The input --input-of prints plays its path under `play`: the run reaches
// the end that path has and none of the others'.
TEST(AuthorTools, TheInputOfAPathPlaysThatPath) {
    struct Case {
        const char* answers;
        const char* header;
        // Also serves the other cases: each run is checked against all three ends, so no two cases
        // may share one.
        std::pair<int, int> end; // chapter, row
    };
    const Case cases[] = {
        {"0", "# the presses of the path answers 0: ending at chapter 1, row 1", {1, 1}},
        {"1", "# the presses of the path answers 1: ending at chapter 2, row 0", {2, 0}},
        {"2", "# the presses of the path answers 2: dead end at chapter 1, row 4", {1, 4}},
    };
    const auto game = PlayRunner::FixtureGame("paths");
    for (const Case& c : cases) {
        PlayRunner runner;
        RunResult explore = runner.Run({"explore", game.string(), "--input-of", c.answers});
        // Exit code 0 even for answers 2, whose path is a dead end; a plain explore of the same
        // game exits with 1.
        ASSERT_EQ(explore.exitCode, 0) << explore.err;
        EXPECT_EQ(lines(explore.out).front(), c.header);
        // The output is used as it stands, header included, so play has to accept the line
        // starting with `#`.
        const auto input = runner.WriteFile("input.txt", explore.out);
        RunResult play = runner.Play(game, {"--input", input.string()});
        ASSERT_EQ(play.exitCode, 0) << play.err;
        // Of all the rows played, only those that are the end of some case are kept, each once.
        // Comparing the whole set with the case's own end fails both when that end is missed and
        // when the run strays into another one.
        std::set<std::pair<int, int>> endsReached;
        for (const auto& row : play.Events("row")) {
            std::pair<int, int> at{row["chapter"], row["index"]};
            for (const Case& other : cases)
                if (at == other.end) endsReached.insert(at);
        }
        EXPECT_EQ(endsReached, (std::set<std::pair<int, int>>{c.end})) << c.answers;
    }
}

// The demo's autoplay file is what --input-of writes for its path, below the
// file's own comment.
TEST(AuthorTools, TheDemosAutoplayFileIsTheInputOfItsPath) {
    PlayRunner runner;
    const std::filesystem::path source(TSUZURI_SOURCE_DIR);
    RunResult run = runner.Run({"explore", (source / "game").string(), "--input-of", "0,0,0,0,0"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Lines starting with `#` are dropped on both sides, as the header and the file's own comment
    // differ. Everything else, blank lines too, has to match in order.
    auto presses = [](const std::string& text) {
        std::vector<std::string> kept;
        for (const std::string& line : lines(text))
            if (!line.starts_with("#")) kept.push_back(line);
        return kept;
    };
    EXPECT_TRUE(run.out.starts_with("# the presses of the path answers 0 0 0 0 0: ending at "))
        << run.out;
    const std::vector<std::string> written = presses(run.out);
    // Two empty lists would be equal, so the comparison below proves something only if there are
    // presses.
    EXPECT_FALSE(written.empty());
    EXPECT_EQ(written, presses(PlayRunner::ReadBytes(source / "game/autoplay.txt")))
        << "game/autoplay.txt is out of date: write it anew with tsuzuri explore game "
           "--input-of 0,0,0,0,0";
}

TEST(AuthorTools, InputOfRefusesAnswersThatAreNotOneDigitFrom0To3) {
    // In turn: a digit out of range, an empty answer between two commas, two digits in one answer,
    // and a letter. All of them are refused with exit code 2, apart from the 1 that a problem in
    // the story gives.
    for (const char* answers : {"4", "0,,1", "01", "a"}) {
        PlayRunner runner;
        RunResult run = runner.Run(
            {"explore", PlayRunner::FixtureGame("paths").string(), "--input-of", answers});
        EXPECT_EQ(run.exitCode, 2) << answers;
        EXPECT_NE(run.err.find("--input-of takes answers 0 to 3 separated by commas"),
                  std::string::npos)
            << answers << ": " << run.err;
    }
}

TEST(AuthorTools, ExploreOfAFolderThatCannotBeReadExits2) {
    PlayRunner runner;
    // Nothing creates this folder, so reading the game fails before there is a story to explore.
    RunResult run = runner.Run({"explore", runner.Path("missing").string()});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("cannot be read"), std::string::npos) << run.err;
}

TEST(AuthorTools, ExploreReportsALoopThatNeedsNoInput) {
    PlayRunner runner;
    // This game is built on the spot from one scenario file and two script files, apart from the
    // shared fixture, whose expected totals count 0 loops.
    std::filesystem::create_directories(runner.Path("game/Csv/scenario"));
    std::filesystem::create_directories(runner.Path("game/Csv/script"));
    runner.WriteFile("game/Csv/scenario/scenario.csv", "0,0,,0,\n");
    runner.WriteFile("game/Csv/script/script0.csv", "0,43,0,0,0,0,0,0,0,0,0,0\n");
    runner.WriteFile("game/Csv/script/script1.csv",
                     "0,33,5,0,0,1,0,0,0,0,0,0\n1,22,0,0,0,0,0,0,0,0,0,0\n");
    RunResult run = runner.Run({"explore", runner.Path("game").string()});
    // A loop counts as a problem, as a dead end does.
    EXPECT_EQ(run.exitCode, 1);
    // The loop has to be the first thing reported and lie in script1.csv; the line number after
    // the colon is left open.
    EXPECT_TRUE(run.out.starts_with("loop: Csv/script/script1.csv:")) << run.out;
}
