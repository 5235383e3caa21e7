/*
 * Checks how the length of a clip in seconds is found, and how a silent audio device plays clips
 * against a clock that the test moves by hand. WavLength works on bytes in memory and is given the
 * file's size beside them, while ClipLength opens a file and goes by its extension. Failures come
 * back as messages, which the tests compare because they tell the formats and faults apart.
 */
#include "platform/audio/ClipLength.h"
#include "platform/audio/SilentAudio.h"
#include "tests/support/Clips.h"
#include "tests/support/EncodedClips.h"
#include "tests/support/TestGame.h"

#include <gtest/gtest.h>

#include <fstream>

#include <unistd.h>

using namespace tsuzuri;
using namespace tsuzuri::testing;

namespace {

// drop must not exceed the size: the subtraction is unsigned and would wrap to a huge length.
std::string withoutTail(std::string bytes, size_t drop) {
    bytes.resize(bytes.size() - drop);
    return bytes;
}

} // namespace

TEST(ClipLength, WavLengthComesFromTheDataChunkAndTheByteRate) {
    std::string half = WavBytes(0.5);
    Result<double> length = WavLength(half, half.size());
    ASSERT_TRUE(length) << length.error();
    EXPECT_DOUBLE_EQ(*length, 0.5);

    // A chunk before "fmt " is skipped; a truncated file counts what is there.
    std::string extra =
        half.substr(0, 12) + "LIST" + std::string("\x03\0\0\0abc\0", 8) + half.substr(12);
    // The LIST chunk states 3 bytes and carries "abc" plus a pad byte, since RIFF chunks are
    // padded to an even size. Skipping only 3 would miss "fmt " by one byte. The count of 8 keeps
    // the zeros inside the literal.
    EXPECT_DOUBLE_EQ(*WavLength(extra, extra.size()), 0.5);
    std::string cut = withoutTail(half, 2000);
    // The header still promises the full data. Losing 2000 bytes costs 0.25 s, so the clip runs at
    // 8000 bytes a second and 2000 of its 4000 data bytes are left.
    EXPECT_DOUBLE_EQ(*WavLength(cut, cut.size()), 0.25);
}

TEST(ClipLength, MalformedWavSaysWhat) {
    std::string good = WavBytes(0.1);
    std::string zeroRate = good;
    // The RIFF header takes 12 bytes and the chunk header 8, and the byte rate lies 8 bytes into
    // the "fmt " body: 12 + 8 + 8 = 28.
    zeroRate.replace(28, 4, std::string(4, '\0')); // byte rate
    // The cuts fall on chunk borders: 12 bytes are the RIFF header alone, 20 add the "fmt " header
    // without its body, and 36 add the 16-byte body but no further chunk.
    struct Case {
        std::string bytes;
        const char* message;
    } cases[] = {
        {"", "no RIFF WAVE header"},
        {"RIFF\0\0\0\0AVI ", "no RIFF WAVE header"},
        {good.substr(0, 12), "no \"fmt \" chunk"},
        {good.substr(0, 36), "no \"data\" chunk"},
        {good.substr(0, 20), "short \"fmt \" chunk"},
        {zeroRate, "a zero channel count, sample rate or frame size"},
    };
    for (const Case& c : cases) {
        Result<double> length = WavLength(c.bytes, c.bytes.size());
        ASSERT_FALSE(length);
        EXPECT_NE(length.error().find(c.message), std::string::npos) << length.error();
    }
}

TEST(ClipLength, OggLengthIsItsDecodedLength) {
    std::filesystem::path dir = std::filesystem::path(TSUZURI_FIXTURES_DIR) / "clips";
    Result<double> length = ClipLength(dir / "tone.ogg");
    ASSERT_TRUE(length) << length.error();
    EXPECT_NEAR(*length, 0.25, 1e-4);
    Result<double> broken = ClipLength(dir / "broken.ogg");
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error(), "not an OGG Vorbis file that can be played");
    EXPECT_FALSE(ClipLength(dir / "tone.mp3"));
}

TEST(SilentAudio, AOneShotPlayerStopsAfterTheClipsLengthALoopingOneDoesNot) {
    TempDir dir;
    dir.Write("a.wav", WavBytes(0.5));
    SilentAudioDevice device;
    Result<ClipPtr> clip = device.LoadClip(dir.path() / "a.wav", "a");
    ASSERT_TRUE(clip) << clip.error();
    EXPECT_EQ((*clip)->name(), "a");
    auto once = device.CreatePlayer();
    auto looping = device.CreatePlayer();
    once->Play();
    EXPECT_FALSE(once->IsPlaying()) << "no clip, nothing plays";
    for (auto* player : {once.get(), looping.get()}) {
        player->SetClip(*clip);
        // True only for the second player, so the two differ in nothing but the loop flag.
        player->SetLoop(player == looping.get());
        player->Play();
    }
    // 29 frames come to about 0.483 s, just short of the clip's 0.5 s.
    for (int frame = 0; frame < 29; ++frame)
        device.Advance(1.0 / 60);
    EXPECT_TRUE(once->IsPlaying());
    device.Advance(1.0 / 60); // 30 frames of 1/60 s: the half second is over
    EXPECT_FALSE(once->IsPlaying());
    EXPECT_TRUE(looping->IsPlaying());
    // No SetClip is needed: a player that ran out keeps its clip.
    once->Play(); // from the start again
    EXPECT_TRUE(once->IsPlaying());
    looping->Stop();
    EXPECT_FALSE(looping->IsPlaying());
}

TEST(ClipLength, EveryClipFormatReadsItsLength) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("tsuzuri-clip-formats-" + std::to_string(getpid()));
    // MP3 and Opus frames pad a clip's ends a little.
    const struct {
        const char* extension;
        double tolerance;
    } cases[] = {{".wav", 1e-4},  {".ogg", 1e-3},  {".oga", 1e-3},
                 {".opus", 0.03}, {".flac", 1e-4}, {".mp3", 0.06}};
    for (const auto& c : cases) {
        // Nothing here creates dir, so WriteEncodedClip has to do it.
        const std::filesystem::path file = dir / (std::string("tone") + c.extension);
        ASSERT_TRUE(WriteEncodedClip(file, 1.5)) << c.extension;
        Result<double> length = ClipLength(file);
        ASSERT_TRUE(length) << c.extension << ": " << length.error();
        EXPECT_NEAR(*length, 1.5, c.tolerance) << c.extension;
        // A file of the format that is not one says which format it is not.
        std::ofstream(file, std::ios::binary) << "junk";
        EXPECT_FALSE(ClipLength(file)) << c.extension;
    }
    // This file was never written, so the message must come from the extension alone.
    Result<double> other = ClipLength(dir / "tone.m4a");
    ASSERT_FALSE(other);
    EXPECT_EQ(other.error(), "a clip must be a .ogg, .wav, .oga, .opus, .flac or .mp3 file");
    std::filesystem::remove_all(dir);
}
