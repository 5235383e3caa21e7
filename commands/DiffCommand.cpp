/*
 * Plays two versions of a game under the same limits and seed and prints where their stories part.
 * `play` loads one folder and explores it with story recording on, `pathsOf` reduces the result to
 * answers and events, and `DiffStories` compares the two lists. The differences name places by
 * chapter and row number, so each version's loaded story is kept beside its report to turn those
 * numbers into file names and lines. An old event has to be looked up in the old story and a new
 * one in the new story, since rows may have moved between them.
 */
#include "commands/DiffCommand.h"

#include "app/StoryLoad.h"
#include "author/StoryDiff.h"
#include "commands/Explorer.h"
#include "commands/ProcessPool.h"
#include "platform/base/Unicode.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <memory>

namespace tsuzuri {

namespace {

// One version: its paths and the story, for the names of rows and pages.
struct Version {
    ExploreReport report;
    std::unique_ptr<LoadedStory> story;
};

// Fails when the folder does not load or when `Explore` reports an error, so a `Version` that is
// returned has both its story and a usable report.
Result<Version> play(const std::filesystem::path& dir, const DiffOptions& options) {
    Version version;
    version.story = TRY(LoadStory(dir));
    ExploreOptions explore;
    explore.gameDir = dir;
    explore.maxPaths = options.maxPaths;
    explore.maxSeconds = options.maxSeconds;
    explore.seed = options.seed;
    // Without this no events are recorded, and the comparison would have nothing but the answers
    // to go by.
    explore.recordStory = true;
    explore.jobs = static_cast<int>(ProcessPool::UsableProcessors());
    version.report = Explore(explore);
    if (!version.report.error.empty()) return Fail(version.report.error);
    return version;
}

// Copies rather than moves, because the report's path count is still printed after the comparison.
std::vector<StoryPathEvents> pathsOf(const ExploreReport& report) {
    std::vector<StoryPathEvents> paths;
    for (const ExplorePath& path : report.paths)
        paths.push_back({path.answers, path.events});
    return paths;
}

// At most `limit` characters of `text`, line breaks shown as "⏎".
std::string shortened(const std::string& text, size_t limit = 40) {
    std::string out;
    size_t pos = 0, count = 0;
    while (pos < text.size()) {
        char32_t c = DecodeUtf8(text, pos);
        // Counts decoded characters, not bytes, so a multibyte character is never split. A text of
        // exactly 40 characters is kept whole; at the 41st the ellipsis is added and the rest
        // dropped.
        if (++count > limit) {
            out += "…";
            break;
        }
        if (c == U'\n')
            out += "⏎";
        else
            AppendUtf8(out, c);
    }
    return out;
}

std::string quoted(const std::string& text) {
    // Dumping as a JSON string adds the quotation marks and escapes quotes and control characters,
    // which keeps the message on one line. Non-ASCII text stays readable, and invalid UTF-8 is
    // replaced instead of throwing.
    return nlohmann::json(shortened(text))
        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// "Csv/script/script1.csv:12", and for a page the scenario row it shows.
std::string placeOf(const LoadedStory& story, const StoryEvent& event) {
    // The range test guards the index into `scriptFiles`; a chapter outside 0 to 5 is named by its
    // number instead.
    std::string place = event.chapter >= 0 && event.chapter < 6
                            ? story.scriptFiles[event.chapter]
                            : "chapter " + std::to_string(event.chapter);
    // Rows count from 0 and file lines from 1, so row 11 prints as 12. Widening before the
    // addition keeps the largest row number from overflowing.
    place.append(":").append(std::to_string(static_cast<int64_t>(event.row) + 1));
    if (event.kind == StoryEvent::Kind::Page && event.chapter >= 0 && event.chapter < 6) {
        const auto& rows = story.input.chapters[event.chapter];
        if (event.row >= 0 && static_cast<size_t>(event.row) < rows.size()) {
            const StoryRow& row = rows[static_cast<size_t>(event.row)];
            if (row.command >= 0 && row.command <= 5)
                place += ", " + story.scenarioFile + ":" + std::to_string(row.arg2 + 1);
        }
        place += ", screen " + std::to_string(event.screen);
    }
    return place;
}

std::string eventText(const LoadedStory& story, const StoryEvent& event) {
    std::string what;
    // A page's text is quoted and shortened. An answer is its number, and an end already reads as
    // outcome and chapter, so it needs no kind name in front; the remaining kinds do.
    switch (event.kind) {
    case StoryEvent::Kind::Page:
        what = "page " + quoted(event.what);
        break;
    case StoryEvent::Kind::Choice:
        what = "answer " + event.what;
        break;
    case StoryEvent::Kind::End:
        what = event.what;
        break;
    default:
        what = std::string(StoryEventKindName(event.kind)) + " " + event.what;
    }
    return what + " (" + placeOf(story, event) + ")";
}

std::string answersText(const std::vector<int32_t>& answers) {
    if (answers.empty()) return "no choice";
    std::string text = "answers";
    for (int32_t a : answers)
        text.append(" ").append(std::to_string(a));
    return text;
}

std::string describe(const StoryDifference& d, const LoadedStory& before,
                     const LoadedStory& after) {
    // A side without an event reads as "nothing", as when one version's path stops before the
    // other's. Each lambda pairs the event with the story of its own version.
    auto old = [&] { return d.before ? eventText(before, *d.before) : std::string("nothing"); };
    auto now = [&] { return d.after ? eventText(after, *d.after) : std::string("nothing"); };
    using Kind = StoryDifference::Kind;
    // The kind decides which events must be present: `Changed` and `Gone` read `before`, `Added`
    // reads `after` and `LeadsElsewhere` reads `answer`, all without a test. A new kind needs a
    // case here, or it falls through to the bare "changed" at the end.
    switch (d.kind) {
    case Kind::Changed:
        if (d.before->kind == StoryEvent::Kind::Page)
            return "page text changed: " + old() + " is now " + now();
        return std::string(StoryEventKindName(d.before->kind)) + " changed: " + old() + " is now " +
               now();
    case Kind::Gone:
        if (d.before->kind == StoryEvent::Kind::Bgm)
            return "BGM no longer played: " + old() + "; now " + now();
        return std::string(StoryEventKindName(d.before->kind)) + " no longer met: " + old() +
               "; now " + now();
    case Kind::Added:
        return std::string(StoryEventKindName(d.after->kind)) + " newly met: " + now() +
               "; before " + old();
    case Kind::LeadsElsewhere:
        return "answer " + d.answer->what + " of the choice at " + placeOf(after, *d.answer) +
               " leads elsewhere: to " + now() + ", before to " + old();
    case Kind::EndMoved:
        return "ending moved: " + old() + " is now " + now();
    case Kind::PathGone:
        return "path gone: the old version meets " + old() + " where the new one meets " + now();
    case Kind::PathNew:
        return "new path: the new version meets " + now() + " where the old one met " + old();
    }
    return "changed";
}

} // namespace

CommandResult RunDiff(const DiffOptions& options) {
    // The versions are played one after the other, each with the full limits on paths and time.
    // The folder's name goes in front of the error to tell which of the two failed.
    Result<Version> before = play(options.oldDir, options);
    if (!before)
        return CommandResult(ExitBadArguments, options.oldDir.string() + ": " + before.error());
    Result<Version> after = play(options.newDir, options);
    if (!after)
        return CommandResult(ExitBadArguments, options.newDir.string() + ": " + after.error());
    std::vector<StoryDifference> differences =
        DiffStories(pathsOf(before->report), pathsOf(after->report));
    // Adds up the paths of each difference, so it is a count of distinct paths only as long as
    // `DiffStories` lists a path under one difference.
    size_t pathsDiffering = 0;
    for (const StoryDifference& d : differences)
        pathsDiffering += d.paths.size();
    // One search cut short is enough to mark the whole comparison as partial. The exit code does
    // not change: 0 then means that no difference was found on the paths played.
    const bool truncated = before->report.truncated || after->report.truncated;

    if (options.format == "json") {
        nlohmann::ordered_json out;
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        auto event = [](const LoadedStory& story, const std::optional<StoryEvent>& e) {
            // An event missing on one side becomes JSON null. The `row` below is the raw number
            // from 0, while the place inside `message` counts from 1.
            if (!e) return nlohmann::ordered_json();
            return nlohmann::ordered_json{{"kind", StoryEventKindName(e->kind)},
                                          {"what", e->what},
                                          {"screen", e->screen},
                                          {"file", story.scriptFiles[e->chapter]},
                                          {"chapter", e->chapter},
                                          {"row", e->row}};
        };
        // Each difference carries its full list of paths here; the text form prints only the first
        // few.
        for (const StoryDifference& d : differences)
            list.push_back({{"kind", StoryDifferenceKindName(d.kind)},
                            {"message", describe(d, *before->story, *after->story)},
                            {"old", event(*before->story, d.before)},
                            {"new", event(*after->story, d.after)},
                            {"paths", d.paths}});
        out["differences"] = std::move(list);
        out["oldPaths"] = before->report.paths.size();
        out["newPaths"] = after->report.paths.size();
        out["truncated"] = truncated;
        // The `what` fields hold the game's own text unshortened and unchecked, so invalid UTF-8
        // is replaced; the default handler would throw.
        std::printf(
            "%s\n",
            out.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace).c_str());
        return CommandResult(differences.empty() ? 0 : ExitFailure);
    }
    for (const StoryDifference& d : differences) {
        std::printf("%s\n", describe(d, *before->story, *after->story).c_str());
        std::printf("  on %zu path%s:", d.paths.size(), d.paths.size() == 1 ? "" : "s");
        constexpr size_t Shown = 4;
        // With six paths this prints four, separated by semicolons, and the next line adds "; and
        // 2 more".
        for (size_t i = 0; i < d.paths.size() && i < Shown; ++i)
            std::printf("%s %s", i ? ";" : "", answersText(d.paths[i]).c_str());
        if (d.paths.size() > Shown) std::printf("; and %zu more", d.paths.size() - Shown);
        std::printf("\n");
    }
    const char* cut = truncated ? " (cut short by --max-paths or --max-seconds)" : "";
    if (differences.empty())
        std::printf("the stories are the same: %zu paths%s\n", before->report.paths.size(), cut);
    else
        std::printf("%zu difference%s on %zu paths (old %zu paths, new %zu)%s\n",
                    differences.size(), differences.size() == 1 ? "" : "s", pathsDiffering,
                    before->report.paths.size(), after->report.paths.size(), cut);
    return CommandResult(differences.empty() ? 0 : ExitFailure);
}

} // namespace tsuzuri
