// The author tools of the command line: `graph` draws the story's shape,
// `explore` plays every path of the reader's choices. Each returns the exit
// code: 0 when all is well, 1 when `explore` finds a dead end or a loop, 2
// when the folder cannot be read or `--input-of` holds no answers.
#pragma once

#include "commands/CommandResult.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace tsuzuri {

struct GraphOptions {
    std::filesystem::path gameDir; // empty: the bundled game
    std::string format = "dot";    // "dot" or "svg" (the command line allows no other)
};

struct ExploreCommandOptions {
    std::filesystem::path gameDir; // empty: the bundled game
    std::string format = "text";   // "text", "json" or, with coverage, "html"
    bool coverage = false;         // report which lines of the tables the paths use
    size_t maxPaths = 1000;
    double maxSeconds = 60;
    uint64_t seed = 0;
    // With answers ("0,2,1"): print the input file that plays that path instead.
    std::string inputOf;
    bool inputOfGiven = false;
};

CommandResult RunGraph(const GraphOptions& options);
CommandResult RunExplore(const ExploreCommandOptions& options);

} // namespace tsuzuri
