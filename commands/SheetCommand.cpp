#include "commands/SheetCommand.h"

#include "app/GamePaths.h"
#include "app/PageContrast.h"
#include "app/StoryLoad.h"
#include "author/StoryCheck.h"
#include "commands/Explorer.h"
#include "commands/ProcessPool.h"
#include "core/BlinkManager.h"
#include "core/GameLayout.h"
#include "platform/engine/Engine.h"
#include "platform/sdl/OffscreenRenderer.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

namespace tsuzuri {

namespace fs = std::filesystem;

namespace {

// Where the runs leave their pictures and the list of what they drew,
// inside the output folder; gone once the sheet is made.
constexpr const char* PartsFolder = ".sheet-parts";

uint64_t hashOf(const std::vector<uint8_t>& bytes) {
    uint64_t hash = 1469598103934665603ull; // FNV-1a
    for (uint8_t b : bytes) {
        hash ^= b;
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string hex(uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}

// Writes `bytes` as `file` through a temporary file renamed into place, so
// that two runs drawing the same picture never leave a cut one.
bool writeAtomically(const fs::path& file, const std::vector<uint8_t>& bytes) {
    fs::path temporary = file;
    temporary += "." + std::to_string(getpid()) + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out) return false;
    }
    std::error_code ec;
    fs::rename(temporary, file, ec);
    return !ec;
}

// One picture drawn by a run: which path, where in the story, which file.
struct Shot {
    std::vector<int32_t> answers;
    uint64_t sequence = 0; // order within its run
    int32_t chapter = 0, row = 0;
    bool choice = false;
    std::string hash;
};

// Appends `text` in one write: the runs share the file.
void appendLine(const fs::path& file, const std::string& text) {
    if (text.empty()) return;
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    ssize_t written = ::write(fd, text.data(), text.size());
    (void)written;
    ::close(fd);
}

// The hook that runs in each run. A page is known by its place and what the
// screens show: the first run to claim it (by making its marker file) draws
// it; every run appends a line saying where it met it. So a page met on
// many paths is drawn once, whatever the blink of its icon or the step of a
// fade behind it on the others.
PageHook drawingHook(const fs::path& parts, bool measure) {
    auto sequence = std::make_shared<uint64_t>(0);
    return [parts, sequence, measure](Engine& engine, const PageMoment& moment) {
        std::string key = std::to_string(moment.chapter) + " " + std::to_string(moment.row) +
                          (moment.choice ? " choice " : " page ") + moment.shown;
        const std::string hash = hex(hashOf(std::vector<uint8_t>(key.begin(), key.end())));
        int claim = ::open((parts / (hash + ".claim")).c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (claim >= 0) {
            ::close(claim);
            // The end-of-page icons blink with the game time, which differs
            // from path to path: the picture shows them steady, so a page
            // looks the same whichever run draws it.
            for (const char* icon : GameLayout::IconPaths)
                if (BlinkManager* blink = engine.FindComponent<BlinkManager>(icon))
                    blink->ShowOpaqueUntilNextStep();
            engine.DrawFrame();
            PixelImage pixels = engine.renderer().ReadPixels();
            Result<std::vector<uint8_t>> bytes = engine.renderer().EncodePng(pixels);
            if (!bytes || !writeAtomically(parts / (hash + ".png"), *bytes)) return;
            // The lowest contrast of each screen's text on what is behind
            // it, as the picture drawn shows it: "HASH SCREEN PAGE RATIO".
            if (measure) {
                std::string lines;
                for (const ScreenContrast& screen : MeasurePageContrast(engine)) {
                    char line[96];
                    std::snprintf(line, sizeof line, "%s %d %d %.17g\n", hash.c_str(),
                                  screen.screen, screen.page, screen.lowest);
                    lines += line;
                }
                appendLine(parts / "contrast.txt", lines);
            }
        }
        std::string line = std::to_string((*sequence)++) + " " + std::to_string(moment.chapter) +
                           " " + std::to_string(moment.row) + " " + (moment.choice ? "1" : "0") +
                           " " + hash;
        if (moment.answers)
            for (int32_t a : *moment.answers)
                line.append(" ").append(std::to_string(a));
        line += "\n";
        appendLine(parts / "shots.txt", line);
    };
}

std::vector<Shot> readShots(const fs::path& file) {
    std::vector<Shot> shots;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Shot shot;
        int choice = 0;
        if (!(fields >> shot.sequence >> shot.chapter >> shot.row >> choice >> shot.hash)) continue;
        shot.choice = choice != 0;
        int32_t a = 0;
        while (fields >> a)
            shot.answers.push_back(a);
        shots.push_back(std::move(shot));
    }
    // By path, then in the order each run met them.
    std::sort(shots.begin(), shots.end(), [](const Shot& x, const Shot& y) {
        return std::tie(x.answers, x.sequence) < std::tie(y.answers, y.sequence);
    });
    return shots;
}

std::string htmlEscaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

std::string answersText(const std::vector<int32_t>& answers) {
    if (answers.empty()) return "no choice";
    std::string text = "answers";
    for (int32_t a : answers)
        text.append(" ").append(std::to_string(a));
    return text;
}

// The scenario page a row shows and its screen, or -1.
std::pair<int32_t, int32_t> pageOf(const LoadedStory& story, int32_t chapter, int32_t row) {
    if (chapter < 0 || chapter >= 6) return {-1, -1};
    const auto& rows = story.input.chapters[chapter];
    if (row < 0 || static_cast<size_t>(row) >= rows.size()) return {-1, -1};
    const StoryRow& r = rows[static_cast<size_t>(row)];
    return r.command >= 0 && r.command <= 5 ? std::pair{r.arg2, r.arg1} : std::pair{-1, -1};
}

// A picture of the sheet: the first place it was met and every path met on.
struct Picture {
    std::string hash, file;
    int32_t chapter = 0, row = 0, page = -1, screen = -1;
    bool choice = false;
    std::vector<std::vector<int32_t>> paths; // the finished paths that meet it
};

// A problem --check found on a page the sheet shows.
struct PageProblem {
    int32_t page = 0, screen = 0;
    std::string message; // "FILE:LINE: ..."
};

// The lowest contrast ratio --check accepts, the one text should reach
// for reading (WCAG's 4.5:1 for body text).
constexpr double SheetContrastGoal = 4.5;

// The problems of the pages shown: a text taller than its box, a text whose
// lowest contrast on the picture behind it is below SheetContrastGoal, a
// line that begins with a character the line-start rule keeps from there.
std::vector<PageProblem> checkPages(const LoadedStory& story, const std::vector<Picture>& shown,
                                    const fs::path& contrastFile) {
    std::set<int32_t> pages;
    for (const Picture& picture : shown)
        if (picture.page >= 0) pages.insert(picture.page);
    std::vector<PageProblem> problems;
    for (const ScenarioPageText& page : story.pages) {
        if (!pages.count(page.page)) continue;
        if (page.boxHeight > 0 && page.height > page.boxHeight + 0.5f)
            problems.push_back(
                {page.page, page.screen,
                 story.scenarioFile + ":" + std::to_string(page.page + 1) + ": page " +
                     std::to_string(page.page) + ", screen " + std::to_string(page.screen) +
                     ": the text overflows its box: " + std::to_string(page.lines) + " lines, " +
                     std::to_string(static_cast<int>(page.height + 0.5f)) +
                     " pixels high in a box of " +
                     std::to_string(static_cast<int>(page.boxHeight + 0.5f))});
    }
    // The lowest contrast of each page's text, over the pictures that show it.
    std::set<std::string> drawn;
    for (const Picture& picture : shown)
        drawn.insert(picture.hash);
    std::map<std::pair<int32_t, int32_t>, double> lowest; // (page, screen)
    std::ifstream in(contrastFile);
    std::string hash;
    int32_t screen = 0, page = 0;
    double ratio = 0;
    while (in >> hash >> screen >> page >> ratio)
        if (drawn.count(hash)) {
            auto [it, added] = lowest.emplace(std::pair{page, screen}, ratio);
            if (!added) it->second = std::min(it->second, ratio);
        }
    for (const auto& [where, value] : lowest)
        if (value < SheetContrastGoal) {
            char text[64];
            std::snprintf(text, sizeof text, "%.1f:1, below %.1f:1", value, SheetContrastGoal);
            problems.push_back(
                {where.first, where.second,
                 story.scenarioFile + ":" + std::to_string(where.first + 1) + ": page " +
                     std::to_string(where.first) + ", screen " + std::to_string(where.second) +
                     ": the text's lowest contrast on what is behind it is " + text});
        }
    // What the line-start rule in force left at the start of a line, as
    // `check` says it.
    for (const ScenarioPageText& page : story.pages) {
        if (!pages.count(page.page)) continue;
        for (const ScenarioPageText::LineStart& start : page.prohibitedStarts)
            problems.push_back({page.page, page.screen,
                                story.scenarioFile + ":" + std::to_string(page.page + 1) +
                                    ": page " + std::to_string(page.page) + ", screen " +
                                    std::to_string(page.screen) + ": " +
                                    LineStartSlip(start, story.japaneseLineBreaks)});
    }
    // Page by page, each page's problems in the order above.
    std::stable_sort(problems.begin(), problems.end(),
                     [](const PageProblem& a, const PageProblem& b) {
                         return std::tie(a.page, a.screen) < std::tie(b.page, b.screen);
                     });
    return problems;
}

std::string indexHtml(const fs::path& gameDir, const LoadedStory& story,
                      const std::vector<Picture>& pictures,
                      const std::vector<PageProblem>& problems, size_t paths, bool truncated) {
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n<title>sheet of " +
        htmlEscaped(gameDir.string()) +
        "</title>\n<style>\n"
        "body { font-family: sans-serif; background: #eee; }\n"
        ".pages { display: flex; flex-wrap: wrap; gap: 12px; }\n"
        "figure { margin: 0; background: #fff; padding: 6px; width: 270px; }\n"
        "figure img { width: 270px; display: block; }\n"
        "figcaption { font-size: 12px; }\n"
        "figure.problem { outline: 3px solid #c00; }\n"
        ".problem-text { color: #c00; }\n"
        "</style>\n</head>\n<body>\n<h1>Sheet of " +
        htmlEscaped(gameDir.string()) + "</h1>\n<p>" + std::to_string(pictures.size()) +
        " pictures over " + std::to_string(paths) + " paths" +
        (truncated ? " (cut short by --max-paths or --max-seconds)" : "") + "</p>\n";
    int32_t chapter = -1;
    for (const Picture& picture : pictures) {
        if (picture.chapter != chapter) {
            if (chapter >= 0) html += "</div>\n";
            chapter = picture.chapter;
            html += "<h2>Chapter " + std::to_string(chapter) + " (" +
                    htmlEscaped(story.scriptFiles[chapter]) + ")</h2>\n<div class=\"pages\">\n";
        }
        std::string notes;
        for (const PageProblem& problem : problems)
            if (problem.page == picture.page && problem.screen == picture.screen)
                notes +=
                    "<br><span class=\"problem-text\">" + htmlEscaped(problem.message) + "</span>";
        html +=
            std::string("<figure") + (notes.empty() ? "" : " class=\"problem\"") + "><a href=\"" +
            htmlEscaped(picture.file) + "\"><img src=\"" + htmlEscaped(picture.file) + "\" alt=\"" +
            htmlEscaped(picture.file) + "\" loading=\"lazy\"></a><figcaption>" +
            htmlEscaped(story.scriptFiles[picture.chapter]) + ":" + std::to_string(picture.row + 1);
        if (picture.page >= 0)
            html +=
                " · " + htmlEscaped(story.scenarioFile) + ":" + std::to_string(picture.page + 1);
        if (picture.choice) html += " · choice";
        html += "<br>" + htmlEscaped(answersText(picture.paths.front()));
        if (picture.paths.size() > 1)
            html += " and " + std::to_string(picture.paths.size() - 1) + " more path" +
                    (picture.paths.size() > 2 ? "s" : "");
        html += notes + "</figcaption></figure>\n";
    }
    if (chapter >= 0) html += "</div>\n";
    html += "</body>\n</html>\n";
    return html;
}

// Files an earlier sheet wrote: replaced, so no stale page stays.
bool isSheetFile(const fs::path& file) {
    const std::string name = file.filename().string();
    return name.starts_with("chapter") && name.ends_with(".png") &&
           name.find("-line") != std::string::npos;
}

} // namespace

CommandResult RunSheet(const SheetOptions& options) {
    const fs::path gameDir = options.gameDir.empty() ? BundledGameDir() : options.gameDir;
    Result<std::unique_ptr<LoadedStory>> loaded = LoadStory(gameDir);
    if (!loaded) return CommandResult(ExitBadArguments, loaded.error());
    const LoadedStory& story = **loaded;
    std::error_code ec;
    fs::create_directories(options.outDir, ec);
    const fs::path parts = options.outDir / PartsFolder;
    fs::remove_all(parts, ec);
    if (!fs::create_directories(parts, ec) || ec)
        return CommandResult(ExitBadArguments, "the sheet cannot be written in " +
                                                   options.outDir.string() + ": " +
                                                   (ec ? ec.message() : "not a folder"));

    ExploreOptions explore;
    explore.gameDir = gameDir;
    explore.maxPaths = options.maxPaths;
    explore.maxSeconds = options.maxSeconds;
    explore.seed = options.seed;
    explore.width = options.width;
    explore.height = options.height;
    explore.jobs = static_cast<int>(ProcessPool::UsableProcessors());
    // Every run draws: opened here, the libraries are shared by the runs.
    OffscreenRenderer::OpenLibraries();
    explore.recordStory = true; // what the screens show names a page
    size_t paths = 0;
    bool truncated = false;
    std::vector<std::vector<int32_t>> finished; // the answers of every path played to its end
    if (options.path) {
        explore.onMoment = drawingHook(parts, options.check);
        ExplorePath path = RunPath(gameDir, *options.path, explore);
        paths = 1;
        finished.push_back(*options.path);
        if (path.outcome == ExplorePath::Outcome::Choice)
            std::fprintf(stderr,
                         "tsuzuri: the answers end at a choice of %d answers (%s:%d); the "
                         "sheet stops there\n",
                         path.answerCount, story.scriptFiles[path.chapter].c_str(), path.row + 1);
    } else {
        explore.onMoment = drawingHook(parts, options.check);
        ExploreReport report = Explore(explore);
        if (!report.error.empty()) return CommandResult(ExitBadArguments, report.error);
        paths = report.paths.size();
        truncated = report.truncated;
        for (const ExplorePath& path : report.paths)
            finished.push_back(path.answers);
    }

    // One file a picture, named where it was first met.
    std::vector<Picture> pictures;
    std::map<std::string, size_t> byHash;
    for (Shot& shot : readShots(parts / "shots.txt")) {
        auto [it, added] = byHash.emplace(shot.hash, pictures.size());
        // A run that stopped at a choice drew for every path that goes on from it.
        auto meets = [&](Picture& picture) {
            for (const std::vector<int32_t>& path : finished)
                if (path.size() >= shot.answers.size() &&
                    std::equal(shot.answers.begin(), shot.answers.end(), path.begin()) &&
                    std::find(picture.paths.begin(), picture.paths.end(), path) ==
                        picture.paths.end())
                    picture.paths.push_back(path);
        };
        if (!added) {
            meets(pictures[it->second]);
            continue;
        }
        Picture picture;
        picture.hash = shot.hash;
        picture.chapter = shot.chapter;
        picture.row = shot.row;
        std::tie(picture.page, picture.screen) = pageOf(story, shot.chapter, shot.row);
        picture.choice = shot.choice;
        meets(picture);
        if (picture.paths.empty()) picture.paths.push_back(shot.answers);
        pictures.push_back(std::move(picture));
    }
    std::stable_sort(pictures.begin(), pictures.end(), [](const Picture& a, const Picture& b) {
        return std::tie(a.chapter, a.row) < std::tie(b.chapter, b.row);
    });
    for (const fs::directory_entry& entry : fs::directory_iterator(options.outDir, ec))
        if (isSheetFile(entry.path())) fs::remove(entry.path(), ec);
    std::map<std::string, int> named;
    for (Picture& picture : pictures) {
        char base[64];
        std::snprintf(base, sizeof base, "chapter%d-line%03d", picture.chapter, picture.row + 1);
        std::string name = base;
        if (picture.page >= 0) {
            std::snprintf(base, sizeof base, "-page%03d", picture.page);
            name += base;
        }
        if (picture.choice) name += "-choice";
        // The same row drawn otherwise on another path (another picture
        // behind it, another answer under the cursor) gets a number.
        int count = ++named[name];
        if (count > 1) name += "-" + std::to_string(count);
        picture.file = name + ".png";
        fs::rename(parts / (picture.hash + ".png"), options.outDir / picture.file, ec);
        if (ec && !fs::exists(parts / (picture.hash + ".png")))
            return CommandResult(ExitFailure, "the picture of " + picture.file +
                                                  " was not drawn (its run ended first)");
        if (ec)
            return CommandResult(ExitFailure, "cannot write " +
                                                  (options.outDir / picture.file).string() + ": " +
                                                  ec.message());
    }

    std::vector<PageProblem> problems;
    if (options.check) problems = checkPages(story, pictures, parts / "contrast.txt");
    fs::remove_all(parts, ec);
    {
        std::ofstream index(options.outDir / "index.html", std::ios::binary | std::ios::trunc);
        index << indexHtml(gameDir, story, pictures, problems, paths, truncated);
        if (!index)
            return CommandResult(ExitFailure,
                                 "cannot write " + (options.outDir / "index.html").string());
    }
    for (const PageProblem& problem : problems)
        std::printf("%s\n", problem.message.c_str());
    const std::string summary = !options.check ? std::string()
                                : problems.size() == 1
                                    ? std::string(", 1 problem")
                                    : ", " + std::to_string(problems.size()) + " problems";
    std::printf("%s: %zu pictures of %zu paths%s%s\n", (options.outDir / "index.html").c_str(),
                pictures.size(), paths,
                truncated ? " (cut short by --max-paths or --max-seconds)" : "", summary.c_str());
    return CommandResult(problems.empty() ? 0 : ExitFailure);
}

} // namespace tsuzuri
