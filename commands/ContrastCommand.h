// `tsuzuri contrast`: plays every path of the reader's choices headless (as
// `explore` does), draws each page as the reader sees it before pressing on
// (and each answer of a choice as the cursor stands on it), and reports the
// lowest contrast ratio of each page's text against the pixels right behind
// it (PageContrast.h), per page and overall. Exit code 0 when every page
// reaches the goal, 1 when one does not, 2 when the folder cannot be read.
#pragma once

#include "commands/CommandResult.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace tsuzuri {

// The goal's bounds: a contrast ratio is 1 to 21.
inline constexpr double MinContrastGoal = 1, MaxContrastGoal = 21;

struct ContrastOptions {
    std::filesystem::path gameDir; // empty: the bundled game
    std::string format = "text";   // "text" or "json" (the command line allows no other)
    double goal = 4.5;             // the lowest ratio a page may have; 4.5 is WCAG's AA for text
    size_t maxPaths = 1000;
    double maxSeconds = 60;
    uint64_t seed = 0;
};

CommandResult RunContrast(const ContrastOptions& options);

} // namespace tsuzuri
