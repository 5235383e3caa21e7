/*
 * Checks a cache that keeps clip lengths in a text file, so that a later cache on the same file
 * can answer without reading the clip. Find answers only from what is kept, while Length falls
 * back to reading the clip. New lengths reach the file on Flush or when the cache is destroyed,
 * which is why several tests use a temporary cache for one call and then open another. ClipLength,
 * which reads the clip directly, gives the expected values.
 */
#include "platform/audio/ClipLengthCache.h"
#include "platform/audio/ClipLength.h"
#include "tests/support/EncodedClips.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

using namespace tsuzuri;
using namespace tsuzuri::testing;
namespace fs = std::filesystem;

namespace {

// Gives each test a folder of its own, named after the process and the test, so that tests running
// at the same time do not share files. It is also emptied before use, since a run that was cut off
// may have left one behind.
class ClipLengthCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("tsuzuri-clip-cache-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The "cache" folder is not created here, so the cache has to make it before it can write.
        cacheFile = dir / "cache" / "clips.txt";
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir, cacheFile;
};

// Collects .ogg and .wav files from both trees, in whatever order the directory iterator gives
// them. Other formats are left out.
std::vector<fs::path> everyClip() {
    std::vector<fs::path> clips;
    for (const fs::path& folder :
         {fs::path(TSUZURI_SOURCE_DIR) / "game" / "Sound", fs::path(TSUZURI_FIXTURES_DIR)})
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file() &&
                (entry.path().extension() == ".ogg" || entry.path().extension() == ".wav"))
                clips.push_back(entry.path());
    return clips;
}

} // namespace

TEST_F(ClipLengthCacheTest, AKeptLengthIsTheReadLengthToTheBit) {
    // Every clip of the demo and the fixtures: read once through the cache,
    // then served by another cache of the same file without reading the clip.
    ClipLengthCache first(cacheFile);
    std::vector<std::pair<fs::path, double>> read;
    for (const fs::path& clip : everyClip()) {
        Result<double> direct = ClipLength(clip);
        if (!direct) continue; // the fixtures' broken clips
        Result<double> cached = first.Length(clip);
        ASSERT_TRUE(cached) << clip << ": " << cached.error();
        EXPECT_EQ(*cached, *direct) << clip;
        read.emplace_back(clip, *direct);
    }
    // Guards against an empty pass: with no readable clips the loops would check nothing.
    ASSERT_GT(read.size(), 5u);
    // Nothing is written before the flush; all of it at once then.
    EXPECT_FALSE(ClipLengthCache(cacheFile).Find(read.front().first));
    // first is still alive here, so its lengths reach the file only through this call.
    first.Flush();
    ClipLengthCache second(cacheFile);
    for (const auto& [clip, seconds] : read) {
        std::optional<double> kept = second.Find(clip);
        ASSERT_TRUE(kept) << clip;
        // An exact comparison of doubles, so the text file must hold a length without rounding.
        EXPECT_EQ(*kept, seconds) << clip;
    }
}

TEST_F(ClipLengthCacheTest, AClipWrittenAgainIsReadAgain) {
    const fs::path clip = dir / "tone.ogg";
    ASSERT_TRUE(WriteEncodedClip(clip, 0.5));
    // The temporary cache dies at the end of the statement and writes its entry, which the new
    // cache on the next line must find.
    ASSERT_TRUE(ClipLengthCache(cacheFile).Length(clip));
    ASSERT_TRUE(ClipLengthCache(cacheFile).Find(clip));
    ASSERT_TRUE(WriteEncodedClip(clip, 1.25));
    ClipLengthCache again(cacheFile);
    // The path is the same as before, so a match on the path alone would return the old 0.5.
    EXPECT_FALSE(again.Find(clip));
    Result<double> length = again.Length(clip);
    ASSERT_TRUE(length) << length.error();
    EXPECT_EQ(*length, *ClipLength(clip));
    EXPECT_NEAR(*length, 1.25, 1e-3);
}

TEST_F(ClipLengthCacheTest, AClipThatCannotBeReadIsNeverKept) {
    const fs::path clip = dir / "broken.ogg";
    std::ofstream(clip, std::ios::binary) << "not an ogg file";
    // The second round opens the file after the first cache is gone, so a failure kept by the
    // first would show up in Find.
    for (int run = 0; run < 2; ++run) {
        ClipLengthCache cache(cacheFile);
        EXPECT_FALSE(cache.Find(clip));
        EXPECT_FALSE(cache.Length(clip));
    }
}

TEST_F(ClipLengthCacheTest, AHostileCacheFileGivesNoAnswer) {
    const fs::path clip = dir / "tone.ogg";
    ASSERT_TRUE(WriteEncodedClip(clip, 0.5));
    ASSERT_TRUE(ClipLengthCache(cacheFile).Length(clip));
    std::string good;
    {
        std::ifstream in(cacheFile, std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The header is the first line with its newline. An entry is "clip ", a stamp of 16
    // characters, a tab, the length as 16 hex digits, a tab and the path, so the stamp starts at
    // offset 5.
    const size_t line = good.find('\n') + 1;
    const std::string header = good.substr(0, line);
    const std::string entry = good.substr(line);
    const std::string stamp = entry.substr(5, 16);
    const std::string path = clip.string() + "\n";
    // Most cases keep the real stamp and path and spoil one thing, so that nothing else can
    // explain the refusal. The hex digits are the bits of a double: 3ff0000000000000 is 1.0, which
    // differs from the clip's 0.5 and would be noticed if it were accepted.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"otherVersion", "tsuzuri clip lengths 0\n" + entry},
        {"cutShort", good.substr(0, good.size() - 10)},
        {"shortStamp", header + "clip " + stamp.substr(1) + "\t3ff0000000000000\t" + path},
        {"notANumber", header + "clip " + stamp + "\t7ff8000000000000\t" + path},
        {"negative", header + "clip " + stamp + "\tbff0000000000000\t" + path},
        {"relativePath", header + "clip " + stamp + "\t3ff0000000000000\ttone.ogg\n"},
        {"tooLarge", header + std::string(ClipLengthCache::MaxFileSize, '#') + "\n" + entry},
    };
    for (const auto& c : cases) {
        // Rewritten in every round, because the cache of the round before may have stored a good
        // entry. The temporary stream closes with the statement, so the text is on disk before the
        // cache opens it.
        std::ofstream(cacheFile, std::ios::binary | std::ios::trunc) << c.text;
        ClipLengthCache cache(cacheFile);
        EXPECT_FALSE(cache.Find(clip)) << c.name;
        // The clip is read instead, and its length is the right one.
        Result<double> length = cache.Length(clip);
        ASSERT_TRUE(length) << c.name;
        EXPECT_EQ(*length, *ClipLength(clip)) << c.name;
    }
}
