// What a story's tables hold that would fail, stall or misbehave when it is
// played, found without playing it: command slots, jump targets, parameter
// slots, chapters, screens, choices and their answer jumps, the scenario
// pages the scripts use and the colours they set; and, as warnings, rows
// never reached from row 0 of their chapter and pages never shown.
#pragma once

#include "author/StoryGraph.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tsuzuri {

struct CheckProblem {
    enum class Severity : int32_t { Error, Warning };
    std::string file;
    int64_t line = 0;   // 1-based line of the table text; 0 for the file as a whole
    int32_t column = 0; // 1-based field; 0 when it does not help
    Severity severity = Severity::Error;
    std::string message;
};

struct StoryCheckInput {
    const StoryInput* story = nullptr;
    const StoryGraph* graph = nullptr;
    std::string scriptFiles[6];
    std::string scenarioFile;
    int32_t scenarioRows = 0; // rows the scenario table holds
};

std::vector<CheckProblem> CheckStory(const StoryCheckInput& input);

} // namespace tsuzuri
