/*
 * Reads and writes the window settings as a small JSON file. Load starts from the defaults and
 * takes over only values that pass its checks, so it has no error to report, while Save returns
 * whether the file was replaced.
 */
#include "app/WindowSettings.h"

#include "platform/services/Resources.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

namespace tsuzuri {

WindowSettings WindowSettings::Load(const std::filesystem::path& file) {
    WindowSettings settings;
    Result<std::string> text = Resources::ReadFile(file);
    if (!text) return settings;
    // With exceptions turned off, broken JSON gives a discarded value, which fails the object test
    // below.
    nlohmann::json json = nlohmann::json::parse(*text, nullptr, false);
    if (!json.is_object()) return settings;
    auto size = [&](const char* key) {
        const auto it = json.find(key);
        if (it == json.end() || !it->is_number_integer()) return 0;
        int64_t value = it->get<int64_t>();
        // The range is tested in 64 bits, before narrowing. Both ends are accepted.
        return value >= 64 && value <= 16384 ? static_cast<int32_t>(value) : 0;
    };
    settings.width = size("width");
    settings.height = size("height");
    // A size counts only as a pair: width 1280 with height 20 becomes 0 and 0. The full-screen
    // flag is read regardless.
    if (!settings.width || !settings.height) settings.width = settings.height = 0;
    if (auto it = json.find("fullscreen"); it != json.end() && it->is_boolean())
        settings.fullscreen = it->get<bool>();
    return settings;
}

bool WindowSettings::Save(const std::filesystem::path& file) const {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    nlohmann::json json = {{"width", width}, {"height", height}, {"fullscreen", fullscreen}};
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << json.dump(2) << '\n';
        // Also catches a file that could not be opened, as when the folder was not created. The
        // block closes the stream before the rename.
        if (!out.flush()) return false;
    }
    std::filesystem::rename(temporary, file, ec);
    return !ec;
}

} // namespace tsuzuri
