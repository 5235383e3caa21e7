// The reader's files and master volumes: settings and the record of pages
// read are written and read back, a value out of range or a damaged file
// gives the defaults with one line that names the file, and a master
// volume scales the device's players while the story reads back its own.
#include "reader/ReaderFiles.h"
#include "platform/audio/SilentAudio.h"
#include "platform/services/AudioMasters.h"
#include "tests/app/PlayRunner.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace tsuzuri;
namespace fs = std::filesystem;

TEST(ReaderFiles, SettingsAndRecordAreWrittenAndReadBack) {
    tsuzuri::testing::PlayRunner scratch;
    ReaderSettings settings;
    settings.textSpeed = InstantTextSpeed;
    settings.bgmVolume = 40;
    settings.seVolume = 0;
    const fs::path file = scratch.Path("config/reader.json");
    ASSERT_TRUE(settings.Save(file));
    std::string problem;
    EXPECT_EQ(ReaderSettings::Load(file, problem), settings);
    EXPECT_EQ(problem, "");

    ReadRecord record;
    record.rows = {0, 3, 799};
    ASSERT_TRUE(record.Save(scratch.Path("data/read.json")));
    EXPECT_EQ(ReadRecord::Load(scratch.Path("data/read.json"), problem).rows, record.rows);
    EXPECT_EQ(ReadRecord::Load(scratch.Path("missing.json"), problem).rows.size(), 0u);
    EXPECT_EQ(problem, "");
}

TEST(ReaderFiles, ABadFileGivesTheDefaultsWithALineNamingIt) {
    struct Case {
        const char* settings;
        const char* problem; // after the file's name
        ReaderSettings expected;
    };
    const Case cases[] = {
        {R"({"textSpeed": "3"})",
         R"(: textSpeed "3" is none of "0.5", "1", "2", "4", "instant"; 1 serves)",
         {}},
        {R"({"bgmVolume": 101, "seVolume": 20})",
         ": bgmVolume 101 is not 0 to 100; 100 serves",
         {.textSpeed = 1, .bgmVolume = 100, .seVolume = 20}},
        {R"([1])", " is not a JSON object; the defaults serve", {}},
        {"{\"textSp", " is not a JSON object; the defaults serve", {}},
    };
    tsuzuri::testing::PlayRunner scratch;
    for (const Case& c : cases) {
        fs::path file = scratch.WriteFile("reader.json", c.settings);
        std::string problem;
        EXPECT_EQ(ReaderSettings::Load(file, problem), c.expected) << c.settings;
        EXPECT_EQ(problem, file.string() + c.problem);
    }
    std::string problem;
    fs::path file = scratch.WriteFile("read.json", R"({"rows": [1, -4, "x", 2]})");
    EXPECT_EQ(ReadRecord::Load(file, problem).rows, (std::set<int32_t>{1, 2}));
    EXPECT_EQ(problem, file.string() + ": row -4 is no row number; left out");
}

TEST(AudioMastersTest, AMasterScalesThePlayersOfItsGroupAtOnce) {
    SilentAudioDevice device;
    AudioMasters masters;
    auto* musicInner = device.CreatePlayer().release();
    auto* effectInner = device.CreatePlayer().release();
    std::unique_ptr<AudioPlayer> music =
        masters.Master(std::unique_ptr<AudioPlayer>(musicInner), AudioGroup::Music);
    std::unique_ptr<AudioPlayer> effect =
        masters.Master(std::unique_ptr<AudioPlayer>(effectInner), AudioGroup::Effects);
    music->SetVolume(0.8f);
    effect->SetVolume(0.6f);
    EXPECT_FLOAT_EQ(musicInner->volume(), 0.8f); // masters of 1: the story's own volume
    masters.Set(AudioGroup::Music, 0.5f);
    EXPECT_FLOAT_EQ(musicInner->volume(), 0.4f);
    EXPECT_FLOAT_EQ(music->volume(), 0.8f); // the story reads back what it set
    EXPECT_FLOAT_EQ(effectInner->volume(), 0.6f);
    masters.Set(AudioGroup::Effects, 2.0f); // clamped to 1
    EXPECT_FLOAT_EQ(effectInner->volume(), 0.6f);
    masters.Set(AudioGroup::Effects, 0);
    effect->SetVolume(1.0f); // a fade goes on under a silent master
    EXPECT_FLOAT_EQ(effectInner->volume(), 0.0f);
    EXPECT_FLOAT_EQ(effect->volume(), 1.0f);
    music.reset(); // a player that goes leaves the masters
    masters.Set(AudioGroup::Music, 1);
}
