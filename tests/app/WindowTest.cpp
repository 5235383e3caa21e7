// The window under a real X server (Xvfb): with the software renderer, a
// fixed frame time and scripted input, it draws the same pixels as a
// headless run, its sound reaches SDL's audio driver, and a run with no
// display says so and suggests --headless.
#include "platform/audio/ClipLength.h"
#include "platform/window/MixerAudio.h"
#include "tests/app/PlayRunner.h"
#include "tests/app/XDesktop.h"
#include "tests/support/EncodedClips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>

using namespace tsuzuri::testing;
namespace fs = std::filesystem;

namespace {

// Runs of equal letters, as letter and length, with every lone 'q' (a block
// where a sound starts or ends) left out and the runs beside it joined.
std::vector<std::pair<char, int>> runsOf(const std::string& blocks) {
    std::vector<std::pair<char, int>> runs;
    for (size_t i = 0; i < blocks.size(); ++i) {
        bool lone = blocks[i] == 'q' && (i == 0 || blocks[i - 1] != 'q') &&
                    (i + 1 == blocks.size() || blocks[i + 1] != 'q');
        if (lone) continue;
        if (runs.empty() || runs.back().first != blocks[i])
            runs.emplace_back(blocks[i], 1);
        else
            ++runs.back().second;
    }
    return runs;
}

// The runs of `blocks` from the first sound on: the title starts its sound
// on its first frame, which may come before the first block has ended.
std::vector<std::pair<char, int>> runsFromTheFirstSound(const std::string& blocks) {
    std::vector<std::pair<char, int>> runs = runsOf(blocks);
    if (!runs.empty() && runs.front().first == 'S') runs.erase(runs.begin());
    return runs;
}

std::string onlyPng(const fs::path& dir) {
    std::string found;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().extension() == ".png") found = PlayRunner::ReadBytes(entry.path());
    return found;
}

// Plays `args` in a window on `x` with SDL's "disk" audio driver, which
// writes the mixed samples (signed 16-bit stereo) to a file as they are
// played. `available` is false when the driver is not there.
struct DiskAudioRun {
    RunResult run;
    bool available = false;
    std::vector<int16_t> samples;
};

DiskAudioRun playWithDiskAudio(PlayRunner& runner, const VirtualDisplay& x,
                               std::vector<std::string> args) {
    const fs::path file = runner.Path("samples.raw");
    DiskAudioRun result;
    result.run = runner.RunWith(
        std::move(args), {},
        {"DISPLAY=" + x.display(), "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + file.string()});
    result.available = result.run.err.find("no audio device can be opened") == std::string::npos &&
                       fs::exists(file);
    if (!result.available) return result;
    const std::string bytes = PlayRunner::ReadBytes(file);
    result.samples.resize(bytes.size() / 2);
    std::memcpy(result.samples.data(), bytes.data(), result.samples.size() * 2);
    return result;
}

} // namespace

// Plays the demo in the window (with `windowArgs` too) and headless at
// `size` with an F12 at frame 100, and again at frame 300; each time the two
// screenshots must be the same bytes.
void expectTheSameScreenshot(const std::string& size,
                             const std::vector<std::string>& windowArgs = {}) {
    VirtualDisplay x;
    TSUZURI_NEED_DISPLAY(x);
    // Frame 100 comes while the page is being typed, each character drawn
    // and shown in its own rectangle; by frame 300 it has waited for about
    // 190 frames with its icon blinking, each of which drew and showed only
    // the icon's rectangle. A rectangle drawn alone holds the pixels a whole
    // frame draws there, at every scale.
    for (const char* frame : {"100", "300"}) {
        SCOPED_TRACE(std::string("screenshot at frame ") + frame);
        PlayRunner runner;
        fs::path input = runner.WriteFile("input.txt", std::string(frame) + " key:f12\n");
        fs::create_directories(runner.Path("window"));
        fs::create_directories(runner.Path("headless"));
        std::string frames = std::to_string(std::stoi(frame) + 10);
        const std::vector<std::string> common = {
            "play",   "--frames", frames, "--input", input.string(), "--dt", "0.016666666666666666",
            "--size", size};
        std::vector<std::string> window = common;
        window.insert(window.end(), {"--renderer", "software", "--stats"});
        window.insert(window.end(), windowArgs.begin(), windowArgs.end());
        RunResult shown = runner.RunWith(window, runner.Path("window"), {"DISPLAY=" + x.display()});
        ASSERT_EQ(shown.exitCode, 0) << shown.err;
        // Most frames drew only where they changed: the comparison is of them.
        const std::string partial = "drawn where they changed ";
        const size_t at = shown.err.find(partial);
        ASSERT_NE(at, std::string::npos) << shown.err;
        EXPECT_GT(std::stoi(shown.err.substr(at + partial.size())), std::stoi(frame) / 2)
            << shown.err;
        std::vector<std::string> headless = common;
        headless.push_back("--headless");
        RunResult drawn = runner.RunWith(headless, runner.Path("headless"), {});
        ASSERT_EQ(drawn.exitCode, 0) << drawn.err;

        std::string a = onlyPng(runner.Path("window")), b = onlyPng(runner.Path("headless"));
        ASSERT_FALSE(a.empty()) << "the window wrote no screenshot: " << shown.err;
        EXPECT_TRUE(a == b) << "the window's screenshot differs from the headless one";
    }
}

TEST(Window, DrawsTheSamePixelsAsAHeadlessRun) {
    expectTheSameScreenshot("540x960");
}

// Twice the canvas: the text is rasterised at twice its size in both.
TEST(Window, DrawsTheSamePixelsAsAHeadlessRunAtTwiceTheCanvasSize) {
    expectTheSameScreenshot("1080x1920");
}

// Scales that are no whole number (4/3 and 7/6): every picture is blended
// up to a size that is no multiple of its own, and the frames that draw only
// what changed draw it clipped. These window runs are unpaced: whether a
// frame waits for its turn changes nothing a run with --dt draws.
TEST(Window, DrawsTheSamePixelsAsAHeadlessRunAtScalesThatAreNotWhole) {
    for (const char* size : {"720x1280", "630x1120"}) {
        SCOPED_TRACE(std::string("size ") + size);
        expectTheSameScreenshot(size, {"--unpaced"});
    }
}

// One line says which renderer draws and why: SDL's software renderer when
// asked for, or where OpenGL would be drawn in software.
TEST(Window, OneLineSaysWhichRendererDraws) {
    VirtualDisplay x;
    TSUZURI_NEED_DISPLAY(x);
    const struct {
        std::vector<std::string> args;
        std::string env, line;
    } cases[] = {
        {{"--renderer", "software"}, "", "software, as --renderer software asks"},
        {{}, "LIBGL_ALWAYS_SOFTWARE=1", "software, as LIBGL_ALWAYS_SOFTWARE says"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        PlayRunner runner;
        std::vector<std::string> args = {"play", "--frames", "2", "-v"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::vector<std::string> env = {"DISPLAY=" + x.display(), "SDL_AUDIODRIVER=dummy"};
        if (!c.env.empty()) env.push_back(c.env);
        RunResult run = runner.RunWith(args, {}, env);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        int lines = 0;
        for (const std::string& line : run.ErrLines())
            if (line.find("the window draws with the renderer ") != std::string::npos) {
                ++lines;
                EXPECT_NE(line.find(c.line), std::string::npos) << line;
            }
        EXPECT_EQ(lines, 1) << run.err;
    }
}

TEST(Window, WithNoDisplayOneLineSuggestsHeadless) {
    PlayRunner runner;
    RunResult run = runner.RunWith({"play", "--frames", "1"}, {},
                                   {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="});
    EXPECT_EQ(run.exitCode, 1);
    std::vector<std::string> lines = run.ErrLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("no display can be opened"), std::string::npos) << run.err;
    EXPECT_NE(lines.back().find("--headless"), std::string::npos) << run.err;
}

// The sound fixture's title plays its BGM from frame 1 and fades it out and
// stops it at frame 156 (2.6 s of game time); the run goes on to 10 s. SDL's
// "disk" audio driver writes the mixed samples to a file as they are played,
// at the pace of the sound card it stands for (signed 16-bit, as opened).
TEST(Window, SoundReachesTheAudioDriverAndStopsWithTheBgm) {
    VirtualDisplay x;
    TSUZURI_NEED_DISPLAY(x);
    PlayRunner runner;
    DiskAudioRun audio = playWithDiskAudio(runner, x,
                                           {"play", PlayRunner::FixtureGame("sound").string(),
                                            "--frames", "600", "--dt", "0.016666666666666666",
                                            "--renderer", "software", "--size", "270x480"});
    ASSERT_EQ(audio.run.exitCode, 0) << audio.run.err;
    if (!audio.available)
        GTEST_SKIP() << "SDL's disk audio driver is not available: " << audio.run.err;
    const std::vector<int16_t>& values = audio.samples;
    // About 44100 stereo frames a second; the first second after the window
    // opened holds the BGM, the last three seconds come well after its stop.
    const size_t perSecond = 2 * 44100;
    ASSERT_GT(values.size(), 6 * perSecond) << "too few samples written";
    auto loudest = [&](size_t from, size_t to) {
        int peak = 0;
        for (size_t i = from; i < to; ++i)
            peak = std::max(peak, std::abs(static_cast<int>(values[i])));
        return peak;
    };
    EXPECT_GT(loudest(0, 2 * perSecond), 1000) << "silent while the BGM plays";
    EXPECT_EQ(loudest(values.size() - 3 * perSecond, values.size()), 0)
        << "not silent after the BGM stopped";
}

// A long BGM is streamed from its file while it plays (the demo's title tune,
// 6.4 s of OGG Vorbis); a sound effect is decoded and played on a channel of
// its own. The title plays the BGM for 3 s, stops it, waits 2 s and plays a
// one-shot SE of 0.5 s. Read in blocks of 0.1 s, the samples are: perhaps
// silence until the window's first frames, the BGM, silence, the SE, silence.
TEST(Window, AStreamedBgmAndASoundEffectAreHeardUntilTheyEnd) {
    VirtualDisplay x;
    TSUZURI_NEED_DISPLAY(x);
    PlayRunner runner;
    const fs::path game = runner.Path("game");
    fs::copy(PlayRunner::FixtureGame("sound"), game, fs::copy_options::recursive);
    fs::remove(game / "Sound/bgm/theme.wav");
    const fs::path theme = game / "Sound/bgm/theme.ogg";
    fs::copy_file(fs::path(TSUZURI_SOURCE_DIR) / "game/Sound/bgm/title.ogg", theme);
    ASSERT_TRUE(tsuzuri::StreamsClip(theme, *tsuzuri::ClipLength(theme)));
    runner.WriteFile("game/Csv/script/script0.csv", "0,14,0,0,0,1,0,0,0,0,0,0\n" // play BGM 0
                                                    "1,21,0,0,0,3,0,0,0,0,0,0\n" // wait 3 s
                                                    "2,15,0,0,0,0,0,0,0,0,0,0\n" // stop the BGM
                                                    "3,21,0,0,0,2,0,0,0,0,0,0\n" // wait 2 s
                                                    "4,18,0,0,0,1,0,0,0,0,0,0\n" // play SE 0
                                                    "5,21,0,0,0,3600,0,0,0,0,0,0\n"); // wait
    DiskAudioRun audio =
        playWithDiskAudio(runner, x,
                          {"play", game.string(), "--frames", "480", "--dt", "0.016666666666666666",
                           "--renderer", "software", "--size", "270x480"});
    ASSERT_EQ(audio.run.exitCode, 0) << audio.run.err;
    if (!audio.available)
        GTEST_SKIP() << "SDL's disk audio driver is not available: " << audio.run.err;

    // One letter a block of 0.1 s (stereo at 44.1 kHz): L loud, S silent,
    // q faint.
    const std::vector<int16_t>& values = audio.samples;
    const size_t block = 2 * 4410;
    std::string blocks;
    for (size_t from = 0; from + block <= values.size(); from += block) {
        int peak = 0;
        for (size_t i = from; i < from + block; ++i)
            peak = std::max(peak, std::abs(static_cast<int>(values[i])));
        blocks += peak > 1000 ? 'L' : peak == 0 ? 'S' : 'q';
    }
    const std::vector<std::pair<char, int>> runs = runsFromTheFirstSound(blocks);
    ASSERT_EQ(runs.size(), 4u) << "blocks of 0.1 s: " << blocks;
    EXPECT_EQ(runs[0].first, 'L') << blocks;
    EXPECT_GE(runs[0].second, 25) << "the BGM plays for 3 s: " << blocks;
    EXPECT_LE(runs[0].second, 60) << "the BGM stops: " << blocks;
    EXPECT_EQ(runs[1].first, 'S') << blocks;
    EXPECT_GE(runs[1].second, 15) << "2 s of silence after the BGM: " << blocks;
    EXPECT_EQ(runs[2].first, 'L') << blocks;
    EXPECT_GE(runs[2].second, 3) << "the SE is heard for 0.5 s: " << blocks;
    EXPECT_LE(runs[2].second, 10) << "the SE ends: " << blocks;
    EXPECT_EQ(runs[3].first, 'S') << blocks;
    EXPECT_GE(runs[3].second, 10) << "silence after the SE: " << blocks;
}

// --to in the window: the frames of the path up to the row run at once,
// undrawn, and the window goes on from there with the story where the path
// left it (the trace of the window run holds the path's presses and the row).
TEST(Window, ToOpensTheWindowWhereThePathRunsTheRow) {
    VirtualDisplay x;
    TSUZURI_NEED_DISPLAY(x);
    PlayRunner runner;
    const fs::path trace = runner.Path("trace.jsonl");
    RunResult run =
        runner.RunWith({"play", PlayRunner::FixtureGame("paths").string(), "--to", "2:0", "-v",
                        "--frames", "240", "--renderer", "software", "--trace", trace.string()},
                       {}, {"DISPLAY=" + x.display(), "SDL_AUDIODRIVER=dummy"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("--to: chapter 2, row 0 is reached after 193 frames along the path "
                           "of answers 1"),
              std::string::npos)
        << run.err;
    std::vector<std::string> inputs;
    bool reached = false;
    uint64_t lastFrame = 0;
    std::istringstream lines(PlayRunner::ReadBytes(trace));
    for (std::string line; std::getline(lines, line);) {
        nlohmann::json event = nlohmann::json::parse(line);
        lastFrame = event["frame"];
        if (event["event"] == "input") inputs.push_back(event["action"]);
        if (event["event"] == "row" && event["chapter"] == 2 && event["index"] == 0) reached = true;
    }
    EXPECT_EQ(inputs, (std::vector<std::string>{"key:down", "key:space"}));
    EXPECT_TRUE(reached);
    EXPECT_EQ(lastFrame, 240u);
}

// Each clip format besides OGG Vorbis and WAV plays in the window: a BGM of
// 5 s (streamed from its file) for 1.5 s, then after 1 s of silence an SE of
// 0.5 s (decoded whole by the mixer), both in the format.
TEST(Window, EveryClipFormatIsHeard) {
    VirtualDisplay x;
    TSUZURI_NEED_DISPLAY(x);
    for (const char* extension : {".oga", ".opus", ".flac", ".mp3"}) {
        SCOPED_TRACE(extension);
        PlayRunner runner;
        const fs::path game = runner.Path("game");
        fs::copy(PlayRunner::FixtureGame("sound"), game, fs::copy_options::recursive);
        fs::remove(game / "Sound/bgm/theme.wav");
        fs::remove(game / "Sound/se/click.wav");
        ASSERT_TRUE(WriteEncodedClip(game / (std::string("Sound/bgm/theme") + extension), 5));
        ASSERT_TRUE(WriteEncodedClip(game / (std::string("Sound/se/click") + extension), 0.5));
        runner.WriteFile("game/Csv/script/script0.csv",
                         "0,14,0,0,0,1,0,0,0,0,0,0\n"      // play BGM 0
                         "1,21,0,0,0,1.5,0,0,0,0,0,0\n"    // wait 1.5 s
                         "2,15,0,0,0,0,0,0,0,0,0,0\n"      // stop the BGM
                         "3,21,0,0,0,1,0,0,0,0,0,0\n"      // wait 1 s
                         "4,18,0,0,0,1,0,0,0,0,0,0\n"      // play SE 0
                         "5,21,0,0,0,3600,0,0,0,0,0,0\n"); // wait
        DiskAudioRun audio = playWithDiskAudio(runner, x,
                                               {"play", game.string(), "--frames", "300", "--dt",
                                                "0.016666666666666666", "--renderer", "software",
                                                "--size", "270x480"});
        ASSERT_EQ(audio.run.exitCode, 0) << audio.run.err;
        if (!audio.available)
            GTEST_SKIP() << "SDL's disk audio driver is not available: " << audio.run.err;
        EXPECT_EQ(audio.run.err.find("warning"), std::string::npos) << audio.run.err;
        const std::vector<int16_t>& values = audio.samples;
        const size_t block = 2 * 4410;
        std::string blocks;
        for (size_t from = 0; from + block <= values.size(); from += block) {
            int peak = 0;
            for (size_t i = from; i < from + block; ++i)
                peak = std::max(peak, std::abs(static_cast<int>(values[i])));
            blocks += peak > 1000 ? 'L' : peak == 0 ? 'S' : 'q';
        }
        std::vector<std::pair<char, int>> runs = runsFromTheFirstSound(blocks);
        // The BGM, silence, the SE, silence.
        std::string letters;
        for (const auto& [letter, length] : runs)
            letters += letter;
        EXPECT_EQ(letters, "LSLS") << "blocks of 0.1 s: " << blocks;
        if (runs.size() == 4) {
            EXPECT_GE(runs[0].second, 12) << "the BGM plays for 1.5 s: " << blocks;
            EXPECT_LE(runs[0].second, 30) << "the BGM stops: " << blocks;
            EXPECT_GE(runs[2].second, 3) << "the SE is heard for 0.5 s: " << blocks;
            EXPECT_LE(runs[2].second, 10) << "the SE ends: " << blocks;
        }
    }
}
