// The author tools of the command line: `graph` draws the story's shape,
// `explore` plays every path of the reader's choices. Each returns the exit
// code: 0 when all is well, 1 when `explore` finds a dead end or a loop, 2
// when the folder cannot be read or an argument is wrong.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace tsuzuri {

struct GraphOptions {
    std::filesystem::path gameDir; // empty: the bundled game
    std::string format = "dot";    // "dot" or "svg"
};

struct ExploreCommandOptions {
    std::filesystem::path gameDir; // empty: the bundled game
    std::string format = "text";   // "text" or "json"
    size_t maxPaths = 1000;
    double maxSeconds = 60;
    uint64_t seed = 0;
    // With answers ("0,2,1"): print the input file that plays that path instead.
    std::string inputOf;
    bool inputOfGiven = false;
};

int RunGraph(const GraphOptions& options);
int RunExplore(const ExploreCommandOptions& options);

} // namespace tsuzuri
