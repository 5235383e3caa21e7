// The search over the reader's answers that `explore` runs, without the
// runs themselves: it holds the answer lists still to run, hands out the
// next ones within its bounds on paths and wall time, takes back each path
// a run finished, and builds the report. A path that met a choice beyond its
// answers queues one path for each answer of that choice, first answer
// first, ahead of the rest, so the search goes depth first.
#pragma once

#include "author/StoryDiff.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tsuzuri {

struct LoadedStory;

// The wall-clock bound of a search (`--max-seconds`), in seconds: from a
// tenth of a second to a day.
inline constexpr double MinExploreSeconds = 0.1;
inline constexpr double MaxExploreSeconds = 24 * 3600;

struct ExplorePath {
    enum class Outcome : int32_t {
        Ending,  // moveScene_Title_Ending: the story's end
        Ticket,  // moveScene_Ticket: the ticket scene
        Title,   // moveScene_Title: back to the title with progress saved
        DeadEnd, // the story stopped, or stalls with no way on
        Loop,    // rows run on and on with no input, or pages follow pages for ever
        Cut,     // the run hit the game-time bound with a choice on screen
        Choice,  // (internal) met a choice beyond its answers
    };
    std::vector<int32_t> answers;
    Outcome outcome = Outcome::DeadEnd;
    int32_t chapter = 0, row = 0; // where it ended (or the choice)
    int32_t answerCount = 0;      // with Choice
    std::string message;          // with DeadEnd: the last error, or what stalled
    // With Ticket: what the reset of progress takes from the reader (the
    // chapter beyond 1, the parameters set), empty when it takes nothing.
    std::string progressLost;
    // Each BGM request the path's story made while a fade still ran, which
    // was dropped: where (chapter, row) and the warning line.
    struct DroppedRequest {
        int32_t chapter = 0, row = 0;
        std::string what;
    };
    std::vector<DroppedRequest> droppedBgm;
    double gameSeconds = 0;
    uint64_t stopFrame = 0; // with ExploreOptions::stopAt: the frames run to reach it
    std::set<std::pair<int32_t, int32_t>> rowsRun; // (chapter, row)
    std::vector<std::string> notes; // what ExploreOptions::onPage wrote, one line each
    // With ExploreOptions::recordStory: what the reader met, and the
    // pictures and clips the path showed and played.
    std::vector<StoryEvent> events;
    std::set<std::string> pictures, bgm, se;
};

// The notes of one run (ExploreOptions::onPage), with the answers it followed.
struct ExploreNotes {
    std::vector<int32_t> answers;
    std::vector<std::string> lines;
};

struct ExploreReport {
    std::vector<ExplorePath> paths; // every finished path, in the order of their answers
    // The notes of every run, those that stopped at a choice included, in the order they ended.
    std::vector<ExploreNotes> notes;
    std::set<std::pair<int32_t, int32_t>> rowsRun; // by some path
    std::vector<std::pair<int32_t, int32_t>> rowsNeverRun;
    std::vector<std::string> scriptFiles; // by chapter, for messages
    bool truncated = false;               // a bound on paths or time cut the search short
    std::string error;                    // the game could not be read
};

const char* OutcomeName(ExplorePath::Outcome outcome);

class AnswerSearch {
public:
    using Clock = std::chrono::steady_clock;

    // At most `maxPaths` finished paths; no path starts after `maxSeconds`
    // of wall time from `start` (bounded to a day; not a number is none).
    AnswerSearch(size_t maxPaths, double maxSeconds, Clock::time_point start);

    // The answer lists to run now, at most `slots` of them. Once a bound is
    // reached (the paths finished and running make `maxPaths`, or `now` is
    // past the time), the lists still queued are dropped and the report
    // says it was cut short.
    std::vector<std::vector<int32_t>> Next(size_t slots, Clock::time_point now);
    // A list from Next that could not be run goes back to the front of the queue.
    void Requeue(std::vector<int32_t> answers);
    // Drops what is queued, as a bound does: the runs cannot go on.
    void Stop();
    // The run of a list from Next ended with `path` (its answers set).
    void Finish(ExplorePath path);

    // Nothing queued and nothing out running.
    bool done() const { return queue_.empty() && running_ == 0; }
    size_t running() const { return running_; }

    // The finished paths in the order of their answers, the rows of `story`
    // that no path ran, and its script files.
    ExploreReport TakeReport(const LoadedStory& story);

private:
    bool outOfBounds(Clock::time_point now) const;

    size_t maxPaths_;
    Clock::time_point deadline_;
    std::deque<std::vector<int32_t>> queue_{{}};
    size_t running_ = 0;
    ExploreReport report_;
    std::set<std::pair<int32_t, int32_t>> rowsRun_;
};

} // namespace tsuzuri
