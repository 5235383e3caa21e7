/*
 * Exercises a cache that keeps font lookups in one text file: when an answer may be served, what a
 * damaged file leads to, where the file lies and how whole runs use it. Keep writes an answer
 * under a request string and Find reads it back, giving nothing once the answer no longer holds.
 * Environment variables steer the font configuration and the cache folder; they belong to the
 * whole process, so ScopedVariable restores them when a scope ends. The last test runs the player
 * from its command line and compares its output and the cache file between runs.
 */
#include "platform/ui/FontCache.h"

#include "tests/app/PlayRunner.h"
#include "tests/support/TestGame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include <sys/stat.h>

using namespace tsuzuri;
using tsuzuri::testing::PlayRunner;
using tsuzuri::testing::TempDir;

namespace fs = std::filesystem;

namespace {

// Sets an environment variable for the scope, and puts back what was there.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        // Copied before setenv runs, because the text getenv points to may change or go away once
        // the variable is set.
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        // A variable that was unset is removed again, not set to "", since getenv tells the two
        // apart.
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name has to outlive the object, as a string literal does.
    const char* name_;
    std::optional<std::string> old_;
};

std::string read(const fs::path& file) {
    // A file that cannot be opened reads as an empty string, so callers check the content, not an
    // error.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

// What a kept answer stands on: the font's file and folder and the font
// configuration's files. A change to any of them, or another request, is
// looked up anew.
TEST(FontCache, AnAnswerIsServedOnlyWhileWhatItStandsOnIsUnchanged) {
    struct Case {
        const char* what;
        std::function<void(TempDir&)> change;
        bool served;
    };
    // Moves the time stamp and leaves the content alone. The five seconds are explicit because a
    // quick rewrite could land on the same time where a file system keeps coarse stamps.
    auto later = [](const fs::path& file) {
        fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5));
    };
    // The rewritten font is also a different length, 11 bytes against 10, so that case does not
    // hang on the time stamp. The font put beside a.ttf leaves a.ttf itself untouched and changes
    // only its folder.
    const Case cases[] = {
        {"nothing changed", [](TempDir&) {}, true},
        {"the font file rewritten", [](TempDir& d) { d.Write("fonts/a.ttf", "other bytes"); },
         false},
        {"the font file touched", [&](TempDir& d) { later(d.path() / "fonts/a.ttf"); }, false},
        {"a font put beside it", [](TempDir& d) { d.Write("fonts/b.ttf", "b"); }, false},
        {"the configuration edited", [&](TempDir& d) { later(d.path() / "fonts.conf"); }, false},
        {"a configuration part added",
         [](TempDir& d) { d.Write("config/fontconfig/conf.d/10-more.conf", "<fontconfig/>"); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.Write("fonts/a.ttf", "font bytes");
        dir.Write("fonts.conf", "<fontconfig/>");
        // Made before anything is kept, so the case that adds a part changes what is in a standing
        // folder rather than making the folder appear.
        fs::create_directories(dir.path() / "config/fontconfig/conf.d");
        ScopedVariable config("FONTCONFIG_FILE", (dir.path() / "fonts.conf").string());
        ScopedVariable configHome("XDG_CONFIG_HOME", (dir.path() / "config").string());
        // Nothing here creates cache/tsuzuri, so Keep has to make the folders itself for the
        // unchanged case to be served.
        const FontCache cache(dir.path() / "cache/tsuzuri/fonts.txt");
        const CachedFont font{dir.path() / "fonts/a.ttf", 2};
        cache.Keep("family:A", font);
        cache.Keep("sans-serif:lang=ja", {dir.path() / "fonts/a.ttf", 0});
        // Asked before the change, so this miss comes from the request string and not from a stale
        // answer.
        EXPECT_FALSE(cache.Find("family:B")) << "another request";
        c.change(dir);
        std::optional<CachedFont> found = cache.Find("family:A");
        ASSERT_EQ(found.has_value(), c.served);
        if (found) {
            EXPECT_EQ(found->file, font.file);
            EXPECT_EQ(found->faceIndex, 2);
            EXPECT_EQ(cache.Find("sans-serif:lang=ja")->faceIndex, 0) << "both answers kept";
        }
    }
}

// A cache file is outside input: whatever it holds gives no answer, never a
// crash, and the next answer kept replaces it with a sound file.
TEST(FontCache, ABrokenOrHostileCacheFileGivesNoAnswerAndIsReplaced) {
    TempDir dir;
    dir.Write("fonts/a.ttf", "font bytes");
    // Names a file that does not exist: keeping and finding have to work without a main
    // configuration too.
    ScopedVariable config("FONTCONFIG_FILE", (dir.path() / "none.conf").string());
    const fs::path file = dir.path() / "fonts.txt";
    const std::string font = (dir.path() / "fonts/a.ttf").string();
    // A sound file to spoil: its header, configuration and entry's stamp.
    FontCache(file).Keep("r", {font, 0});
    const std::string sound = read(file);
    ASSERT_TRUE(FontCache(file).Find("r"));
    const size_t entry = sound.find("font ");
    ASSERT_NE(entry, std::string::npos);
    const std::string head = sound.substr(0, entry);
    const std::string stamp = sound.substr(entry + 5, 16);
    // The damage ranges from no content at all to a first line with another number. The last text
    // is longer than MaxFileSize whatever the sound file's length, and the one ending in a NUL
    // gives its length, as the string would otherwise stop before it.
    const std::string spoilt[] = {
        "",
        "not a cache",
        std::string(sound.size(), '\0'),
        "tsuzuri font cache 2\n" + sound.substr(sound.find('\n') + 1),
        "tsuzuri font cache 1\nconfiguration 0000000000000000\n" + sound.substr(entry),
        head + "font " + stamp + "\t0\tr\n",
        head + "font " + stamp + "\t0\tr\t" + font + "\textra\n",
        head + "font zz" + stamp.substr(2) + "\t0\tr\t" + font + "\n",
        head + "font " + stamp + "\t-1\tr\t" + font + "\n",
        head + "font " + stamp + "\t99999999999999999999\tr\t" + font + "\n",
        head + "font " + stamp + "\t0x1\tr\t" + font + "\n",
        head + "font " + stamp + "\t0\tr\tfonts/a.ttf\n",
        head + "font " + stamp + "\t0\tr\t" + font + std::string("\0\n", 2),
        head + "font " + stamp + "\t0\tr\t" + dir.path().string() + "/fonts/none.ttf\n",
        sound + std::string(FontCache::MaxFileSize, '#'),
    };
    for (const std::string& text : spoilt) {
        // Cut to 120 characters because the last text runs past MaxFileSize and would flood a
        // failure message.
        SCOPED_TRACE(::testing::PrintToString(text.substr(0, 120)));
        {
            // The inner block closes the stream, so the bytes are in the file before Find reads
            // it.
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << text;
        }
        // A new FontCache each time, so the answer has to come from the file and not from an
        // object's memory.
        EXPECT_FALSE(FontCache(file).Find("r"));
        FontCache(file).Keep("r", {font, 0});
        EXPECT_TRUE(FontCache(file).Find("r")) << "written anew";
    }
    // A folder or a FIFO where the file should be is never opened.
    fs::remove(file);
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    EXPECT_FALSE(FontCache(file).Find("r"));
    fs::remove(file);
    fs::create_directories(file);
    EXPECT_FALSE(FontCache(file).Find("r"));
    // With a folder in the way there is nowhere to write, so Keep has to give up quietly; the next
    // Find still has no answer.
    FontCache(file).Keep("r", {font, 0});
    EXPECT_FALSE(FontCache(file).Find("r"));
    EXPECT_FALSE(FontCache("").Find("r")) << "no cache folder";
}

TEST(FontCache, TheFileIsInTheUsersCacheFolder) {
    struct Case {
        const char* cacheHome;
        const char* home;
        const char* file;
    };
    // An empty variable counts as unset, and XDG_CACHE_HOME counts only when absolute: "relative"
    // is passed over and /h/.cache is used. With neither usable the path is empty, which the test
    // above shows to be a cache without answers.
    const Case cases[] = {
        {"/c", "/h", "/c/tsuzuri/fonts.txt"},
        {"", "/h", "/h/.cache/tsuzuri/fonts.txt"},
        {"relative", "/h", "/h/.cache/tsuzuri/fonts.txt"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        ScopedVariable cacheHome("XDG_CACHE_HOME", c.cacheHome);
        ScopedVariable home("HOME", c.home);
        EXPECT_EQ(FontCache::DefaultFile(), fs::path(c.file)) << c.cacheHome << " " << c.home;
    }
}

// A run keeps its font lookup, the next one serves it, and one that finds
// the cache spoilt looks up again and draws with the same font.
TEST(FontCache, PlayersKeepTheirFontLookupAndSurviveASpoiltCache) {
    PlayRunner runner;
    const fs::path file = runner.Path("cache/tsuzuri/fonts.txt");
    const std::vector<std::string> args = {
        "play", TSUZURI_BUNDLED_GAME_DIR, "--headless", "--frames", "1", "-v"};
    auto fontLine = [](const tsuzuri::testing::RunResult& run) {
        for (const std::string& line : run.ErrLines())
            if (line.find("texts are drawn with") != std::string::npos) return line;
        // An empty string means the line was not printed. The first run is checked for that, since
        // two runs without the line would otherwise compare as equal.
        return std::string();
    };
    tsuzuri::testing::RunResult first = runner.Run(args);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    ASSERT_FALSE(fontLine(first).empty()) << first.err;
    const std::string kept = read(file);
    EXPECT_NE(kept.find("sans-serif:lang=ja"), std::string::npos) << kept;
    tsuzuri::testing::RunResult second = runner.Run(args);
    EXPECT_EQ(fontLine(second), fontLine(first));
    EXPECT_EQ(read(file), kept);
    // Keeps everything up to and including the last tab and swaps the path after it for /dev/null,
    // which exists but is no font. The rest of that entry stays as it was, so the run has to
    // notice the path.
    runner.WriteFile("cache/tsuzuri/fonts.txt",
                     kept.substr(0, kept.rfind('\t') + 1) + "/dev/null\n");
    tsuzuri::testing::RunResult spoilt = runner.Run(args);
    ASSERT_EQ(spoilt.exitCode, 0) << spoilt.err;
    EXPECT_EQ(fontLine(spoilt), fontLine(first));
    // Equal to the last byte, which also needs the font and the configuration to stay unchanged
    // between the runs.
    EXPECT_EQ(read(file), kept) << "the lookup's answer kept again";
}
