/*
 * Runs two author tools over a loaded story. The graph tool turns the story into dot text and
 * prints it, or writes it to a temporary file and lets Graphviz draw it straight to standard
 * output. The explore tool either replays one given list of answers and prints its input lines, or
 * explores many paths and reports on them as text, JSON or, for table coverage, HTML as well. Both
 * resolve an empty game folder to the bundled one and hand their exit status back in a
 * CommandResult.
 */
#include "commands/AuthorCommands.h"

#include "app/GamePaths.h"
#include "app/StoryLoad.h"
#include "author/StoryCoverage.h"
#include "author/StoryGraph.h"
#include "commands/Explorer.h"
#include "commands/ProcessPool.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tsuzuri {

namespace fs = std::filesystem;

namespace {

fs::path gameDirOf(const fs::path& given) {
    return given.empty() ? BundledGameDir() : given;
}

// How Graphviz's `dot` ended.
struct DotEnd {
    enum class Kind { NotStarted, Exited, Signalled } kind;
    int code; // the spawn's error, the exit code or the signal
};

// True when standard output is a pipe or socket that nobody reads any more
// (the reader, `head -1` say, has ended).
bool outputClosed() {
    // A timeout of 0 asks for the present state without blocking. poll reports POLLERR and POLLHUP
    // although only POLLOUT is requested. A failed poll returns -1 and counts as still open.
    pollfd out{STDOUT_FILENO, POLLOUT, 0};
    return ::poll(&out, 1, 0) == 1 && (out.revents & (POLLERR | POLLHUP)) != 0;
}

// Runs Graphviz's `dot -Tsvg FILE`, its output going to standard output. No
// shell is involved: the file name is an argument. dot gets the default
// action of SIGPIPE, so that a reader that goes away ends it as it ends any
// program of a pipeline, whatever this process inherited.
DotEnd runDot(const fs::path& dotFile) {
    std::string file = dotFile.string();
    char dot[] = "dot", format[] = "-Tsvg";
    char* argv[] = {dot, format, file.data(), nullptr};
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    // An ignored signal stays ignored across exec, so a parent that ignores SIGPIPE would
    // otherwise pass that on to dot. The set takes effect only together with the flag on the next
    // line.
    posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    // Text still in this process's buffer would otherwise come out after dot's, since dot writes
    // to the same descriptor directly.
    std::fflush(stdout);
    // posix_spawnp searches PATH and returns the error number instead of setting errno, which is
    // why the result itself becomes the code below.
    const int spawned = posix_spawnp(&pid, "dot", nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) return {DotEnd::Kind::NotStarted, spawned};
    int status = 0;
    // A handled signal can interrupt the wait with EINTR. Trying again keeps the caller from
    // removing the temporary file while dot may still be reading it.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return {DotEnd::Kind::NotStarted, errno};
    if (WIFSIGNALED(status)) return {DotEnd::Kind::Signalled, WTERMSIG(status)};
    return {DotEnd::Kind::Exited, WEXITSTATUS(status)};
}

// Rows count from 0 and file lines from 1, so row 4 of chapter 2 with the file a.csv gives
// "a.csv:5 (chapter 2, row 4)". A chapter outside the list of script files, negative ones
// included, is named "chapter N" instead of by a file.
std::string place(const ExploreReport& report, int32_t chapter, int32_t row) {
    std::string file = chapter >= 0 && static_cast<size_t>(chapter) < report.scriptFiles.size()
                           ? report.scriptFiles[static_cast<size_t>(chapter)]
                           : "chapter " + std::to_string(chapter);
    return file + ":" + std::to_string(static_cast<int64_t>(row) + 1) + " (chapter " +
           std::to_string(chapter) + ", row " + std::to_string(row) + ")";
}

// With the replace handler, bytes that are not valid UTF-8 become U+FFFD, where the default
// handler would throw. dump also escapes a zero byte, so %s prints the whole text.
void printJson(const nlohmann::ordered_json& document) {
    std::string text =
        document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    std::printf("%s\n", text.c_str());
}

std::string answersText(const std::vector<int32_t>& answers) {
    if (answers.empty()) return "no choice";
    std::string text = "answers";
    for (int32_t a : answers)
        text.append(" ").append(std::to_string(a));
    return text;
}

// Works byte by byte in one pass, so an ampersand it writes is not escaped again and the bytes of
// a multi-byte UTF-8 character pass through unchanged. Escaping the double quote lets the result
// stand in the quoted id and href attributes of coverageHtml.
std::string htmlEscaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// "3, 5 to 9, 12": the lines of `table` no path used.
std::string unusedLines(const TableCoverage& table) {
    std::string text;
    const auto& lines = table.lines;
    for (size_t i = 0; i < lines.size();) {
        if (lines[i].used) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j + 1 < lines.size() && !lines[j + 1].used && lines[j + 1].line == lines[j].line + 1)
            ++j;
        if (!text.empty()) text += ", ";
        text += std::to_string(lines[i].line);
        if (j > i) text += " to " + std::to_string(lines[j].line);
        if (i == j && !lines[i].name.empty()) text += " (" + lines[i].name + ")";
        i = j + 1;
    }
    return text;
}

// A page of the tables, each line of each shown with its number, the lines
// of rows no path used marked.
std::string coverageHtml(const fs::path& gameDir, const std::vector<TableCoverage>& tables,
                         bool truncated) {
    std::string html = "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<title>coverage of " +
                       htmlEscaped(gameDir.string()) +
                       "</title>\n<style>\n"
                       "body { font-family: sans-serif; }\n"
                       "table { border-collapse: collapse; font-family: monospace; }\n"
                       "td { padding: 0 0.5em; white-space: pre; }\n"
                       "td.n { color: #777; text-align: right; }\n"
                       "tr.unused td { background: #fdd; }\n"
                       "tr.unused td.n::after { content: \" \\2716\"; color: #b00; }\n"
                       "</style>\n</head>\n<body>\n<h1>Coverage of " +
                       htmlEscaped(gameDir.string()) + "</h1>\n";
    if (truncated)
        html += "<p>The search was cut short by --max-paths or --max-seconds: lines marked may "
                "be reached by paths not played.</p>\n";
    html += "<ul>\n";
    for (const TableCoverage& table : tables)
        html += "<li><a href=\"#" + htmlEscaped(table.file) + "\">" + htmlEscaped(table.file) +
                "</a>: " + std::to_string(table.used()) + " of " + std::to_string(table.total) +
                " " + table.what + " used</li>\n";
    html += "</ul>\n";
    for (const TableCoverage& table : tables) {
        html += "<h2 id=\"" + htmlEscaped(table.file) + "\">" + htmlEscaped(table.file) + ": " +
                std::to_string(table.used()) + " of " + std::to_string(table.total) + " " +
                table.what + " used</h2>\n<table>\n";
        // The file is read again so that the page shows all its lines, those without an entry in
        // the table included. In binary mode a CRLF file leaves a carriage return at the end of a
        // line, which is removed below. A file that cannot be opened yields a table without rows.
        std::ifstream in(gameDir / table.file, std::ios::binary);
        std::string line;
        size_t next = 0;
        for (int32_t number = 1; std::getline(in, line); ++number) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            while (next < table.lines.size() && table.lines[next].line < number)
                ++next;
            const bool unused = next < table.lines.size() && table.lines[next].line == number &&
                                !table.lines[next].used;
            html += std::string(unused ? "<tr class=\"unused\">" : "<tr>") + "<td class=\"n\">" +
                    std::to_string(number) + "</td><td>" + htmlEscaped(line) + "</td></tr>\n";
        }
        html += "</table>\n";
    }
    html += "</body>\n</html>\n";
    return html;
}

// Merges what the separate paths showed and played into one StoryUse and hands it to StoryCoverage
// with the tables of the story. RunExplore returns this result directly, so dead ends and loops do
// not affect the exit code of a coverage run.
CommandResult coverage(const ExploreCommandOptions& options, const ExploreOptions& explore,
                       const ExploreReport& report) {
    Result<std::unique_ptr<LoadedStory>> loaded = LoadStory(explore.gameDir);
    if (!loaded) return CommandResult(ExitBadArguments, loaded.error());
    const LoadedStory& story = **loaded;
    StoryUse use;
    use.rowsRun = report.rowsRun;
    for (const ExplorePath& path : report.paths) {
        use.pictures.insert(path.pictures.begin(), path.pictures.end());
        use.bgm.insert(path.bgm.begin(), path.bgm.end());
        use.se.insert(path.se.begin(), path.se.end());
    }
    StoryCoverageInput input;
    // input points into *loaded for the story and the media tables, so loaded has to outlive the
    // StoryCoverage call.
    input.story = &story.input;
    input.scriptFiles = story.scriptFiles;
    input.scenarioFile = story.scenarioFile;
    input.scenarioRows = story.scenarioRows;
    input.bg = &story.bg;
    input.bgm = &story.bgm;
    input.se = &story.se;
    std::vector<TableCoverage> tables = StoryCoverage(input, use);
    if (options.format == "html") {
        std::string html = coverageHtml(explore.gameDir, tables, report.truncated);
        std::fwrite(html.data(), 1, html.size(), stdout);
    } else if (options.format == "json") {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const TableCoverage& table : tables) {
            nlohmann::ordered_json unused = nlohmann::ordered_json::array();
            for (const TableCoverage::Line& line : table.lines)
                if (!line.used) {
                    // The single pair makes an object such as {"line": 7}. The name is added only
                    // when there is one, so a reader of the JSON must expect that key to be
                    // absent.
                    nlohmann::ordered_json entry = {{"line", line.line}};
                    if (!line.name.empty()) entry["name"] = line.name;
                    unused.push_back(std::move(entry));
                }
            list.push_back({{"file", table.file},
                            {"what", table.what},
                            {"total", table.total},
                            {"used", table.used()},
                            {"unused", std::move(unused)}});
        }
        printJson({{"tables", std::move(list)},
                   {"paths", report.paths.size()},
                   {"truncated", report.truncated}});
    } else {
        for (const TableCoverage& table : tables) {
            std::string unused = unusedLines(table);
            const bool one = table.total - table.used() == 1;
            std::printf("%s: %d of %d %s used%s%s\n", table.file.c_str(), table.used(), table.total,
                        table.what.c_str(),
                        unused.empty() ? ""
                        : one          ? "; not used: line "
                                       : "; not used: lines ",
                        unused.c_str());
        }
        std::printf("over %zu paths%s\n", report.paths.size(),
                    report.truncated ? " (cut short by --max-paths or --max-seconds)" : "");
    }
    return {};
}

} // namespace

// Any format other than "dot" takes the drawing path, so unknown names have to be refused
// beforehand. A story that does not load gives ExitBadArguments before anything is printed.
CommandResult RunGraph(const GraphOptions& options) {
    Result<std::unique_ptr<LoadedStory>> story = LoadStory(gameDirOf(options.gameDir));
    if (!story) return CommandResult(ExitBadArguments, story.error());
    std::string dot = StoryGraphDot(BuildStoryGraph((*story)->input), (*story)->input);
    if (options.format == "dot") {
        std::fwrite(dot.data(), 1, dot.size(), stdout);
        return {};
    }
    std::random_device random;
    fs::path file = fs::temp_directory_path() / ("tsuzuri-graph-" + std::to_string(getpid()) + "-" +
                                                 std::to_string(random()) + ".dot");
    {
        // The inner scope closes the stream, and so flushes it, before dot opens the file;
        // otherwise dot could read a graph that is cut off.
        std::ofstream out(file, std::ios::binary);
        out << dot;
    }
    const DotEnd end = runDot(file);
    // Removal comes ahead of every return below. The error_code form does not throw, so a file
    // that cannot be removed leaves the command's result as it is.
    std::error_code ec;
    fs::remove(file, ec);
    // Success is settled first, so outputClosed is asked only after a dot that failed. The code
    // 128 + SIGPIPE below, 141 on Linux, is what a shell reports for a program ended by that
    // signal.
    if (end.kind == DotEnd::Kind::Exited && end.code == 0) return {};
    // The reader of the output went away (SIGPIPE, or EPIPE where dot
    // handles it): no fault of the graph nor of dot. End as a program of the
    // pipeline that SIGPIPE stopped, without a word.
    if ((end.kind == DotEnd::Kind::Signalled && end.code == SIGPIPE) ||
        (end.kind == DotEnd::Kind::Exited && outputClosed()))
        return CommandResult(128 + SIGPIPE);
    // Completes the sentence of the message, as in "which is not installed". posix_spawnp gives
    // ENOENT when it finds no dot on PATH; strerror words the other errors.
    std::string why;
    if (end.kind == DotEnd::Kind::NotStarted)
        why = end.code == ENOENT ? "is not installed"
                                 : std::string("cannot be run (") + std::strerror(end.code) + ")";
    else if (end.kind == DotEnd::Kind::Signalled)
        why = "was stopped by signal " + std::to_string(end.code);
    else
        why = "failed (exit code " + std::to_string(end.code) + ")";
    return CommandResult(ExitFailure, "--format svg needs Graphviz's dot, which " + why);
}

CommandResult RunExplore(const ExploreCommandOptions& options) {
    ExploreOptions explore;
    explore.gameDir = gameDirOf(options.gameDir);
    if (options.inputOfGiven) {
        std::vector<int32_t> answers;
        size_t start = 0;
        const std::string& list = options.inputOf;
        // "0,2,1" gives 0, 2 and 1. An item must be a single digit from 0 to 3, so "10", " 1" and
        // the empty item in "0,,1" are refused. After a trailing comma start equals the size and
        // the loop ends, so "0," is taken as 0. An empty list leaves answers empty.
        while (start < list.size()) {
            size_t comma = list.find(',', start);
            std::string item =
                list.substr(start, comma == std::string::npos ? comma : comma - start);
            if (item.empty() || item.size() > 1 || item[0] < '0' || item[0] > '3')
                return CommandResult::BadArguments(
                    "--input-of takes answers 0 to 3 separated by commas, not " + list);
            answers.push_back(item[0] - '0');
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        std::vector<std::string> lines;
        explore.seed = options.seed;
        explore.enumerateDraws = false; // the input must replay under `play`'s own draws
        ExplorePath path = RunPath(explore.gameDir, answers, explore, &lines);
        std::printf("# the presses of the path %s: %s at chapter %d, row %d\n",
                    answersText(answers).c_str(), OutcomeName(path.outcome), path.chapter,
                    path.row);
        for (const std::string& line : lines)
            std::printf("%s\n", line.c_str());
        return {};
    }
    explore.maxPaths = options.maxPaths;
    explore.maxSeconds = options.maxSeconds;
    explore.seed = options.seed;
    explore.jobs = static_cast<int>(ProcessPool::UsableProcessors());
    explore.recordStory = options.coverage;
    // Checked before Explore, so a wrong combination is refused at once and not after a whole
    // search.
    if (options.format == "html" && !options.coverage)
        return CommandResult::BadArguments("--format html is the page of --coverage");
    ExploreReport report = Explore(explore);
    if (!report.error.empty()) {
        // A reader of the JSON gets a document in every case.
        if (options.format == "json")
            printJson({{"paths", nlohmann::ordered_json::array()},
                       {"rowsNeverRun", nlohmann::ordered_json::array()},
                       {"truncated", false},
                       {"error", report.error}});
        return CommandResult(ExitBadArguments, report.error);
    }
    if (options.coverage) return coverage(options, explore, report);
    size_t problems = 0, progressLost = 0, droppedBgm = 0;
    for (const ExplorePath& path : report.paths) {
        // The condition adds 0 or 1, so a path counts once even when several parts of it hold.
        // Dropped BGM requests are counted apart and do not make the command fail.
        problems += path.outcome == ExplorePath::Outcome::DeadEnd ||
                    path.outcome == ExplorePath::Outcome::Loop || !path.progressLost.empty();
        progressLost += !path.progressLost.empty();
        droppedBgm += path.droppedBgm.size();
    }
    auto droppedPlace = [&report](const ExplorePath::DroppedRequest& dropped) {
        return place(report, dropped.chapter, dropped.row);
    };

    if (options.format == "json") {
        nlohmann::ordered_json out;
        nlohmann::ordered_json paths = nlohmann::ordered_json::array();
        for (const ExplorePath& path : report.paths) {
            nlohmann::ordered_json entry = {
                {"outcome", OutcomeName(path.outcome)},
                {"answers", path.answers},
                {"file", report.scriptFiles[static_cast<size_t>(path.chapter)]},
                {"chapter", path.chapter},
                {"row", path.row},
                {"gameSeconds", path.gameSeconds},
            };
            if (!path.message.empty()) entry["message"] = path.message;
            // Written for each ticket path, even when empty: an empty string means that nothing
            // was lost, a missing key that the path ended in another way.
            if (path.outcome == ExplorePath::Outcome::Ticket)
                entry["progressLost"] = path.progressLost;
            if (!path.droppedBgm.empty()) {
                nlohmann::ordered_json dropped = nlohmann::ordered_json::array();
                for (const ExplorePath::DroppedRequest& request : path.droppedBgm)
                    dropped.push_back(
                        {{"file", report.scriptFiles[static_cast<size_t>(request.chapter)]},
                         {"chapter", request.chapter},
                         {"row", request.row},
                         {"message", request.what}});
                entry["droppedBgm"] = std::move(dropped);
            }
            paths.push_back(std::move(entry));
        }
        nlohmann::ordered_json never = nlohmann::ordered_json::array();
        for (const auto& [chapter, row] : report.rowsNeverRun)
            never.push_back({{"file", report.scriptFiles[static_cast<size_t>(chapter)]},
                             {"chapter", chapter},
                             {"row", row}});
        out["paths"] = std::move(paths);
        out["rowsNeverRun"] = std::move(never);
        out["truncated"] = report.truncated;
        printJson(out);
        return CommandResult(problems ? ExitFailure : 0);
    }

    // Indexed by the numeric value of the outcome. The summary line reads slots 0 to 4 as endings,
    // ticket, title, dead ends and loops, so a change in the order of ExplorePath::Outcome must be
    // matched there, and a value above 6 needs a larger array.
    size_t counts[7] = {};
    for (const ExplorePath& path : report.paths) {
        ++counts[static_cast<size_t>(path.outcome)];
        std::string message = path.message;
        // A ticket path gets one of two fixed messages in place of its own, so that a path that
        // loses nothing is told apart from one that does.
        if (path.outcome == ExplorePath::Outcome::Ticket)
            message = path.progressLost.empty() ? "no progress lost (chapter 1, no parameter set)"
                                                : "progress lost: the ticket scene resets " +
                                                      path.progressLost + " to chapter 1 and 0";
        std::printf("%s: %s, %s, %.1f s of game time%s%s\n", OutcomeName(path.outcome),
                    place(report, path.chapter, path.row).c_str(),
                    answersText(path.answers).c_str(), path.gameSeconds,
                    message.empty() ? "" : ": ", message.c_str());
        for (const ExplorePath::DroppedRequest& dropped : path.droppedBgm)
            std::printf("  BGM request dropped: %s: %s\n", droppedPlace(dropped).c_str(),
                        dropped.what.c_str());
    }
    for (const auto& [chapter, row] : report.rowsNeverRun)
        std::printf("row never run: %s\n", place(report, chapter, row).c_str());
    // The last two counts only when there is something to count, so a story without them reads as
    // before.
    std::string losses;
    if (progressLost)
        losses += "; " + std::to_string(progressLost) + " lose progress at the ticket scene";
    if (droppedBgm) losses += "; " + std::to_string(droppedBgm) + " BGM requests dropped";
    std::printf("%zu paths: %zu endings, %zu ticket, %zu title, %zu dead ends, %zu loops; %zu rows "
                "never run%s%s\n",
                report.paths.size(), counts[0], counts[1], counts[2], counts[3], counts[4],
                report.rowsNeverRun.size(), losses.c_str(),
                report.truncated ? " (cut short by --max-paths or --max-seconds)" : "");
    // One dead end among 12 paths gives ExitFailure. Dropped BGM requests, rows never run or a
    // truncated search alone leave the code at 0.
    return CommandResult(problems ? ExitFailure : 0);
}

} // namespace tsuzuri
