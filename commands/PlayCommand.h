// `tsuzuri play`: loads a game folder, runs its frames and writes the trace
// and the state dump. A headless run ends when the game quits, after
// `--frames` frames, or once the input is used up and nothing has happened
// for `RestSeconds` of game time.
#pragma once

#include "commands/CommandResult.h"
#include "core/GameLayout.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace tsuzuri {

struct PlayOptions {
    std::filesystem::path gameDir; // empty: the bundled game
    bool headless = false;
    std::optional<uint64_t> frames; // stop after this many frames
    double dt = 1.0 / 60;         // seconds of a headless frame, MinFrameSeconds to MaxFrameSeconds
    std::string inputFile;        // scripted input; empty: none
    std::string traceFile;        // "-": standard output; empty: no trace
    std::string dumpFile;         // "-": standard output; empty: no dump
    std::string prefsFile;        // empty: in memory (headless) or the default store
    std::optional<uint64_t> seed; // empty: from the clock (headless: 0)
    std::string platform;         // "android" or empty
    int32_t width = GameLayout::CanvasWidth; // pixels of the drawn frame (--size WxH)
    int32_t height = GameLayout::CanvasHeight;
    bool sizeGiven = false;        // --size given: the window's first size
    bool dtGiven = false;          // --dt given: a window run steps by it too
    std::string renderer = "auto"; // the window's renderer: "auto" or "software"
    std::string readerDir; // the reader's settings and record of pages read; empty: see RunPlay
    // --to CHAPTER:ROW: play along the first path that reaches the row,
    // headless, then go on from there (in the window, or headless).
    std::optional<std::pair<int32_t, int32_t>> to;
    // --watch: in a window, the game is built again whenever a file under
    // its Csv, Image or Sound folder or its game.json changes, and the run's
    // own input replayed into it (commands/LiveReload.h). The run plays in a
    // store in memory, empty or a copy of --prefs FILE, which is never written.
    bool watch = false;
    // --unpaced: in the window, frames come as fast as they are drawn, not
    // 60 a second (headless frames never wait).
    bool unpaced = false;
    bool verbose = false;   // info lines of the log on standard error too, not only in the trace
    bool stats = false;     // --stats: frame times and drawn frames at exit
    uint64_t statsFrom = 0; // --stats-from N: those of frame N on only (implies --stats)
};

// The frame times `--dt` accepts, in seconds: from a tenth of a millisecond
// to ten seconds, so that game time moves and single-precision waits stay
// meaningful.
inline constexpr double MinFrameSeconds = 1e-4;
inline constexpr double MaxFrameSeconds = 10;

// Game time without any trace event but script rows and status changes, after
// the input has run out, at which a headless run without `--frames` ends.
inline constexpr double RestSeconds = 600;

// Runs the game; returns the exit code (0 normal end, 1 fatal error, 2 bad
// arguments, 128 + the signal for a run SIGINT or SIGTERM ended) and the
// line of a fatal error.
CommandResult RunPlay(const PlayOptions& options);

} // namespace tsuzuri
