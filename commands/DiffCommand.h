// `tsuzuri diff OLD_DIR NEW_DIR`: plays every path of the reader's answers in
// both versions of a game and reports, for each path, the first thing a
// reader meets that differs (a page text, where an answer leads, a BGM, a
// sound effect or a picture, where the path ends), grouped by change with
// the paths that meet it counted. Exit code 0 when the stories are the
// same, 1 when they differ, 2 when a folder cannot be read.
#pragma once

#include "commands/CommandResult.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace tsuzuri {

struct DiffOptions {
    std::filesystem::path oldDir, newDir;
    std::string format = "text"; // "text" or "json"
    size_t maxPaths = 1000;      // each version's
    double maxSeconds = 60;      // each version's
    uint64_t seed = 0;
};

CommandResult RunDiff(const DiffOptions& options);

} // namespace tsuzuri
