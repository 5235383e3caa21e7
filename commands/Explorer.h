// Plays a game headless along every path of the reader's choices. Each path
// is a list of answers; a run follows its list, presses on through pages and
// click waits, and when it meets a choice beyond its list it reports the
// choice, so that the paths that answer it each way are run next. Automatic
// choices follow their reserves; a random draw of a few outcomes (up to
// eight) is a branch like a choice, each outcome its own path, and a wider
// one is drawn from `seed`. A path's answers are its choices' answers and
// its draws' outcomes, in the order the story meets them.
//
// Runs are independent processes (the story state is class-wide, one copy a
// process), so they run in parallel, up to `jobs` at once: AnswerSearch
// says which paths to run, ProcessPool runs them.
#pragma once

#include "commands/AnswerSearch.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tsuzuri {

class Engine;

// A page on screen as a reader sees it before pressing on, or a choice
// before it is answered; the script row that shows it.
struct PageMoment {
    int32_t chapter = 0, row = 0;
    bool choice = false;
    bool complete = true; // false: a page waiting halfway, with more to come
    const std::vector<int32_t>* answers = nullptr; // of the path
    // With ExploreOptions::recordStory: what the screens show (each one's
    // page and picture), the same text whenever the same page is on screen
    // whatever path led there.
    std::string shown;
};
using PageHook = std::function<void(Engine&, const PageMoment&)>;

struct ExploreOptions {
    std::filesystem::path gameDir;
    size_t maxPaths = 1000;
    double maxSeconds =
        60; // wall seconds after which no new path starts; at most MaxExploreSeconds
    uint64_t seed = 0;
    int jobs = 1;
    // Game time with no input given after which a run counts as stalled or looping.
    double restSeconds = 600;
    // Game time after which a run is cut off. A run cut there without a
    // choice on screen is a loop: it went on without needing the reader.
    double maxGameSeconds = 4 * 3600;
    // Draws of a few outcomes branch the path; off, every draw comes from
    // `seed`, as in `play` (an input file written for a path replays then).
    bool enumerateDraws = true;
    // Called in a run each time the reader is about to press on through a
    // page or at a choice, with that frame drawn on screen as it stands; the
    // lines it adds to `notes` come back with the path (ExplorePath::notes),
    // from the run's process. It is called only where the path goes on past
    // the run it came from, so that no state is seen twice for that reason.
    std::function<void(Engine& engine, std::vector<std::string>& notes)> onPage;
    // Records each path's story events, pictures and clips (ExplorePath::events).
    bool recordStory = false;
    // Called in the run, between frames, at each page moment of the path
    // (every run of the search meets the moments of the runs it came from
    // again; the hook tells them apart by what is shown).
    PageHook onMoment;
    // A run that reaches this row (chapter, row) stops there as Cut, with
    // ExplorePath::stopFrame the frames run.
    std::optional<std::pair<int32_t, int32_t>> stopAt;
    // Pixel size the runs draw at (the canvas unless asked otherwise).
    int32_t width = 0, height = 0;
};

ExploreReport Explore(const ExploreOptions& options);

// One run along `answers`, in this process; `input`, when given, receives
// the presses of the run as input-file lines ("12 key:down").
ExplorePath RunPath(const std::filesystem::path& gameDir, const std::vector<int32_t>& answers,
                    const ExploreOptions& options, std::vector<std::string>* input = nullptr);

} // namespace tsuzuri
