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
#include <vector>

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

// A page's lowest figure over every path that shows it.
struct PageContrastFigure {
    int32_t page = 0, screen = 0;
    double lowest = 21;
    std::vector<int32_t> answers; // a path on which the page is at its lowest
};

struct ContrastReport {
    std::vector<PageContrastFigure> pages; // by page, then screen
    std::string scenarioFile;              // for messages: "Csv/scenario/scenario.csv"
    size_t paths = 0;
    bool truncated = false; // a bound on paths or time cut the search short
    std::string error;      // the game could not be read
    // The lowest figure of all pages (21 when no page shows text).
    double Lowest() const;
};

// Plays the paths and measures their pages (no output).
ContrastReport MeasureGameContrast(const ContrastOptions& options);
// The command: the report on standard output, the exit code.
CommandResult RunContrast(const ContrastOptions& options);

} // namespace tsuzuri
