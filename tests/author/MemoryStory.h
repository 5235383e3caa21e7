// A story held in memory for the author tools' tests: chapter scripts as
// rows and the answers of choice pages, without a game folder or a loader.
#pragma once

#include "author/StoryCheck.h"
#include "author/StoryGraph.h"
#include "tests/script/ScriptRows.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tsuzuri::testing {

struct MemoryStory {
    StoryInput input;
    std::map<std::pair<int32_t, int32_t>, std::vector<std::string>> answers; // by page, screen

    MemoryStory() {
        input.answersOf = [](const void* context, int32_t page, int32_t screen) {
            const auto& all = static_cast<const MemoryStory*>(context)->answers;
            auto found = all.find({page, screen});
            return found == all.end() ? std::vector<std::string>{} : found->second;
        };
        input.context = this;
    }
    MemoryStory(const MemoryStory&) = delete;
    MemoryStory& operator=(const MemoryStory&) = delete;

    MemoryStory& Chapter(int32_t chapter, std::vector<StoryRow> rows) {
        input.chapters[chapter] = std::move(rows);
        input.chapterPresent[chapter] = true;
        return *this;
    }
};

// A row of command `command` with its arguments and jump targets.
inline StoryRow R(int32_t command, int32_t arg1 = 0, int32_t arg2 = 0,
                  std::vector<int32_t> jumps = {}) {
    StoryRow row;
    row.command = command;
    row.arg1 = arg1;
    row.arg2 = arg2;
    for (size_t k = 0; k < jumps.size() && k < 4; ++k)
        row.jump[k] = jumps[k];
    return row;
}

} // namespace tsuzuri::testing
