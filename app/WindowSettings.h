// The window's size and full-screen state, kept between runs in a settings
// file of the player's own (the game's "window.json" in the user's state
// folder, see GamePaths.h), never in the game's store, whose keys belong to
// the game.
#pragma once

#include <cstdint>
#include <filesystem>

namespace tsuzuri {

struct WindowSettings {
    int32_t width = 0, height = 0; // 0: the canvas size
    bool fullscreen = false;

    // The kept settings, or the defaults when the file is missing or unusable.
    static WindowSettings Load(const std::filesystem::path& file);
    // Writes the settings through a temporary file, so a crash never leaves half a file.
    bool Save(const std::filesystem::path& file) const;
};

} // namespace tsuzuri
