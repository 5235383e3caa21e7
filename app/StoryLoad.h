// A game folder read for the author tools with the same loaders and the
// same scenes as `play`: the rows of the six chapter scripts, the answers
// of the scenario table's choice pages, the prepared scenario texts laid out
// in their text boxes, and the sound tables with the clips they can reach.
// What the loaders report goes to the log given.
#pragma once

#include "author/StoryCheck.h"
#include "author/StoryGraph.h"
#include "platform/base/Result.h"
#include "platform/services/Log.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tsuzuri {

struct LoadedStory {
    StoryInput input;
    // Answers by page and screen: [page][screen].
    std::vector<std::vector<std::string>> answers[2];
    std::string scriptFiles[6];          // "Csv/script/script0.csv", for messages
    std::string scenarioFile;            // "Csv/scenario/scenario.csv"
    int32_t scenarioRows = 0;            // rows the scenario table holds
    std::vector<ScenarioPageText> pages; // the non-empty texts of the loaded rows
    MediaTableFacts bg, bgm, se;
    bool japaneseLineBreaks = false; // the texts were prepared by the Japanese line-break rule
    // The table files that did not load whole, and the tables' lines of
    // information ("FILE: lines end with ..."), as the table reader told them.
    std::set<std::string> failedTables;
    std::vector<std::string> tableNotes;
};

using StoryLogListener = std::function<void(LogLevel, std::string_view)>;

// Loads `gameDir`; a folder that cannot be read, or a game.json with an
// error, is an error. What the loaders report goes to `onLog`.
Result<std::unique_ptr<LoadedStory>> LoadStory(const std::filesystem::path& gameDir,
                                               StoryLogListener onLog = {});

} // namespace tsuzuri
