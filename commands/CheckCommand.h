// `tsuzuri check`: reads a game folder with the same loaders as `play` and
// reports every problem it finds, one line each ("FILE:LINE: error: what"),
// then a summary. Exit code: 0 with no problem, 1 with problems (warnings
// count with `--werror`), 2 when the folder cannot be read.
#pragma once

#include "commands/CommandResult.h"

#include <filesystem>
#include <string>

namespace tsuzuri {

struct CheckOptions {
    std::filesystem::path gameDir; // empty: the bundled game
    std::string format = "text";   // "text" or "json" (the command line allows no other)
    bool werror = false;
};

CommandResult RunCheck(const CheckOptions& options);

} // namespace tsuzuri
