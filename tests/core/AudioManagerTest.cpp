/*
 * Checks how sound effects share a limited pool of players, how background music starts, stops and
 * outlives a scene change, and how clip files become the lists and dictionaries that names are
 * looked up in. Each test writes its clips and settings into a SoundGame first and then starts the
 * title scene, because the lists are ready once the scene runs. Results are read from three
 * places: the manager's own fields, the trace of sound events and the log. Time passes only
 * through Frames, at 60 frames a second.
 */
#include "platform/engine/AudioListener.h"
#include "tests/sound/SoundGame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace tsuzuri;
using namespace tsuzuri::testing;
using nlohmann::json;

TEST(AudioManager, TheEleventhSEIsDroppedAndAFreedPlayerIsReused) {
    SoundGame game;
    game.Clip("se", "long", 2.0);
    game.Clip("se", "short", 0.25);
    game.Start("title");
    AudioManager& audio = game.audio();
    // The counts below are built on this default: nine long clips and a short one fill ten
    // players.
    ASSERT_EQ(audio.MaxSE, 10);
    for (int i = 0; i < 9; ++i)
        audio.PlaySE("long", false, 1);
    audio.PlaySE("short", false, 1);
    audio.PlaySE("long", false, 1);
    EXPECT_EQ(audio.seSources.size(), 10u);
    // A full pool is an information message and the call returns normally; nothing is thrown or
    // queued.
    EXPECT_EQ(game.Messages(LogLevel::Info), std::vector<std::string>{"SE AudioSource is full"});

    game.Frames(15); // a quarter second: "short" has ended
    audio.PlaySE("long", false, 0.5f);
    EXPECT_EQ(audio.seSources.size(), 10u);
    json last = game.Trace("se").back();
    // Players are numbered from 0, so 9 is the tenth one, which had played "short". The nine
    // others are still busy with clips of two seconds.
    EXPECT_EQ(last["player"], 9);
    EXPECT_EQ(last["clip"], "long");
    EXPECT_EQ(last["volume"], 0.5);
}

TEST(AudioManager, APoolOfOneWithALoopingSEIsFreedByStopAllSE) {
    SoundGame game;
    // Settings must be changed before Start, which builds the manager from them.
    game.config.MaxSE = 1;
    game.Clip("se", "rain", 0.25);
    game.Start("title");
    AudioManager& audio = game.audio();
    audio.PlaySE("rain", true, 1);
    // One second is four times the clip's length, so a player that did not loop would be free by
    // now.
    game.Frames(60);
    audio.PlaySE("rain", false, 1);
    EXPECT_EQ(game.Messages(LogLevel::Info).size(), 1u) << "the looping SE holds its player";
    audio.StopAllSE();
    audio.StopAllSE(); // nothing sounds any more: no second event
    audio.PlaySE("rain", false, 1);
    std::vector<std::string> ops;
    for (const json& e : game.Trace("se"))
        ops.push_back(e["op"]);
    // The dropped call and the second StopAllSE leave no event, so the trace lists just what
    // changed the sound.
    EXPECT_EQ(ops, (std::vector<std::string>{"play", "stopall", "play"}));
    EXPECT_EQ(audio.seSources.size(), 1u);
    // The reused player takes the new call's loop flag and does not keep the one from the looping
    // sound before it.
    EXPECT_FALSE(audio.seSources[0]->loop());
}

// A second PlayBGM with the name already held is ignored as a whole: its loop flag and volume are
// not applied either. What counts is the clip the player holds and not whether it sounds, so
// StopBGM is needed before the same clip can start again.
TEST(AudioManager, TheSameBGMAgainChangesNothingUntilStopBGM) {
    SoundGame game;
    game.Clip("bgm", "theme", 0.5);
    game.Start("title");
    AudioManager& audio = game.audio();
    audio.PlayBGM("theme", false, 1);
    audio.PlayBGM("theme", true, 0.25f);
    EXPECT_EQ(audio.GetBGMVolume(), 1.0f);
    EXPECT_FALSE(audio.bgmSource->loop());
    // Forty frames are about 0.67 seconds, past the clip's 0.5.
    game.Frames(40); // the one-shot BGM has ended
    EXPECT_FALSE(audio.bgmSource->IsPlaying());
    audio.PlayBGM("theme", true, 0.25f);
    EXPECT_FALSE(audio.bgmSource->IsPlaying()) << "an ended clip is still the player's clip";
    audio.StopBGM();
    audio.PlayBGM("theme", true, 0.25f);
    EXPECT_TRUE(audio.bgmSource->IsPlaying());
    EXPECT_EQ(audio.GetBGMVolume(), 0.25f);
    std::vector<json> events = game.Trace("bgm");
    // Five calls give three events, because the two ignored PlayBGM calls are not traced.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0]["op"], "play");
    EXPECT_EQ(events[1]["op"], "stop");
    EXPECT_EQ(events[1]["clip"], "theme");
    EXPECT_EQ(events[2]["op"], "play");
    EXPECT_EQ(events[2]["volume"], 0.25);
}

// The files begin with a capital and the calls do not, so names must match in case as well.
TEST(AudioManager, AnUnknownNameIsAnInvalidArgumentThatChangesNothing) {
    SoundGame game;
    game.Clip("bgm", "Theme", 0.5);
    game.Clip("se", "Click", 0.5);
    game.Start("title");
    AudioManager& audio = game.audio();
    try {
        audio.PlayBGM("theme", true, 1);
        FAIL() << "no error";
    } catch (const ClipNotFound& e) {
        EXPECT_STREQ(e.what(), "themenot found");
        EXPECT_STREQ(e.paramName(), "bgmName");
    }
    try {
        audio.PlaySE("click", false, 1);
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "click not found");
    }
    EXPECT_EQ(audio.bgmSource->clip(), nullptr);
    EXPECT_TRUE(audio.seSources.empty());
}

// Byte order puts "B" (66) before "a" (97), and a.ogg before a.wav because "o" precedes "w".
TEST(AudioManager, WithoutAListEveryClipFileCountsInByteOrderAndTheFirstOfANameWins) {
    SoundGame game;
    game.Clip("se", "b", 0.5);
    game.Clip("se", "B", 0.5);
    game.Clip("se", "a", 0.5);
    std::filesystem::copy_file(std::filesystem::path(TSUZURI_FIXTURES_DIR) / "clips/tone.ogg",
                               game.dir.path() / "Sound/se/a.ogg");
    game.dir.Write("Sound/se/notes.txt", "not a clip");
    game.dir.Write("Sound/se/c.wav", "not a clip either");
    game.Start("title");
    AudioManager& audio = game.audio();
    std::vector<std::string> names;
    for (const ClipPtr& clip : audio.SEList)
        names.push_back(clip->name());
    // Both files named "a" stay in the list; it is the dictionary that keeps one clip for a name.
    EXPECT_EQ(names, (std::vector<std::string>{"B", "a", "a", "b"}));
    // The ogg fixture lasts 0.25 seconds and the generated wav 0.5, so the length tells which file
    // won.
    EXPECT_NEAR(audio.seDict.at("a")->length(), 0.25, 1e-4) << "a.ogg comes before a.wav";
    std::vector<std::string> warnings = game.Messages(LogLevel::Warning);
    // notes.txt is passed over silently for its extension, while c.wav looks like a clip and earns
    // a warning when it fails to load.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("SEList: Sound/se/c.wav: not a WAV file"), std::string::npos)
        << warnings[0];
}

TEST(AudioManager, AListedClipWithoutAFileIsLeftOutWithAWarning) {
    SoundGame game;
    game.Clip("bgm", "theme", 0.5);
    game.config.BGMList = std::vector<std::string>{"theme", "missing"};
    game.Start("title");
    EXPECT_EQ(game.audio().bgmDict.size(), 1u);
    EXPECT_EQ(game.Messages(LogLevel::Warning),
              std::vector<std::string>{"BGMList: clip \"missing\" has no file "
                                       "Sound/bgm/missing.ogg, .wav, .oga, .opus, .flac or .mp3; "
                                       "it is left out"});
}

TEST(AudioManager, TheFirstInstanceCarriesTheBGMIntoTheNextScene) {
    SoundGame game;
    game.Clip("bgm", "theme", 0.5);
    game.Start("title");
    AudioManager* first = &game.audio();
    first->PlayBGM("theme", true, 0.5f);
    game.engine().LoadScene("main");
    // Two frames let the scene change happen and the new scene's duplicate manager go.
    game.Frames(2);
    EXPECT_EQ(game.engine().ActiveSceneName(), "main");
    EXPECT_EQ(&game.audio(), first);
    EXPECT_TRUE(first->bgmSource->IsPlaying());
    // Each comparison adds 1 or 0, so these count the root objects carrying the component.
    int audioObjects = 0, listeners = 0;
    for (const auto& root : game.engine().activeScene()->roots()) {
        audioObjects += root->GetComponent<AudioManager>() != nullptr;
        listeners += root->GetComponent<AudioListener>() != nullptr;
    }
    EXPECT_EQ(audioObjects, 0) << "the main scene's copy removed itself";
    EXPECT_EQ(listeners, 1);
    // Still the one "play" event: the music carries on and is not started again.
    EXPECT_EQ(game.Trace("bgm").size(), 1u);
}
