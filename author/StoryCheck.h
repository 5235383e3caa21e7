// What a story's tables hold that would fail, stall or misbehave when it is
// played, found without playing it: command slots, jump targets, parameter
// slots, chapters, screens, choices and their answer jumps, the scenario
// pages the scripts use and the colours they set, the scenario texts (line
// break marks, pages taller than their box, a fifth answer), the BGM and SE
// numbers the scripts play and the clips the sound tables name; and, as
// warnings, rows never reached from row 0 of their chapter, pages never
// shown and sound rows never played. When a table did not load whole (or is
// not in the game's encoding), the problems that follow only from that are
// left out, and one line of information counts them: for a script, the
// warnings of what it would have reached (rows of its chapter, pages, sound
// rows and pictures); for the scenario table, choices without answer
// letters and rows never reached.
#pragma once

#include "author/StoryGraph.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tsuzuri {

struct CheckProblem {
    // Information does not fail a check: it says how the game was read.
    enum class Severity : int32_t { Error, Warning, Info };
    std::string file;
    int64_t line = 0;   // 1-based line of the table text; 0 for the file as a whole
    int32_t column = 0; // 1-based field; 0 when it does not help
    Severity severity = Severity::Error;
    std::string message;
};

// One non-empty text of a scenario row, as the display prepared it.
struct ScenarioPageText {
    int32_t page = 0, screen = 0;
    bool choice = false; // the row's display kind for the screen is a choice
    std::string text;    // UTF-8, line breaks resolved
    int32_t answers = 0; // answer letters Ａ to Ｅ found
    int32_t lines = 0;   // lines of the layout in the screen's text box
    float height = 0;    // height of those lines
    float boxHeight = 0; // height of the text box
    // A line after the first that begins with a character the Japanese
    // line-break rule keeps from a line's start.
    struct LineStart {
        int32_t line = 0;        // from 1
        std::string character;   // UTF-8
        bool afterBreak = false; // the text's own line break stands before it
    };
    std::vector<LineStart> prohibitedStarts;
    // Answer letters after the first that begin their line with nothing
    // before them: the letter (UTF-8), its answer's index and its line (from 1).
    struct BareAnswer {
        std::string letter;
        int32_t answer = 0, line = 0;
    };
    std::vector<BareAnswer> bareAnswers;
};

// A BGM, SE or background table and the clips or pictures its names can reach.
struct MediaTableFacts {
    const char* kind = "BGM";              // "BGM", "SE" or "image", for messages
    bool pictures = false;                 // names pictures, which are shown, not played
    std::string file;                      // the table file; empty when the game has none
    std::string clipFolder;                // "Sound/bgm", "Image/bg"
    std::vector<std::string> names;        // by number: the clip name, empty for no row
    std::vector<std::string> clips;        // names the game has a clip or picture for
    std::vector<std::string> playedByName; // clips the program plays by name
    // For pictures: the file of each name that has one, and the names whose
    // file cannot be decoded, with the file relative to the game folder and why.
    std::map<std::string, std::filesystem::path> files;
    std::map<std::string, std::pair<std::string, std::string>> undecodable;
    // For clips: why a name the game has no clip of has none ("has no file
    // Sound/se/x.ogg, ..."), when the loader could tell.
    std::map<std::string, std::string> whyMissing;
    // For pictures: the size each file's header declares (by name), how each
    // row's picture fills its screen ("stretch", "fill" or "fit", by number)
    // with the rows whose third field names no fit (as written), and the
    // screen's size, so that a picture stretched out of shape is told.
    std::map<std::string, std::pair<int32_t, int32_t>> sizes;
    std::vector<std::string> fits;
    std::map<int32_t, std::string> unknownFits;
    int32_t screenWidth = 0, screenHeight = 0;
};

struct StoryCheckInput {
    const StoryInput* story = nullptr;
    const StoryGraph* graph = nullptr;
    std::string scriptFiles[6];
    std::string scenarioFile;
    int32_t scenarioRows = 0; // rows the scenario table holds
    const std::vector<ScenarioPageText>* pages = nullptr;
    const MediaTableFacts* bgm = nullptr;
    const MediaTableFacts* se = nullptr;
    const MediaTableFacts* bg = nullptr;
    bool japaneseLineBreaks = false; // game.json's "lineBreakRule" is "japanese"
    // The table files that did not load whole (a faulty row, or unreadable).
    std::set<std::string> failedTables;
};

std::vector<CheckProblem> CheckStory(const StoryCheckInput& input);

// What the line-start rule in force (`japaneseLineBreaks`: game.json's
// "lineBreakRule" is "japanese") left at a line's start, as `check` and
// `sheet --check` say it: "line 2 begins with "」"; ...".
std::string LineStartSlip(const ScenarioPageText::LineStart& start, bool japaneseLineBreaks);

} // namespace tsuzuri
