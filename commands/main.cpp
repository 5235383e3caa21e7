// The `tsuzuri` command line: `play` (the default), `prefs`, `--help` and
// `--version`. Bad arguments exit 2 with one line on standard error.
#include "commands/AuthorCommands.h"
#include "commands/CheckCommand.h"
#include "commands/ContrastCommand.h"
#include "commands/DiffCommand.h"
#include "commands/Explorer.h"
#include "commands/PlayCommand.h"
#include "commands/PrefsCommand.h"
#include "commands/SheetCommand.h"
#include "commands/SourceCommands.h"
#include "core/GameLayout.h"
#include "platform/services/Log.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using namespace tsuzuri;

// A count of frames or a seed: decimal digits that fit 64 bits. CLI11 would
// read "-1" as a huge number, a number past the range as the largest one and
// "010" as octal, so the text is checked here and handed on without leading zeros.
const CLI::Validator Count(
    [](std::string& text) -> std::string {
        uint64_t value = 0;
        // from_chars reads base 10 whatever the leading zeros and reports a number past 64 bits
        // through `ec`: 18446744073709551615 passes, 18446744073709551616 does not.
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos ||
            ec != std::errc() || end != text.data() + text.size())
            return "must be a whole number from 0 to " +
                   std::to_string(std::numeric_limits<uint64_t>::max()) + ", not " + text;
        // The text is rewritten in place ("010" becomes "10"), so options must attach Count with
        // `transform`: CLI11 gives a validator added by `check` a copy, and the rewriting would be
        // lost before the value is converted.
        text = std::to_string(value);
        return {};
    },
    "");

// A number of seconds from `minimum` to `maximum`, for every option that
// takes seconds. CLI11's own number checks let "nan" through and print their
// bounds with every digit, so the text is read and bounded here, once.
CLI::Validator Seconds(double minimum, double maximum) {
    // %g keeps at most six significant digits and drops trailing zeros, so 0.5 prints as "0.5" and
    // 60 as "60".
    auto shortest = [](double value) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", value);
        return std::string(text);
    };
    // The message is built once, when the option is set up. The validator copies it and both
    // bounds, because it runs during the parse, after this function has returned.
    const std::string range =
        "must be a number of seconds from " + shortest(minimum) + " to " + shortest(maximum);
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            double seconds = 0;
            // NaN compares false with both bounds, so the range test alone would accept it;
            // isfinite refuses it first, along with the infinities. The bounds themselves are
            // accepted.
            if (!CLI::detail::lexical_cast(text, seconds) || !std::isfinite(seconds) ||
                seconds < minimum || seconds > maximum)
                return range + ", not " + text;
            return {};
        },
        "");
}

// "WxH", each a whole number of pixels from 1 to 8192.
std::optional<std::pair<int32_t, int32_t>> ParseSize(std::string_view text) {
    // Only the first lowercase x splits the text: "640x480x2" gives "640" and "480x2", and the
    // second half is refused for its x. An x at either end leaves an empty half, which is refused
    // too.
    size_t x = text.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    auto number = [](std::string_view digits) -> std::optional<int32_t> {
        if (digits.empty() || digits.size() > 4 ||
            digits.find_first_not_of("0123456789") != std::string_view::npos)
            return std::nullopt;
        // With one to four digits, stoi can neither throw nor overflow; 0 and 8193 to 9999 still
        // get this far and fall to the range test.
        int32_t value = std::stoi(std::string(digits));
        return value >= 1 && value <= 8192 ? std::optional<int32_t>(value) : std::nullopt;
    };
    std::optional<int32_t> w = number(text.substr(0, x)), h = number(text.substr(x + 1));
    if (!w || !h) return std::nullopt;
    return std::pair{*w, *h};
}

// --size WxH, which play and sheet share: the pixel size of `what`, the
// canvas by default; `given` (when not null) says it was given.
void addSize(CLI::App* command, int32_t& width, int32_t& height, bool* given,
             const std::string& what) {
    command
        ->add_option_function<std::string>(
            "--size",
            [&width, &height, given](const std::string& text) {
                // The optional is used without a test because CLI11 runs the check below before
                // the callback: text that ParseSize refuses ends the parse and does not get here.
                // Without that check this would read an empty optional.
                std::optional<std::pair<int32_t, int32_t>> size = ParseSize(text);
                width = size->first;
                height = size->second;
                if (given) *given = true;
            },
            "Pixel size of " + what + " (default: the canvas, " +
                std::to_string(GameLayout::CanvasWidth) + "x" +
                std::to_string(GameLayout::CanvasHeight) + ")")
        ->type_name("WxH")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                if (!ParseSize(text))
                    return "must be WIDTHxHEIGHT in pixels, each from 1 to 8192, not " + text;
                return {};
            },
            ""));
}

// "CHAPTER:ROW": a chapter 0 to 5 and a row 0 to 999.
std::optional<std::pair<int32_t, int32_t>> ParsePlace(std::string_view text) {
    size_t colon = text.find(':');
    // Asking for the colon at index 1 also proves that text[0] exists and covers a missing colon,
    // whose npos is not 1. The chapter is thus a single digit: "12:3" has its colon at index 2 and
    // is refused.
    if (colon != 1 || text[0] < '0' || text[0] > '5') return std::nullopt;
    std::string_view row = text.substr(2);
    if (row.empty() || row.size() > 3 ||
        row.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    // Three digits at most keep stoi within range, and it reads base 10 despite leading zeros:
    // "3:045" gives chapter 3, row 45.
    return std::pair{text[0] - '0', std::stoi(std::string(row))};
}

void addPlay(CLI::App& app, PlayOptions& play) {
    CLI::App* command = app.add_subcommand("play", "Play a game (the default command)");
    command->add_option("GAME_DIR", play.gameDir,
                        "The game folder (default: the bundled demo game)");
    command->add_flag("--headless", play.headless,
                      "No window and no audio device: fixed frame time, scripted input");
    command->add_option("--frames", play.frames, "Stop after N frames")
        ->type_name("N")
        ->transform(Count);
    // A callback rather than a plain binding, because the time alone cannot show whether --dt was
    // given: a typed value may equal the default. dtGiven keeps the difference.
    command
        ->add_option_function<double>(
            "--dt",
            [&play](double seconds) {
                play.dt = seconds;
                play.dtGiven = true;
            },
            "Seconds of a frame: headless always (default 1/60), in the window when given")
        ->type_name("SECONDS")
        ->check(Seconds(MinFrameSeconds, MaxFrameSeconds));
    command->add_flag("--unpaced", play.unpaced,
                      "In the window, start each frame as soon as the last is shown, not 60 a "
                      "second (with --dt, the run takes only what its frames cost)");
    command->add_option("--input", play.inputFile, "Scripted input: one FRAME ACTION a line")
        ->type_name("FILE");
    command->add_option("--trace", play.traceFile, "Write the trace to FILE (- is standard output)")
        ->type_name("FILE");
    command
        ->add_option("--dump", play.dumpFile,
                     "At the end, write the state dump to FILE (- is standard output)")
        ->type_name("FILE");
    command->add_option("--prefs", play.prefsFile, "The preference store (created when missing)")
        ->type_name("FILE");
    command
        ->add_option("--seed", play.seed,
                     "Seed of the random draws (default: the clock; headless: 0)")
        ->type_name("N")
        ->transform(Count);
    addSize(command, play.width, play.height, &play.sizeGiven, "the drawn frame");
    command
        ->add_option("--renderer", play.renderer,
                     "The window's renderer: accelerated with software fallback, or software")
        ->type_name("auto|software")
        ->check(CLI::IsMember({"auto", "software"}).description(""));
    // ParsePlace runs twice on the same text, first in the check for the error message and then
    // here for the value, so the optional stored here holds a place whenever --to was given.
    command
        ->add_option_function<std::string>(
            "--to", [&play](const std::string& text) { play.to = ParsePlace(text); },
            "Play headless along the first path that runs row ROW of chapter CHAPTER, then go on "
            "from there")
        ->type_name("CHAPTER:ROW")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                if (!ParsePlace(text))
                    return "must be CHAPTER:ROW, a chapter from 0 to 5 and a row from 0 to 999, "
                           "not " +
                           text;
                return {};
            },
            ""));
    command->add_flag("--watch", play.watch,
                      "In the window, build the game again when one of its tables, pictures or "
                      "clips changes, and play this run's input up to the same page");
    command->add_flag("-v,--verbose", play.verbose,
                      "Write the log's info lines to standard error too (warnings and errors "
                      "always go there)");
    command->add_flag("--stats", play.stats,
                      "At exit, print the CPU time of a frame (median, 99th percentile) and "
                      "how many frames the window drew whole, drew in part and skipped");
    // Naming a first frame turns the statistics on by itself, so `--stats-from 100` needs no
    // --stats beside it.
    command
        ->add_option_function<uint64_t>(
            "--stats-from",
            [&play](uint64_t frame) {
                play.statsFrom = frame;
                play.stats = true;
            },
            "Print --stats of the frames from frame N on only")
        ->type_name("N")
        ->transform(Count);
    command->add_option("--platform", play.platform, "Behave as on a phone")
        ->type_name("android")
        ->check(CLI::IsMember({"android"}).description(""));
    command
        ->add_option("--reader", play.readerDir,
                     "Keep the reader's settings and pages read in DIR (default: the user's "
                     "folders in a window, none headless)")
        ->type_name("DIR");
}

void addPrefs(CLI::App& app, PrefsOptions& prefs) {
    CLI::App* command = app.add_subcommand("prefs", "Read and change a preference store");
    command->add_option("--prefs", prefs.prefsFile, "The store (default: the bundled game's store)")
        ->type_name("FILE");
    // Exactly one action must follow: `tsuzuri prefs` alone is a parse error, so one of the
    // callbacks below has set prefs.action before RunPrefs runs.
    command->require_subcommand(1);
    // Lets --prefs also follow the action: `tsuzuri prefs list --prefs FILE`.
    command->fallthrough();
    using Action = PrefsOptions::Action;
    auto action = [&](const char* name, const char* help, Action value) {
        CLI::App* sub = command->add_subcommand(name, help);
        // The callback runs in app.parse, after this function has returned, so it copies `value`;
        // `prefs` refers to the struct in main, which is still there.
        sub->callback([&prefs, value] { prefs.action = value; });
        return sub;
    };
    action("list", "Print KEY=VALUE a line, sorted by key", Action::List);
    action("get", "Print the value of KEY", Action::Get)->add_option("KEY", prefs.key)->required();
    CLI::App* set =
        action("set", "Store VALUE under KEY (an integer when it reads as one)", Action::Set);
    set->add_option("KEY", prefs.key)->required();
    set->add_option("VALUE", prefs.value)->required();
    set->add_flag("--text", prefs.text, "Store VALUE as a text even when it reads as an integer");
    action("delete", "Remove KEY", Action::Delete)->add_option("KEY", prefs.key)->required();
    action("reset", "Remove every key", Action::Reset);
}

// --max-paths, --max-seconds and --seed: the bounds of a walk over the
// reader's paths, which explore, contrast, diff and sheet share.
void addPathLimits(CLI::App* command, size_t& maxPaths, double& maxSeconds, uint64_t& seed,
                   const char* pathsHelp = "Stop after N paths (default 1000)",
                   const char* secondsHelp = "Stop after S seconds (default 60)") {
    // The defaults in the help are only text. The working ones are the values the referenced
    // fields hold before the parse, so a change has to be made in both places. Count admits 0 for
    // --max-paths.
    command->add_option("--max-paths", maxPaths, pathsHelp)->type_name("N")->transform(Count);
    command->add_option("--max-seconds", maxSeconds, secondsHelp)
        ->type_name("S")
        ->check(Seconds(MinExploreSeconds, MaxExploreSeconds));
    command->add_option("--seed", seed, "Seed of the random draws (default 0)")
        ->type_name("N")
        ->transform(Count);
}

void addDiff(CLI::App& app, DiffOptions& diff) {
    CLI::App* d = app.add_subcommand(
        "diff", "Play every path of two versions of a game; report per path the first thing a "
                "reader meets that differs");
    // CLI11 fills positionals in the order they are added, so the old folder must be registered
    // before the new one; swapping these two lines would swap the meaning of the arguments.
    d->add_option("OLD_DIR", diff.oldDir, "The old version's game folder")->required();
    d->add_option("NEW_DIR", diff.newDir, "The new version's game folder")->required();
    d->add_option("--format", diff.format, "text (default) or json")
        ->check(CLI::IsMember({"text", "json"}).description(""));
    addPathLimits(d, diff.maxPaths, diff.maxSeconds, diff.seed,
                  "At most N paths of each version (default 1000)",
                  "Start no path after S seconds, for each version (default 60)");
}

// "0,2,1": answers of a path, each 0 to 7 (a choice's or a draw's).
std::optional<std::vector<int32_t>> ParseAnswers(std::string_view text) {
    std::vector<int32_t> answers;
    // Empty text is a valid path with no answers, distinct from nullopt, which means malformed
    // text. Without this return the loop would see one empty item and refuse it.
    if (text.empty()) return answers;
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        // The last item has no comma after it, and npos as a length takes the rest. In "0,2,1" the
        // items start at 0, 2 and 4; the one at 4 finds no further comma and ends the loop.
        std::string_view item =
            text.substr(start, comma == std::string_view::npos ? comma : comma - start);
        // An item is exactly one digit, so blanks, signs and "12" are refused. A trailing comma is
        // too: "0," sets `start` to 2, the text's length, where substr still works and gives an
        // empty item.
        if (item.size() != 1 || item[0] < '0' || item[0] > '7') return std::nullopt;
        answers.push_back(item[0] - '0');
        if (comma == std::string_view::npos) return answers;
        start = comma + 1;
    }
}

void addSheet(CLI::App& app, SheetOptions& sheet) {
    CLI::App* s = app.add_subcommand(
        "sheet", "Draw every complete page and every choice of every path (or of one) as PNG "
                 "files, with an index.html by chapter");
    s->add_option("GAME_DIR", sheet.gameDir, "The game folder (default: the bundled demo game)");
    s->add_option("--out", sheet.outDir,
                  "The folder of the pictures and index.html (default: sheet)")
        ->type_name("DIR");
    addSize(s, sheet.width, sheet.height, nullptr, "the pictures");
    CLI::Option* path =
        s->add_option_function<std::string>(
             "--path", [&sheet](const std::string& text) { sheet.path = ParseAnswers(text); },
             "Only the path of these answers (\"0,2,1\")")
            ->type_name("ANSWERS")
            ->check(CLI::Validator(
                [](std::string& text) -> std::string {
                    if (!ParseAnswers(text))
                        return "must be answers 0 to 7 separated by commas, not " + text;
                    return {};
                },
                ""));
    // The exclusion works both ways in CLI11: --all together with --path is a parse error, in
    // either order.
    s->add_flag("--all", sheet.all, "Every path (the default)")->excludes(path);
    s->add_flag(
        "--check", sheet.check,
        "Also report pages whose text overflows its box or reads below 4.5:1 on its picture");
    addPathLimits(s, sheet.maxPaths, sheet.maxSeconds, sheet.seed,
                  "Stop after N paths (default 1000)",
                  "Start no path after S seconds (default 60)");
}

void addAuthorTools(CLI::App& app, CheckOptions& check, GraphOptions& graph,
                    ExploreCommandOptions& explore) {
    CLI::App* c = app.add_subcommand("check", "Check a game folder and report every problem");
    c->add_option("GAME_DIR", check.gameDir, "The game folder (default: the bundled demo game)");
    c->add_option("--format", check.format, "text (default) or json")
        ->check(CLI::IsMember({"text", "json"}).description(""));
    c->add_flag("--werror", check.werror, "Warnings fail the check too");
    CLI::App* g = app.add_subcommand("graph", "Draw the story's graph (Graphviz DOT or SVG)");
    g->add_option("GAME_DIR", graph.gameDir, "The game folder (default: the bundled demo game)");
    g->add_option("--format", graph.format, "dot (default) or svg")
        ->check(CLI::IsMember({"dot", "svg"}).description(""));
    CLI::App* e = app.add_subcommand(
        "explore", "Play every path of the reader's choices headless; report endings, dead ends, "
                   "rows no path runs and loops that need no input");
    e->add_option("GAME_DIR", explore.gameDir, "The game folder (default: the bundled demo game)");
    e->add_option("--format", explore.format, "text (default), json, or html with --coverage")
        ->check(CLI::IsMember({"text", "json", "html"}).description(""));
    e->add_flag("--coverage", explore.coverage,
                "Report which rows, pages, pictures and clips of each table some path uses");
    // The text is kept as typed, with no ParseAnswers check at this point, unlike --path of sheet.
    // inputOfGiven tells an empty text from an option that was left out.
    e->add_option_function<std::string>(
         "--input-of",
         [&explore](const std::string& answers) {
             explore.inputOf = answers;
             explore.inputOfGiven = true;
         },
         "Print the input file that plays the path of these answers (\"0,2,1\")")
        ->type_name("ANSWERS");
    addPathLimits(e, explore.maxPaths, explore.maxSeconds, explore.seed);
}

void addContrast(CLI::App& app, ContrastOptions& contrast) {
    CLI::App* c = app.add_subcommand(
        "contrast", "Draw every page of every path; report the lowest contrast ratio of each "
                    "page's text against the pixels behind it");
    c->add_option("GAME_DIR", contrast.gameDir, "The game folder (default: the bundled demo game)");
    c->add_option("--format", contrast.format, "text (default) or json")
        ->check(CLI::IsMember({"text", "json"}).description(""));
    c->add_option("--goal", contrast.goal, "The lowest ratio a page may have (default 4.5)")
        ->type_name("RATIO")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                double ratio = 0;
                // The test uses MinContrastGoal and MaxContrastGoal, but the message spells out 1
                // and 21, so a change of the constants needs the text changed with it. isfinite is
                // there for NaN, which neither comparison would refuse.
                if (!CLI::detail::lexical_cast(text, ratio) || !std::isfinite(ratio) ||
                    ratio < MinContrastGoal || ratio > MaxContrastGoal)
                    return "must be a contrast ratio from 1 to 21, not " + text;
                return {};
            },
            ""));
    addPathLimits(c, contrast.maxPaths, contrast.maxSeconds, contrast.seed);
}

void addSourceTools(CLI::App& app, BuildOptions& build, UnbuildOptions& unbuild,
                    NewOptions& starter) {
    CLI::App* b = app.add_subcommand("build", "Build a story source into a game folder's tables");
    b->add_option("SOURCE", build.source, "The story source")->required();
    b->add_option("GAME_DIR", build.gameDir, "The game folder its tables go into")->required();
    CLI::App* u = app.add_subcommand("unbuild", "Write a game's tables back as a story source");
    u->add_option("GAME_DIR", unbuild.gameDir, "The game folder")->required();
    u->add_option("--out", unbuild.out, "Write the source to FILE (default: standard output)")
        ->type_name("FILE");
    CLI::App* n =
        app.add_subcommand("new", "Write a small playable starter game into a new folder");
    n->add_option("GAME_DIR", starter.gameDir, "The folder to make")->required();
    // This command has no options and no struct; main learns of it from got_subcommand alone.
    app.add_subcommand("commands", "Print the reference of the 51 script commands (Markdown)");
}

// `play` is the default command: anything else first is its argument.
std::vector<std::string> withDefaultCommand(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Each subcommand has to be listed here as well as registered. One left out would be taken for
    // an argument of play: without "check", `tsuzuri check` would become `tsuzuri play check`,
    // with check as the game folder. In turn, a game folder named like a command needs `play`
    // written before it.
    static constexpr std::string_view topLevel[] = {
        "play",  "prefs",   "check", "graph",    "explore", "contrast", "diff",     "sheet",
        "build", "unbuild", "new",   "commands", "-h",      "--help",   "--version"};
    // Only the first argument is looked at. No arguments at all count as unnamed, so `tsuzuri`
    // becomes `tsuzuri play`, and `tsuzuri --frames 10` becomes `tsuzuri play --frames 10`.
    bool named = !args.empty() && std::find(std::begin(topLevel), std::end(topLevel),
                                            args.front()) != std::end(topLevel);
    if (!named) args.insert(args.begin(), "play");
    return args;
}

} // namespace

// Sets up the parser, lets the parse fill the option structs, then hands the struct of the chosen
// command to its Run function. A new command needs its registration, a word in withDefaultCommand
// and a branch in the chain below.
int main(int argc, char** argv) {
    CLI::App app("Tsuzuri: a player for script-driven visual novels told on two stacked screens",
                 "tsuzuri");
    app.set_version_flag("--version", std::string("tsuzuri ") + TSUZURI_VERSION);
    app.require_subcommand(1);
    // The parser holds references into this struct and the ones that follow, so they are locals of
    // main and last through both the parse and the Run call.
    PlayOptions play;
    PrefsOptions prefs;
    addPlay(app, play);
    addPrefs(app, prefs);
    CheckOptions check;
    GraphOptions graph;
    ExploreCommandOptions explore;
    addAuthorTools(app, check, graph, explore);
    ContrastOptions contrast;
    addContrast(app, contrast);
    BuildOptions build;
    UnbuildOptions unbuild;
    NewOptions starter;
    addSourceTools(app, build, unbuild, starter);
    DiffOptions diff;
    addDiff(app, diff);
    SheetOptions sheet;
    addSheet(app, sheet);

    std::vector<std::string> args = withDefaultCommand(argc, argv);
    std::reverse(args.begin(), args.end()); // CLI11 takes the arguments last first
    try {
        // Takes the arguments from the back of the vector. Option values are checked, converted
        // and stored within this call, so a value that fails its check is reported before a Run
        // function has started.
        app.parse(args);
    } catch (const CLI::CallForHelp& e) {
        // The help and version requests are exceptions derived from ParseError, so their handlers
        // must stand before that one, or `--help` would end as an error with code 2. exit prints
        // the text and returns 0.
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // CLI11's own exit codes differ from error to error; returning 2 here instead of calling
        // app.exit gives bad arguments one common code.
        WriteStandardErrorLine("tsuzuri", std::string(e.what()) + " (see tsuzuri --help)");
        return 2;
    }
    // The parser allows one command, so at most one name matches and the order of the branches is
    // free. The last branch stands for play, which also means that a command registered without a
    // branch here would run as play.
    CommandResult result = app.got_subcommand("prefs")      ? RunPrefs(prefs)
                           : app.got_subcommand("check")    ? RunCheck(check)
                           : app.got_subcommand("graph")    ? RunGraph(graph)
                           : app.got_subcommand("explore")  ? RunExplore(explore)
                           : app.got_subcommand("contrast") ? RunContrast(contrast)
                           : app.got_subcommand("build")    ? RunBuild(build)
                           : app.got_subcommand("unbuild")  ? RunUnbuild(unbuild)
                           : app.got_subcommand("new")      ? RunNew(starter)
                           : app.got_subcommand("commands") ? RunCommandReference()
                           : app.got_subcommand("diff")     ? RunDiff(diff)
                           : app.got_subcommand("sheet")    ? RunSheet(sheet)
                                                            : RunPlay(play);
    // The message and the exit code are independent: an empty message prints nothing, and the code
    // is returned either way.
    if (!result.message.empty()) WriteStandardErrorLine("tsuzuri", result.message);
    return result.exitCode;
}
