/*
 * Finds the worst text contrast of each page and screen over the explored paths and turns it into
 * a report and an exit code. `MeasureGameContrast` hooks into `Explore`: while a path is played,
 * the hook writes each measured screen as a line of text, and after the search those lines are
 * parsed back and merged into one figure per page and screen. `RunContrast` then judges the
 * figures against the goal and prints them as text or JSON. It looks at the report's error first,
 * since the pages mean nothing when the game could not be played.
 */
#include "commands/ContrastCommand.h"

#include "app/GamePaths.h"
#include "app/PageContrast.h"
#include "app/StoryLoad.h"
#include "commands/Explorer.h"
#include "commands/ProcessPool.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

namespace tsuzuri {

namespace {

// A ratio as printed: cut, not rounded, to two decimals, so that a page
// below the goal never prints as reaching it.
std::string ratioText(double ratio) {
    // For example 4.499 becomes 449.9, is cut to 449 and prints as 4.49:1, where `%.2f` alone
    // would round it up to 4.50:1.
    char text[32];
    std::snprintf(text, sizeof text, "%.2f:1", std::floor(ratio * 100) / 100);
    return text;
}

std::string answersText(const std::vector<int32_t>& answers) {
    if (answers.empty()) return "no choice";
    std::string text = "answers";
    for (size_t i = 0; i < answers.size(); ++i)
        text.append(i ? "," : " ").append(std::to_string(answers[i]));
    return text;
}

const char* screenName(int32_t screen) {
    return screen == 0 ? "upper screen" : "lower screen";
}

} // namespace

double ContrastReport::Lowest() const {
    double lowest = 21;
    for (const PageContrastFigure& figure : pages)
        lowest = std::min(lowest, figure.lowest);
    return lowest;
}

ContrastReport MeasureGameContrast(const ContrastOptions& options) {
    ContrastReport out;
    const std::filesystem::path gameDir =
        options.gameDir.empty() ? BundledGameDir() : options.gameDir;
    out.scenarioFile = "Csv/scenario/scenario.csv";
    // The story is loaded here just for the name of its scenario file. A failure is passed over
    // and leaves the default name, because `Explore` loads the same folder again and reports the
    // error itself.
    if (Result<std::unique_ptr<LoadedStory>> story = LoadStory(gameDir);
        story && !(*story)->scenarioFile.empty())
        out.scenarioFile = (*story)->scenarioFile;

    ExploreOptions explore;
    explore.gameDir = gameDir;
    explore.maxPaths = options.maxPaths;
    explore.maxSeconds = options.maxSeconds;
    explore.seed = options.seed;
    explore.jobs = static_cast<int>(ProcessPool::UsableProcessors());
    // Each run notes "SCREEN PAGE RATIO" for every screen with text it draws.
    explore.onPage = [](Engine& engine, std::vector<std::string>& notes) {
        for (const ScreenContrast& screen : MeasurePageContrast(engine)) {
            char line[64];
            // The figure travels as text because a path's result comes back from the process pool
            // as one serialized string. 17 significant digits restore a double exactly, so the
            // goal is later compared with the measured value.
            std::snprintf(line, sizeof line, "%d %d %.17g", screen.screen, screen.page,
                          screen.lowest);
            notes.push_back(line);
        }
    };
    ExploreReport report = Explore(explore);
    out.error = report.error;
    out.paths = report.paths.size();
    out.truncated = report.truncated;
    // With the page first in the key, walking the map gives the order by page, then screen, that
    // the report promises.
    std::map<std::pair<int32_t, int32_t>, PageContrastFigure> pages; // by (page, screen)
    for (const ExploreNotes& run : report.notes)
        for (const std::string& note : run.lines) {
            std::istringstream in(note);
            int32_t screen = 0, page = 0;
            double ratio = 21;
            if (!(in >> screen >> page >> ratio)) continue;
            // A new entry holds a default figure of 21, so `added` is needed to store the page and
            // answers of a first note that is itself 21. After that only a strictly lower ratio
            // replaces the figure: with 5.1, 4.2 and 4.2 from three runs, the second run's answers
            // are kept.
            auto [it, added] = pages.try_emplace({page, screen});
            if (added || ratio < it->second.lowest) it->second = {page, screen, ratio, run.answers};
        }
    for (auto& [at, figure] : pages)
        out.pages.push_back(std::move(figure));
    return out;
}

CommandResult RunContrast(const ContrastOptions& options) {
    const ContrastReport report = MeasureGameContrast(options);
    const std::string& scenarioFile = report.scenarioFile;
    if (!report.error.empty()) {
        // Standard output still gets a JSON object, with an empty page list, besides the line that
        // the returned result carries for standard error.
        if (options.format == "json")
            std::printf("%s\n", nlohmann::ordered_json{{"pages", nlohmann::ordered_json::array()},
                                                       {"error", report.error}}
                                    .dump(2)
                                    .c_str());
        return CommandResult(ExitBadArguments, report.error);
    }
    const PageContrastFigure* lowest = nullptr;
    size_t below = 0;
    for (const PageContrastFigure& figure : report.pages) {
        // This compares the exact ratio, not the printed one; a page right at the goal passes.
        below += figure.lowest < options.goal;
        if (!lowest || figure.lowest < lowest->lowest) lowest = &figure;
    }
    // With no text page at all nothing is below the goal, so it counts as met and the exit code is
    // 0.
    const bool met = below == 0;

    if (options.format == "json") {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const PageContrastFigure& figure : report.pages)
            list.push_back({{"file", scenarioFile},
                            {"line", figure.page + 1},
                            {"page", figure.page},
                            {"screen", figure.screen},
                            {"lowest", figure.lowest},
                            {"answers", figure.answers}});
        nlohmann::ordered_json out = {{"pages", std::move(list)},
                                      {"goal", options.goal},
                                      {"met", met},
                                      {"paths", report.paths},
                                      {"truncated", report.truncated}};
        // The key is absent when no page shows text, as there is no figure to give.
        if (lowest) out["lowest"] = lowest->lowest;
        std::printf("%s\n", out.dump(2).c_str());
        return CommandResult(met ? 0 : ExitFailure);
    }
    for (const PageContrastFigure& figure : report.pages)
        std::printf("%s:%d: %s: %s%s (%s)\n", scenarioFile.c_str(), figure.page + 1,
                    screenName(figure.screen), ratioText(figure.lowest).c_str(),
                    figure.lowest < options.goal ? ", below the goal" : "",
                    answersText(figure.answers).c_str());
    if (!lowest) {
        std::printf("no page shows text on %zu paths\n", report.paths);
        return {};
    }
    std::printf("lowest %s at %s:%d (%s); %zu pages on %zu paths, %zu below the goal of %s%s\n",
                ratioText(lowest->lowest).c_str(), scenarioFile.c_str(), lowest->page + 1,
                screenName(lowest->screen), report.pages.size(), report.paths, below,
                ratioText(options.goal).c_str(),
                report.truncated ? " (cut short by --max-paths or --max-seconds)" : "");
    return CommandResult(met ? 0 : ExitFailure);
}

} // namespace tsuzuri
