// The readable story source and the tables it compiles into. A source is a
// text of one statement a line: chapters as sections, one command a line by
// its name, rows named by labels instead of numbers, scenario pages written
// beside the commands that show them, comments. `BuildStorySource` turns it
// into the table texts a game folder holds; `UnbuildStory` turns a game's
// tables back into a source whose build gives the same bytes.
//
//   rownumbers 10                 the first column counts 0, 10, 20 (default 1)
//   images station platform       Csv/data/bg.csv: row 0 station, row 1 platform
//   bgm title morning             Csv/data/bgm.csv
//   se chime step                 Csv/data/se.csv
//   param place 3                 parameter slot 3 may be written "place"
//   chapter 1 The morning         Csv/script/script1.csv; the rest of the line is a title
//   *board                        a label: the next row of this chapter
//   page hello                    a scenario page, numbered after the one before it
//   up: 春の朝。#n駅のホーム。        its upper text ("up choice:" for a choice page)
//   down: 「おはよう」               its lower text
//   dispScenarioText_Up up hello  a command: values for its slots in order,
//   jumpIndex board                 or FIELD=VALUE for any field ("f_arg2=0.5")
//   # a comment                   a whole line, or after a command's values
//
// Errors are reported by source line; nothing is built from a source with one.
#pragma once

#include "platform/base/Result.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tsuzuri {

// Table texts by their path in the game folder ("Csv/script/script1.csv").
using StoryTables = std::map<std::string, std::string>;

struct SourceError {
    int64_t line = 0; // 1-based line of the source
    std::string message;
};

struct SourceBuild {
    StoryTables tables;              // empty when there are errors
    std::vector<SourceError> errors; // in line order
    int32_t chapters = 0, pages = 0; // what was built, for the summary
};

SourceBuild BuildStorySource(std::string_view source);

// The paths of the tables a source can write, in the order `unbuild` reads them.
std::vector<std::string> StoryTablePaths();

// A source for `tables` (the texts of the game's tables by path; a missing
// table is absent). Fails, naming the table and line, when the source's
// build would not give a table back byte for byte.
Result<std::string> UnbuildStory(const StoryTables& tables, std::string_view gameName);

} // namespace tsuzuri
