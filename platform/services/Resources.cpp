#include "platform/services/Resources.h"

#include "platform/services/Log.h"

#include <fstream>

namespace tsuzuri {

namespace fs = std::filesystem;

Resources::Resources(fs::path gameDir, Log* log) : gameDir_(std::move(gameDir)), log_(log) {
    std::error_code ec;
    canonicalDir_ = fs::canonical(gameDir_, ec);
    if (ec) canonicalDir_ = fs::absolute(gameDir_, ec);
}

std::optional<std::string> Resources::ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    std::streamoff size = in.tellg();
    if (size < 0) return std::nullopt;
    std::string text(static_cast<size_t>(size), '\0');
    in.seekg(0);
    if (!in.read(text.data(), size)) return std::nullopt;
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    return text;
}

bool Resources::confined(std::string_view path) const {
    auto refuse = [&](const char* why) {
        if (log_) log_->Error("resource '" + std::string(path) + "' is refused: " + why);
        return false;
    };
    if (path.empty()) return false;
    if (path.front() == '/') return refuse("an absolute path");
    if (path.find('\\') != std::string_view::npos) return refuse("a backslash in the path");
    if (path.find('\0') != std::string_view::npos) return refuse("a NUL byte in the path");
    for (const fs::path& part : fs::path(path))
        if (part == "..") return refuse("a '..' part leaves the game folder");
    return true;
}

std::optional<fs::path> Resources::inside(const fs::path& candidate, std::string_view path) const {
    std::error_code ec;
    if (!fs::exists(candidate, ec)) return std::nullopt;
    fs::path real = fs::canonical(candidate, ec);
    if (ec) return std::nullopt;
    auto [dirEnd, realIt] =
        std::mismatch(canonicalDir_.begin(), canonicalDir_.end(), real.begin(), real.end());
    if (dirEnd != canonicalDir_.end()) {
        if (log_)
            log_->Error("resource '" + std::string(path) +
                        "' is refused: it links to a file outside the game folder");
        return std::nullopt;
    }
    if (!fs::is_regular_file(real, ec)) return std::nullopt;
    return candidate;
}

std::optional<fs::path> Resources::Find(std::string_view path,
                                        std::span<const std::string_view> extensions) const {
    if (!confined(path)) return std::nullopt;
    for (std::string_view extension : extensions) {
        fs::path candidate = gameDir_ / (std::string(path) + std::string(extension));
        if (auto found = inside(candidate, path)) return found;
    }
    return std::nullopt;
}

std::optional<fs::path> Resources::FindFile(std::string_view relativePath) const {
    static constexpr std::string_view none[] = {""};
    return Find(relativePath, none);
}

std::optional<std::string> Resources::LoadText(std::string_view path, std::string* fileName) const {
    static constexpr std::string_view extensions[] = {".csv", ".txt"};
    std::optional<fs::path> file = Find(path, extensions);
    if (!file) return std::nullopt;
    if (fileName) *fileName = std::string(path) + file->extension().string();
    return ReadFile(*file);
}

std::optional<fs::path> Resources::FindPicture(std::string_view path) const {
    static constexpr std::string_view extensions[] = {".png", ".jpg"};
    return Find(path, extensions);
}

std::optional<fs::path> Resources::FindClip(std::string_view path) const {
    static constexpr std::string_view extensions[] = {".ogg", ".wav"};
    return Find(path, extensions);
}

} // namespace tsuzuri
