// Which lines of a story's tables the paths played used: the rows of each
// chapter script that ran, the scenario pages a row that ran showed, the
// pictures of the background table that were shown and the clips of the
// BGM and SE tables that were played. What no path used is what an author
// has written that no reader can meet (or that the paths played did not
// reach, when the search was cut short).
#pragma once

#include "author/StoryCheck.h"
#include "author/StoryGraph.h"

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tsuzuri {

// What the paths used, gathered over all of them.
struct StoryUse {
    std::set<std::pair<int32_t, int32_t>> rowsRun; // (chapter, row)
    std::set<std::string> pictures;                // resource paths shown ("Image/bg/sea")
    std::set<std::string> bgm, se;                 // clips started
};

struct TableCoverage {
    std::string file;  // "Csv/script/script1.csv"
    std::string what;  // "rows", "pages", "pictures", "BGM clips", "SE clips"
    int32_t total = 0; // lines with a row
    struct Line {
        int32_t line = 0; // 1-based
        std::string name; // the clip or picture a media row names; empty otherwise
        bool used = false;
    };
    std::vector<Line> lines; // every row, in order
    int32_t used() const;
};

struct StoryCoverageInput {
    const StoryInput* story = nullptr;
    const std::string* scriptFiles = nullptr; // six
    std::string scenarioFile;
    int32_t scenarioRows = 0;
    const MediaTableFacts* bg = nullptr;
    const MediaTableFacts* bgm = nullptr;
    const MediaTableFacts* se = nullptr;
};

// The tables of the story, scripts first (chapters the game has), then the
// scenario table and the media tables it has.
std::vector<TableCoverage> StoryCoverage(const StoryCoverageInput& input, const StoryUse& use);

} // namespace tsuzuri
