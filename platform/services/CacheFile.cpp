#include "platform/services/CacheFile.h"

#include <fstream>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace tsuzuri {

namespace fs = std::filesystem;

std::optional<std::string> ReadCacheFile(const fs::path& file, size_t maxSize) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<uintmax_t>(status.st_size) > maxSize)
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text(maxSize + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    // It grew since the stat: not a file this version wrote.
    if (text.size() > maxSize) return std::nullopt;
    return text;
}

void WriteCacheFile(const fs::path& file, std::string_view text) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    const fs::path temporary =
        file.parent_path() / (file.filename().string() + "." + std::to_string(::getpid()));
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) {
            out.close();
            fs::remove(temporary, ec);
            return;
        }
    }
    fs::rename(temporary, file, ec);
    if (ec) fs::remove(temporary, ec);
}

} // namespace tsuzuri
