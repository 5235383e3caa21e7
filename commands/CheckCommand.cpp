/*
 * Checks a game folder and reports its problems as text or JSON. Entries reach one list from
 * several sources: the loader's log lines, a configuration error, the story checks and the notes
 * on the tables. Log text is parsed back into file, line and message, so that these entries can be
 * sorted and compared with the others. The list is then sorted, rid of repeats and counted, in
 * that order, and the counts decide the exit code.
 */
#include "commands/CheckCommand.h"

#include "app/GamePaths.h"
#include "app/StoryLoad.h"
#include "author/StoryCheck.h"
#include "author/StoryGraph.h"
#include "platform/sdl/PictureHeader.h"
#include "platform/services/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace tsuzuri {

namespace {

// A loader's line "FILE:LINE: what" or "FILE: what" as a problem; other
// lines name no place.
CheckProblem fromLog(LogLevel level, std::string_view message) {
    CheckProblem problem;
    problem.severity = level == LogLevel::Error     ? CheckProblem::Severity::Error
                       : level == LogLevel::Warning ? CheckProblem::Severity::Warning
                                                    : CheckProblem::Severity::Info;
    size_t colon = message.find(':');
    if (colon != std::string_view::npos && colon > 0) {
        size_t next = message.find(':', colon + 1);
        std::string_view digits = message.substr(
            colon + 1, next == std::string_view::npos ? std::string_view::npos : next - colon - 1);
        int64_t line = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), line);
        if (ec == std::errc() && end == digits.data() + digits.size() && !digits.empty() &&
            next != std::string_view::npos) {
            problem.file = std::string(message.substr(0, colon));
            problem.line = line;
            std::string_view rest = message.substr(next + 1);
            while (!rest.empty() && rest.front() == ' ')
                rest.remove_prefix(1);
            problem.message = std::string(rest);
            return problem;
        }
    }
    problem.message = std::string(message);
    // "PATH: what" names a file of the game as a whole.
    if (colon != std::string_view::npos && message.compare(colon, 2, ": ") == 0) {
        std::string_view path = message.substr(0, colon);
        // Requiring a slash and no space keeps ordinary sentences with a colon from being taken
        // for a path: "x/a.png: bad" names a file, "cannot read x/a.png: bad" does not.
        if (path.find('/') != std::string_view::npos && path.find(' ') == std::string_view::npos) {
            problem.file = std::string(path);
            problem.message = std::string(message.substr(colon + 2));
        }
    }
    // The clip lists' messages begin with their game.json key, then the clip
    // file when it is the file that is at fault.
    for (std::string_view key : {"BGMList: ", "SEList: "}) {
        // "BGMList: Sound/a.ogg: bad" is put down to Sound/a.ogg with the message "bad". Anything
        // else after the key is put down to game.json, and the message then keeps the key, which
        // tells the two lists apart.
        if (!message.starts_with(key)) continue;
        std::string_view rest = message.substr(key.size());
        size_t end = rest.find(": ");
        if (rest.starts_with("Sound/") && end != std::string_view::npos) {
            problem.file = std::string(rest.substr(0, end));
            problem.message = std::string(rest.substr(end + 2));
        } else {
            problem.file = "game.json";
        }
    }
    return problem;
}

// game.json's messages begin "game.json: "; nlohmann's parse errors name a line.
CheckProblem fromConfigError(const std::string& error) {
    CheckProblem problem;
    problem.file = "game.json";
    problem.message = error.starts_with("game.json: ") ? error.substr(11) : error;
    size_t at = problem.message.find("at line ");
    if (at != std::string::npos)
        problem.line = std::strtoll(problem.message.c_str() + at + 8, nullptr, 10);
    return problem;
}

void printJson(const nlohmann::ordered_json& document) {
    std::printf(
        "%s\n",
        document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace).c_str());
}

const char* severityName(CheckProblem::Severity severity) {
    switch (severity) {
    case CheckProblem::Severity::Error:
        return "error";
    case CheckProblem::Severity::Warning:
        return "warning";
    case CheckProblem::Severity::Info:
        return "info";
    }
    return "info";
}

std::string place(const CheckProblem& problem) {
    std::string text = problem.file.empty() ? "game" : problem.file;
    if (problem.line > 0) text += ":" + std::to_string(problem.line);
    if (problem.line > 0 && problem.column > 0) text += ":" + std::to_string(problem.column);
    return text;
}

// A picture is read only when it is first shown; an author wants to hear of
// one that cannot be before a reader reaches it. Only each file's header is
// read (its format and the size it declares), never its pixels: the check
// of a game of large pictures takes no longer than that of small ones.
void readPictureHeaders(const std::filesystem::path& gameDir, MediaTableFacts& table) {
    for (const auto& [name, file] : table.files) {
        // When fopen fails, errno goes into the message at once, before another call can change
        // it. In this loop a name is entered either in sizes or in undecodable, and an opened file
        // is closed here in both cases.
        std::FILE* in = std::fopen(file.c_str(), "rb");
        Result<PictureHeader> header =
            in ? ReadPictureHeader(in)
               : Fail(std::string("it cannot be opened (") + std::strerror(errno) + ")");
        if (in) std::fclose(in);
        std::string why = header ? PictureSizeRefusal(*header) : header.error();
        if (why.empty()) {
            table.sizes[name] = {static_cast<int32_t>(header->width),
                                 static_cast<int32_t>(header->height)};
            continue;
        }
        table.undecodable[name] = {file.lexically_relative(gameDir).generic_string(), why};
    }
}

} // namespace

CommandResult RunCheck(const CheckOptions& options) {
    std::filesystem::path gameDir = options.gameDir.empty() ? BundledGameDir() : options.gameDir;
    std::error_code ec;
    // With the error_code form, a folder that cannot be examined gives false and does not throw.
    if (!std::filesystem::is_directory(gameDir, ec)) {
        const std::string error = "game folder " + gameDir.string() + " cannot be read";
        // A reader of the JSON gets a document in every case.
        if (options.format == "json")
            printJson({{"problems", nlohmann::ordered_json::array()},
                       {"errors", 0},
                       {"warnings", 0},
                       {"error", error}});
        return CommandResult(ExitBadArguments, error);
    }

    std::vector<CheckProblem> problems;
    // The callback adds to problems while the story loads, so that list has to exist first. Info
    // lines are dropped here; the notes on the tables come in later from tableNotes.
    Result<std::unique_ptr<LoadedStory>> story =
        LoadStory(gameDir, [&](LogLevel level, std::string_view message) {
            if (level != LogLevel::Info) problems.push_back(fromLog(level, message));
        });
    if (!story) {
        // A failed load becomes one more entry, so what the loader logged before it is still
        // reported in the usual form.
        problems.push_back(fromConfigError(story.error()));
    } else {
        const LoadedStory& loaded = **story;
        StoryGraph graph = BuildStoryGraph(loaded.input);
        StoryCheckInput input;
        input.story = &loaded.input;
        input.graph = &graph;
        for (int32_t chapter = 0; chapter < 6; ++chapter)
            input.scriptFiles[chapter] = loaded.scriptFiles[chapter];
        input.scenarioFile = loaded.scenarioFile;
        input.failedTables = loaded.failedTables;
        input.scenarioRows = loaded.scenarioRows;
        input.pages = &loaded.pages;
        input.japaneseLineBreaks = loaded.japaneseLineBreaks;
        input.bgm = &loaded.bgm;
        input.se = &loaded.se;
        // loaded is const, so the header results go into a copy. input holds pointers to this
        // copy, to graph and into loaded, all of which have to live until CheckStory returns.
        MediaTableFacts bg = loaded.bg;
        readPictureHeaders(gameDir, bg);
        if (bg.pictures) input.bg = &bg; // the game has a background display
        std::vector<CheckProblem> found = CheckStory(input);
        problems.insert(problems.end(), found.begin(), found.end());
        for (const std::string& note : loaded.tableNotes)
            problems.push_back(fromLog(LogLevel::Info, note));
    }
    // A loader reports some faults at each scene start: keep each problem once.
    std::stable_sort(problems.begin(), problems.end(), [](const auto& a, const auto& b) {
        return std::tie(a.file, a.line, a.column) < std::tie(b.file, b.line, b.column);
    });
    // std::unique compares neighbours only, so the sort has to come first. Column and severity are
    // not compared; of neighbours that differ only in these, the first stays.
    problems.erase(std::unique(problems.begin(), problems.end(),
                               [](const auto& a, const auto& b) {
                                   return a.file == b.file && a.line == b.line &&
                                          a.message == b.message;
                               }),
                   problems.end());
    // A line about the check as a whole comes after the problems it speaks of.
    std::stable_partition(problems.begin(), problems.end(), [](const CheckProblem& problem) {
        // An empty file name sorts before any other, so without this step these lines would head
        // the list. Errors and warnings without a file do stay at the top.
        return !(problem.file.empty() && problem.severity == CheckProblem::Severity::Info);
    });

    size_t errors = 0, warnings = 0;
    for (const CheckProblem& problem : problems) {
        if (problem.severity == CheckProblem::Severity::Error) ++errors;
        if (problem.severity == CheckProblem::Severity::Warning) ++warnings;
    }
    // werror changes only the exit code: 0 errors and 2 warnings fail with it and pass without it,
    // and the entries are still shown as warnings.
    const bool failed = errors > 0 || (options.werror && warnings > 0);

    if (options.format == "json") {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const CheckProblem& problem : problems)
            list.push_back({{"file", problem.file},
                            {"line", problem.line},
                            {"column", problem.column},
                            {"severity", severityName(problem.severity)},
                            {"message", problem.message}});
        printJson({{"problems", std::move(list)}, {"errors", errors}, {"warnings", warnings}});
        return CommandResult(failed ? ExitFailure : 0);
    }
    // Colour codes go out only to a terminal, so text sent to a file or a pipe stays plain.
    const bool color = isatty(fileno(stdout));
    for (const CheckProblem& problem : problems) {
        const char* start = !color                                                ? ""
                            : problem.severity == CheckProblem::Severity::Error   ? "\033[31m"
                            : problem.severity == CheckProblem::Severity::Warning ? "\033[33m"
                                                                                  : "\033[36m";
        std::printf("%s: %s%s%s: %s\n", place(problem).c_str(), start,
                    severityName(problem.severity), color ? "\033[0m" : "",
                    problem.message.c_str());
    }
    // Info entries are not counted, so a list that holds nothing else still ends in "no problems".
    if (errors == 0 && warnings == 0)
        std::printf("%s: no problems\n", gameDir.string().c_str());
    else
        std::printf("%s: %zu error%s, %zu warning%s\n", gameDir.string().c_str(), errors,
                    errors == 1 ? "" : "s", warnings, warnings == 1 ? "" : "s");
    return CommandResult(failed ? ExitFailure : 0);
}

} // namespace tsuzuri
