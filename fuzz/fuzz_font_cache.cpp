// The font cache file, on arbitrary bytes after a sound header: "@STAMP@"
// in the input stands for the stamp of the fixture font file and "@FONT@"
// for its path, so that entries can match. An answer is never a relative
// path or a face out of range, and an answer kept over any file is found.
#include "fuzz/FuzzGame.h"
#include "platform/ui/FontCache.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

using namespace tsuzuri;
namespace fs = std::filesystem;

namespace {

struct Files {
    fs::path folder, cache, font;
    std::string header, stamp;
    Files() {
        folder =
            fs::temp_directory_path() / ("tsuzuri-fuzz-font-cache-" + std::to_string(::getpid()));
        fs::create_directories(folder / "fonts");
        cache = folder / "fonts.txt";
        font = folder / "fonts/a.ttf";
        std::ofstream(font, std::ios::binary) << "font bytes";
        // A sound file gives the header and the font's stamp.
        FontCache(cache).Keep("r", {font, 0});
        std::ifstream in(cache, std::ios::binary);
        std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const size_t entry = text.find("font ");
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
    replaceAll(text, "@FONT@", files.font.string());
    std::ofstream(files.cache, std::ios::binary | std::ios::trunc) << files.header << text;
    const FontCache cache(files.cache);
    for (const char* request : {"r", "sans-serif:lang=ja", ""})
        if (std::optional<CachedFont> found = cache.Find(request)) {
            if (!found->file.is_absolute())
                fuzz::Fail("a cached font that is not an absolute path");
            if (found->faceIndex < 0 || found->faceIndex > 0xFFFF)
                fuzz::Fail("a cached face index out of range");
        }
    cache.Keep("sans-serif:lang=ja", {files.font, 3});
    std::optional<CachedFont> kept = cache.Find("sans-serif:lang=ja");
    if (!kept || kept->faceIndex != 3 || kept->file != files.font)
        fuzz::Fail("an answer kept over the file is not found");
    return 0;
}
