#include "platform/services/CacheFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tsuzuri {

namespace fs = std::filesystem;

std::optional<std::string> ReadCacheFile(const fs::path& file, size_t maxSize) {
    // Looked at before it is opened, so that a FIFO or a device at the path
    // is never opened; and again once open, in case it was swapped between.
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<uintmax_t>(status.st_size) > maxSize)
        return std::nullopt;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> text;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
        static_cast<uintmax_t>(status.st_size) <= maxSize) {
        // Room for the size the file has and one byte more, which a file
        // that grew since the fstat fills; the buffer grows only then, up to
        // one byte past the cap. Sized by the file rather than by the cap:
        // a few hundred bytes of cache are not read into a zeroed quarter
        // megabyte.
        std::string bytes(static_cast<size_t>(status.st_size) + 1, '\0');
        size_t used = 0;
        for (;;) {
            if (used == bytes.size()) {
                if (bytes.size() > maxSize) break;
                bytes.resize(std::min(bytes.size() * 2, maxSize + 1));
            }
            const ssize_t got = ::read(fd, bytes.data() + used, bytes.size() - used);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                used = SIZE_MAX;
                break;
            }
            if (got == 0) break;
            used += static_cast<size_t>(got);
        }
        // It grew past the cap since the fstat: not a file this version wrote.
        if (used <= maxSize) {
            bytes.resize(used);
            text = std::move(bytes);
        }
    }
    ::close(fd);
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
