// The window's streamed clips, read without a sound card: what the mixer
// would be given, pass by pass, and which clips are streamed at all.
#include "platform/window/ClipStream.h"
#include "platform/window/ChannelPool.h"
#include "platform/window/MixerAudio.h"
#include "tests/support/Clips.h"
#include "tests/support/EncodedClips.h"
#include "tests/support/TestGame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

using namespace tsuzuri;
using namespace tsuzuri::testing;

namespace {

constexpr PcmFormat Stereo44k{44100, 2};

// A 16-bit stereo ramp of `frames` frames: frame i is (i, -i).
std::string rampSamples(int frames) {
    std::string bytes;
    for (int i = 0; i < frames; ++i)
        bytes += WavU16(static_cast<uint16_t>(i)) + WavU16(static_cast<uint16_t>(-i));
    return bytes;
}

std::unique_ptr<ClipStream> open(const std::filesystem::path& file, PcmFormat out) {
    Result<std::unique_ptr<ClipStream>> stream = ClipStream::Open(file, out);
    EXPECT_TRUE(stream) << stream.error();
    return stream ? std::move(*stream) : nullptr;
}

// `frames` frames of 16-bit samples of `channels` channels, asked for in
// pieces of uneven sizes, as the mixer's passes and a looping carrier split
// them.
std::vector<int16_t> read(ClipStream& stream, int frames, int channels) {
    std::vector<int16_t> samples(static_cast<size_t>(frames * channels));
    static constexpr int pieces[] = {333, 1, 1024, 97, 2048, 5};
    int done = 0;
    for (size_t k = 0; done < frames; ++k) {
        int piece = std::min(pieces[k % std::size(pieces)], frames - done);
        stream.Fill(reinterpret_cast<uint8_t*>(samples.data() + done * channels),
                    piece * channels * 2);
        done += piece;
    }
    return samples;
}

} // namespace

TEST(ClipStream, LoopsWithoutAGapAndEndsAOneShotClipInSilence) {
    TempDir dir;
    constexpr int Frames = 1000;
    dir.Write("ramp.wav", WavFile(1, 2, 44100, 16, rampSamples(Frames)));
    std::unique_ptr<ClipStream> stream = open(dir.path() / "ramp.wav", Stereo44k);
    ASSERT_TRUE(stream);

    stream->SetLoop(true);
    std::vector<int16_t> looped = read(*stream, 2600, 2);
    for (int i = 0; i < 2600; ++i) {
        ASSERT_EQ(looped[2 * i], static_cast<int16_t>(i % Frames)) << "frame " << i;
        ASSERT_EQ(looped[2 * i + 1], static_cast<int16_t>(-(i % Frames))) << "frame " << i;
    }
    EXPECT_FALSE(stream->ended());

    // Made one-shot in its third pass, the clip plays that pass to its end.
    stream->SetLoop(false);
    std::vector<int16_t> tail = read(*stream, 1000, 2);
    for (int i = 0; i < 400; ++i)
        ASSERT_EQ(tail[2 * i], static_cast<int16_t>(600 + i)) << "frame " << i;
    for (int i = 400; i < 1000; ++i)
        ASSERT_EQ(tail[2 * i], 0) << "silence after the end, frame " << i;
    EXPECT_TRUE(stream->ended());

    // Played again, it starts from its first sample.
    stream->Rewind();
    EXPECT_FALSE(stream->ended());
    std::vector<int16_t> again = read(*stream, 10, 2);
    EXPECT_EQ(again[0], 0);
    EXPECT_EQ(again[18], 9);
}

TEST(ClipStream, AnOggClipLoopsSampleForSample) {
    // tone.ogg: 5512 frames of 22050 Hz mono, read in its own format.
    std::filesystem::path tone = std::filesystem::path(TSUZURI_FIXTURES_DIR) / "clips/tone.ogg";
    constexpr int Frames = 5512;
    std::unique_ptr<ClipStream> once = open(tone, {22050, 1});
    ASSERT_TRUE(once);
    std::vector<int16_t> pass = read(*once, Frames, 1);
    EXPECT_FALSE(once->ended());
    std::vector<int16_t> after = read(*once, 1, 1);
    EXPECT_TRUE(once->ended()) << "one pass is exactly the clip's length";
    EXPECT_EQ(after[0], 0);

    std::unique_ptr<ClipStream> looping = open(tone, {22050, 1});
    ASSERT_TRUE(looping);
    looping->SetLoop(true);
    std::vector<int16_t> twice = read(*looping, 2 * Frames, 1);
    EXPECT_TRUE(std::equal(pass.begin(), pass.end(), twice.begin()));
    EXPECT_TRUE(std::equal(pass.begin(), pass.end(), twice.begin() + Frames))
        << "the second pass follows the first with no gap";
}

// The same steady half-scale signal in every streamed WAV encoding, at 8 kHz
// mono, comes out of the converter at 44.1 kHz stereo as half scale, for the
// clip's length.
TEST(ClipStream, ConvertsEveryStreamedWavEncodingToTheMixersFormat) {
    constexpr int Frames = 800; // 0.1 s
    auto repeat = [](const std::string& sample) {
        std::string bytes;
        for (int i = 0; i < Frames; ++i)
            bytes += sample;
        return bytes;
    };
    float half = 0.5f;
    std::string halfFloat(4, '\0');
    std::memcpy(halfFloat.data(), &half, 4);
    struct Case {
        const char* name;
        uint16_t encoding, bits;
        std::string sample;
    } cases[] = {
        {"8-bit", 1, 8, std::string(1, static_cast<char>(192))},
        {"16-bit", 1, 16, WavU16(0x4000)},
        {"24-bit", 1, 24, std::string("\0\0\x40", 3)},
        {"32-bit", 1, 32, WavU32(0x40000000)},
        {"float", 3, 32, halfFloat},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string name = std::string(c.name) + ".wav";
        dir.Write(name, WavFile(c.encoding, 1, 8000, c.bits, repeat(c.sample)));
        std::unique_ptr<ClipStream> stream = open(dir.path() / name, Stereo44k);
        ASSERT_TRUE(stream);
        std::vector<int16_t> out = read(*stream, 6000, 2);
        EXPECT_TRUE(stream->ended());
        EXPECT_NEAR(out[2 * 2205], 16384, 64) << "the middle of the clip, left";
        EXPECT_NEAR(out[2 * 2205 + 1], 16384, 64) << "the middle of the clip, right";
        int sounding = 0;
        for (int i = 0; i < 6000; ++i)
            sounding += std::abs(out[2 * i]) > 8000;
        EXPECT_NEAR(sounding, 4410, 3) << "0.1 s at 44.1 kHz";
    }
}

// A long clip at another rate keeps its pitch and its length: after ten
// seconds of a 441 Hz tone at 48 kHz, the stream is still in phase with the
// same tone at 44.1 kHz, and ends on time.
TEST(ClipStream, KeepsPitchAndLengthAtAnotherRate) {
    constexpr double Pi = 3.14159265358979323846;
    constexpr int Seconds = 10;
    std::string samples;
    for (int i = 0; i < Seconds * 48000; ++i)
        samples += WavU16(static_cast<uint16_t>(
            static_cast<int16_t>(std::lround(16000 * std::sin(2 * Pi * 441 * i / 48000.0)))));
    TempDir dir;
    dir.Write("tone.wav", WavFile(1, 1, 48000, 16, samples));
    std::unique_ptr<ClipStream> stream = open(dir.path() / "tone.wav", Stereo44k);
    ASSERT_TRUE(stream);
    std::vector<int16_t> out = read(*stream, Seconds * 44100, 2);
    double worst = 0;
    for (int i = 0; i < Seconds * 44100; ++i)
        worst =
            std::max(worst, std::abs(out[2 * i] - 16000 * std::sin(2 * Pi * 441 * i / 44100.0)));
    EXPECT_LT(worst, 160) << "within 1 % of the tone everywhere";
    EXPECT_FALSE(stream->ended());
    read(*stream, 2, 2);
    EXPECT_TRUE(stream->ended()) << "the last frame is at ten seconds";
}

TEST(ClipStream, LongClipsOfAStreamedKindAreStreamed) {
    TempDir dir;
    std::filesystem::path clips = std::filesystem::path(TSUZURI_FIXTURES_DIR) / "clips";
    dir.Write("pcm.wav", WavFile(1, 2, 44100, 16, rampSamples(10)));
    dir.Write("alaw.wav", WavFile(6, 1, 8000, 8, std::string(10, 'x')));
    dir.Write("double.wav", WavFile(3, 1, 8000, 64, std::string(80, '\0')));
    dir.Write("nine.wav", WavFile(1, 9, 8000, 16, std::string(180, '\0')));
    struct Case {
        std::filesystem::path file;
        bool streamable;
    } cases[] = {
        {clips / "tone.ogg", true},          {dir.path() / "pcm.wav", true},
        {dir.path() / "alaw.wav", false},   // decoded whole by the mixer
        {dir.path() / "double.wav", false}, // 64-bit float
        {dir.path() / "nine.wav", true},    // its front left and right are heard
        {dir.path() / "missing.wav", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        EXPECT_EQ(ClipStream::CanStream(c.file), c.streamable);
        EXPECT_EQ(StreamsClip(c.file, 120), c.streamable);
        EXPECT_EQ(StreamsClip(c.file, StreamFromSeconds), c.streamable);
        EXPECT_FALSE(StreamsClip(c.file, StreamFromSeconds - 0.01)) << "short clips are decoded";
    }
    EXPECT_FALSE(ClipStream::Open(dir.path() / "alaw.wav", Stereo44k));
    EXPECT_FALSE(ClipStream::Open(clips / "broken.ogg", Stereo44k));
}

TEST(ClipStream, OggAudioOpusFlacAndMp3ClipsStreamTheirSound) {
    TempDir dir;
    for (const char* extension : {".oga", ".opus", ".flac", ".mp3"}) {
        SCOPED_TRACE(extension);
        const std::filesystem::path file = dir.path() / (std::string("tone") + extension);
        ASSERT_TRUE(WriteEncodedClip(file, 0.5));
        EXPECT_TRUE(ClipStream::CanStream(file));
        std::unique_ptr<ClipStream> stream = open(file, PcmFormat{48000, 2});
        ASSERT_TRUE(stream);
        // The 440 Hz tone at a quarter of full scale, heard again after a rewind.
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<int16_t> samples = read(*stream, 12000, 2);
            int peak = 0;
            for (int16_t sample : samples)
                peak = std::max(peak, std::abs(static_cast<int>(sample)));
            EXPECT_GT(peak, 6000) << "pass " << pass;
            EXPECT_LT(peak, 10000) << "pass " << pass;
            stream->Rewind();
        }
        std::ofstream(file, std::ios::binary) << "junk";
        EXPECT_FALSE(ClipStream::Open(file, Stereo44k));
    }
}

// Players come and go with scenes; their channels are reused, lowest first,
// so the mixer never has more channels than players alive at once.
TEST(ChannelPool, ReusesTheChannelsOfDestroyedPlayers) {
    ChannelPool pool;
    std::vector<int> scene;
    for (int i = 0; i < 11; ++i) // a BGM player and ten SE players
        scene.push_back(pool.Acquire());
    EXPECT_EQ(scene, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    for (int round = 0; round < 5; ++round) {
        for (int i = 1; i < 11; ++i)
            pool.Release(scene[static_cast<size_t>(i)]);
        EXPECT_EQ(pool.taken(), 1);
        for (int i = 1; i < 11; ++i)
            scene[static_cast<size_t>(i)] = pool.Acquire();
    }
    EXPECT_EQ(pool.size(), 11);
    pool.Release(3);
    pool.Release(7);
    EXPECT_EQ(pool.Acquire(), 3);
    EXPECT_EQ(pool.Acquire(), 7);
    EXPECT_EQ(pool.Acquire(), 11) << "a twelfth player alive at once adds a channel";
}
