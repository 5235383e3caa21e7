// play --watch: a run that builds its game again when the game's files
// change, and comes back to where the reader was.
//
// Every frame's input and frame time are recorded. A reload replays them,
// frame by frame, into a fresh game built from the new files, undrawn and
// unheard: runs are deterministic, so the new game stands where the reader
// was, with the new texts, pictures and clips. Then the run goes on live.
//
// The nearest page: the pages a run shows are followed by their scenario
// numbers, in order. When the new game would show a page other than the one
// the run showed at the same place in that order (the page was removed, or
// the story now goes elsewhere), or would end, the replay stops at the frame
// before: on the last page both showed, which still exists.
//
// The new files are first played in a process of their own. When they log
// an error there that the run had not logged (a table that does not load, a
// row the script cannot run), nothing changes: the game as it was goes on,
// and the error lines are handed back for the reader to see.
#pragma once

#include "platform/base/Result.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Platform.h"
#include "platform/services/Input.h"
#include "reader/ReaderSession.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tsuzuri {

// What a run has done so far, to be done again.
struct RunRecord {
    std::vector<std::vector<InputAction>> actions; // by frame
    std::vector<double> deltas; // frame times (seconds), in the order the engine asked for them
    std::vector<int32_t> pages; // scenario numbers of the pages shown, in order
};

// One game: its engine and the reader's session over it.
struct LiveGame {
    std::unique_ptr<Engine> engine;
    std::shared_ptr<ReaderSession> reader;
};

class LiveReload {
public:
    // How long the trial of new files may go without answering, in seconds
    // of real time (its process is then stopped).
    static constexpr int TrialSeconds = 60;

    // Builds a game from the game folder on `platform` (its clock, input,
    // renderer, audio and dialog; the maker adds the advert service): an
    // engine with its scenes registered, through `prepare` (called with the
    // engine and the session before the first scene starts), its first scene
    // started. `trial`: a game played in the trial's own process, whose
    // files (the reader's record and settings) must not be written.
    using Prepare = std::function<void(Engine&, ReaderSession&)>;
    using GameMaker =
        std::function<Result<LiveGame>(Platform platform, bool trial, const Prepare& prepare)>;
    // The trial's own platform, in place of the run's (headless parts).
    using PlatformMaker = std::function<Platform()>;

    // The run's own parts, kept across reloads; the games it builds see
    // them through relays that replay the record first.
    LiveReload(Platform own, GameMaker makeGame, PlatformMaker trialPlatform);
    ~LiveReload();
    LiveReload(const LiveReload&) = delete;
    LiveReload& operator=(const LiveReload&) = delete;

    // Builds the first game.
    Result<void> Start();
    // The game running now.
    Engine& engine() { return *game_.engine; }
    const LiveGame& game() const { return game_; }
    // One frame of the running game, recorded.
    void RunFrame();

    struct Outcome {
        bool reloaded = false;
        uint64_t frame = 0;              // reloaded: the frame the new game stands at
        bool nearest = false;            // reloaded short of the frame reached (see above)
        std::vector<std::string> errors; // not reloaded: the new errors, or why the trial failed
    };
    // Builds the game again from the files as they are now, as above.
    Outcome Reload();

    const RunRecord& record() const { return record_; }

    struct Relays; // what a game's parts share (LiveReload.cpp)

private:
    struct Replayed {
        LiveGame game;
        std::shared_ptr<Relays> relays;
        uint64_t stop = 0;
        std::vector<int32_t> pages;
        std::vector<std::string> errors; // lines logged at error level
        bool nearest = false;
    };
    // Builds a game on relays over `own` and replays the record into it up to
    // `frames`, or up to where it leaves the pages the run showed.
    Result<Replayed> replay(Platform& own, bool trial, uint64_t frames);
    void goLive(Replayed replayed);

    Platform own_;
    GameMaker makeGame_;
    PlatformMaker trialPlatform_;
    RunRecord record_;
    LiveGame game_;
    std::shared_ptr<Relays> relays_;
    std::set<std::string> knownErrors_; // error lines the run has logged
};

} // namespace tsuzuri
