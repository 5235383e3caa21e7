// The clip length cache file, on arbitrary bytes after a sound header:
// "@STAMP@" in the input stands for the stamp of the fixture clip and
// "@CLIP@" for its path, so that entries can match. A length served is never
// negative or not a number, and once the clip is read through a new cache,
// a cache of the file it writes serves exactly the length read.
#include "fuzz/FuzzGame.h"
#include "platform/audio/ClipLength.h"
#include "platform/audio/ClipLengthCache.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

using namespace tsuzuri;
namespace fs = std::filesystem;

namespace {

struct Files {
    fs::path folder, cache, clip;
    std::string header, stamp;
    double seconds = 0;
    Files() {
        folder =
            fs::temp_directory_path() / ("tsuzuri-fuzz-clip-cache-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        cache = folder / "clips.txt";
        clip = folder / "tone.ogg";
        fs::copy_file(fs::path(TSUZURI_FIXTURES_DIR) / "clips" / "tone.ogg", clip,
                      fs::copy_options::overwrite_existing);
        Result<double> length = ClipLength(clip);
        if (!length) fuzz::Fail("the fixture clip has no length");
        seconds = *length;
        // A sound file gives the header and the clip's stamp.
        if (!ClipLengthCache(cache).Length(clip)) fuzz::Fail("the fixture clip has no length");
        std::ifstream in(cache, std::ios::binary);
        std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const size_t entry = text.find("clip ");
        if (entry == std::string::npos) fuzz::Fail("the sound cache file has no entry");
        header = text.substr(0, entry);
        stamp = text.substr(entry + 5, 16);
    }
    ~Files() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Files files;
    std::string text(fuzz::AsText(data, size));
    replaceAll(text, "@STAMP@", files.stamp);
    replaceAll(text, "@CLIP@", files.clip.string());
    std::ofstream(files.cache, std::ios::binary | std::ios::trunc) << files.header << text;
    {
        // A file that names the clip with its stamp is believed: it is the
        // user's own cache. What it serves is still a length.
        ClipLengthCache cache(files.cache);
        if (std::optional<double> found = cache.Find(files.clip))
            if (!std::isfinite(*found) || *found < 0)
                fuzz::Fail("a cached length that is negative or not a number");
    }
    fs::remove(files.cache);
    ClipLengthCache fresh(files.cache);
    Result<double> read = fresh.Length(files.clip);
    if (!read || *read != files.seconds) fuzz::Fail("the clip's length is not the one read");
    fresh.Flush();
    std::optional<double> kept = ClipLengthCache(files.cache).Find(files.clip);
    if (!kept || *kept != files.seconds) fuzz::Fail("a length kept over the file is not served");
    return 0;
}
