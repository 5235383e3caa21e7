// `tsuzuri sheet`: a contact sheet of a game. Plays every path of the
// reader's answers headless (or the one path asked for) and draws each page
// when it is complete, as the reader sees it before going on, and each
// choice before it is answered; a picture met on many paths is drawn once.
// The PNG files are named by chapter, script line and scenario page
// ("chapter1-line012-page034.png"), and index.html lays them out by chapter
// with the FILE:LINE of the row and the page. `--check` also reports pages
// whose text overflows its box, stands out too little from its picture, or
// has a line that begins with a character the line-break rule in force
// keeps from a line's start (as `check` says it), page by page.
// Exit code 0, 1 when --check finds a problem, 2 when the folder cannot be
// read or the output cannot be written.
#pragma once

#include "commands/CommandResult.h"
#include "core/GameLayout.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tsuzuri {

struct SheetOptions {
    std::filesystem::path gameDir; // empty: the bundled game
    std::filesystem::path outDir = "sheet";
    int32_t width = GameLayout::CanvasWidth, height = GameLayout::CanvasHeight;
    std::optional<std::vector<int32_t>> path; // one path's answers; none: every path
    bool all = false;                         // --all, which is also the default
    bool check = false;
    size_t maxPaths = 1000;
    double maxSeconds = 60;
    uint64_t seed = 0;
};

CommandResult RunSheet(const SheetOptions& options);

} // namespace tsuzuri
