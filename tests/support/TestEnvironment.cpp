// Before any test runs: the player's cache folder (where font lookups are
// kept between runs) is a scratch folder of the test binary's own, so that
// no test, nor a player it starts, writes the user's cache.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

const bool cacheFolderSet = [] {
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(ec) /
                                         ("tsuzuri-test-cache-" + std::to_string(::getuid()));
    std::filesystem::create_directories(folder, ec);
    return ::setenv("XDG_CACHE_HOME", folder.c_str(), 1) == 0;
}();

} // namespace
