// Drawing and playing the bundled game headless: one frame of its main
// scene drawn with the software renderer at the canvas size (goal: under
// 2 ms) and at twice it (1080 x 1920, text rasterised at twice its size),
// that frame encoded as a PNG file, and the whole game played to its end
// with the demo's presses (reported as frames per second); and the blending
// of one outlined character's glyphs onto the window's pixels (the outline's
// copies in black, then the face), as a typed character is drawn.
#include "app/GameConfig.h"
#include "app/Scenes.h"
#include "core/GameLayout.h"
#include "core/PlayData.h"
#include "platform/engine/Engine.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/sdl/GlyphBlend.h"
#include "platform/services/Resources.h"
#include "platform/ui/ImageWidget.h"
#include "script/ScriptManager.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

using namespace tsuzuri;

namespace {

const std::filesystem::path Game = TSUZURI_BUNDLED_GAME_DIR;

struct BundledGame {
    std::unique_ptr<Engine> engine;
    std::string error;

    explicit BundledGame(const std::string& inputText, int32_t width = GameLayout::CanvasWidth,
                         int32_t height = GameLayout::CanvasHeight) {
        ScriptManager::ResetClassState();
        PlayData::ResetClassState();
        Result<GameConfig> config = GameConfig::Load(Game);
        if (!config) {
            error = config.error();
            return;
        }
        Result<InputScript> input =
            InputScript::Parse(inputText, "input", GameLayout::InputButtons);
        if (!input) {
            error = input.error();
            return;
        }
        engine = std::make_unique<Engine>(
            MakeHeadlessPlatform(width, height, 1.0 / 60, std::move(*input)),
            std::make_unique<Resources>(Game), PrefStore::InMemory(), EngineSettings{});
        engine->log().toStandardError = false;
        if (Result<void> registered = RegisterGameScenes(*engine, *config); !registered) {
            error = registered.error();
            engine.reset();
        }
    }
};

// The main scene with a page typed on each screen and the page icon
// blinking, and both backgrounds shown.
void showMainScene(Engine& engine) {
    engine.StartScene("main");
    for (int i = 0; i < 300; ++i)
        engine.RunFrame();
    // Both backgrounds shown, with the game's first picture when it has one.
    std::string picture;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(Game / "Image/bg", ec))
        if (entry.path().extension() == ".png" &&
            (picture.empty() || entry.path().stem().string() < picture))
            picture = entry.path().stem().string();
    if (!picture.empty())
        for (const char* path : GameLayout::ImagePaths)
            if (ImageWidget* image = engine.Find(path)->GetComponent<ImageWidget>()) {
                image->SetSprite("Image/bg/" + picture);
                image->SetEnabled(true);
            }
    engine.DrawFrame(); // decodes the pictures and fills the glyph atlas once
}

// The main scene drawn at state.range(0) x state.range(1) pixels.
void BM_DrawMainSceneFrame(benchmark::State& state) {
    BundledGame game("", static_cast<int32_t>(state.range(0)),
                     static_cast<int32_t>(state.range(1)));
    if (!game.engine) {
        state.SkipWithError(game.error.c_str());
        return;
    }
    Engine& engine = *game.engine;
    showMainScene(engine);
    for (auto _ : state)
        engine.DrawFrame();
}
BENCHMARK(BM_DrawMainSceneFrame)
    ->Args({GameLayout::CanvasWidth, GameLayout::CanvasHeight})
    ->Args({2 * GameLayout::CanvasWidth, 2 * GameLayout::CanvasHeight})
    ->Unit(benchmark::kMillisecond);

// That frame, at the canvas size, encoded as a PNG file (a screenshot, a
// page of `sheet`); "bytes" is the file's size.
void BM_EncodeMainSceneFrame(benchmark::State& state) {
    BundledGame game("");
    if (!game.engine) {
        state.SkipWithError(game.error.c_str());
        return;
    }
    Engine& engine = *game.engine;
    showMainScene(engine);
    const PixelImage pixels = engine.renderer().ReadPixels();
    size_t bytes = 0;
    for (auto _ : state) {
        Result<std::vector<uint8_t>> png = engine.renderer().EncodePng(pixels);
        if (!png) {
            state.SkipWithError(png.error().c_str());
            return;
        }
        bytes = png->size();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeMainSceneFrame)->Unit(benchmark::kMillisecond);

// The whole demo, start-up scene to the end, with game/autoplay.txt.
void BM_PlayBundledGameToItsEnd(benchmark::State& state) {
    Result<std::string> input = Resources::ReadFile(Game / "autoplay.txt");
    if (!input) {
        state.SkipWithError("no game/autoplay.txt");
        return;
    }
    uint64_t frames = 0;
    for (auto _ : state) {
        BundledGame game(*input);
        if (!game.engine) {
            state.SkipWithError(game.error.c_str());
            return;
        }
        Engine& engine = *game.engine;
        engine.StartScene(GameLayout::StartupScene);
        // As `tsuzuri play` does: until the input is used up and nothing has
        // happened for 600 seconds of game time.
        uint64_t activity = engine.activityCount();
        double lastActivity = 0;
        while (!engine.quitRequested()) {
            double time = engine.clock().time;
            engine.RunFrame();
            if (engine.activityCount() != activity) {
                activity = engine.activityCount();
                lastActivity = time;
            } else if (engine.InputExhausted() && engine.clock().time - lastActivity >= 600) {
                break;
            }
        }
        frames += engine.clock().frame;
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlayBundledGameToItsEnd)->Unit(benchmark::kMillisecond);

// A 48-pixel glyph's coverage (a ring: clear outside, solid inside, a soft
// edge between) blended 20 times at the offsets of an outline in black, and
// once in white, onto an XRGB picture.
void BM_BlendOutlinedGlyph(benchmark::State& state) {
    constexpr int Side = 48, Width = 96;
    std::vector<uint8_t> coverage(Side * Side);
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x) {
            const float r =
                std::hypot(static_cast<float>(x) - 23.5f, static_cast<float>(y) - 23.5f);
            const float v =
                std::abs(r - 14) < 4 ? 1 : std::max(0.0f, 1 - (std::abs(r - 14) - 4) / 3);
            coverage[static_cast<size_t>(y * Side + x)] = static_cast<uint8_t>(v * 255);
        }
    std::vector<uint32_t> target(static_cast<size_t>(Width) * Width);
    for (size_t i = 0; i < target.size(); ++i)
        target[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFFu;
    for (auto _ : state) {
        for (int i = 0; i < 20; ++i) {
            const int dx = 24 + static_cast<int>(std::lround(3 * std::cos(i * 0.314))),
                      dy = 24 + static_cast<int>(std::lround(3 * std::sin(i * 0.314)));
            BlendGlyph(GlyphBlendRule::Generic, 0x000000, coverage.data(), Side, Side, Side,
                       &target[static_cast<size_t>(dy) * Width + dx], Width * 4, false);
        }
        BlendGlyph(GlyphBlendRule::PixelAlpha, 0xFFFFFF, coverage.data(), Side, Side, Side,
                   &target[24 * Width + 24], Width * 4, false);
        benchmark::DoNotOptimize(target.data());
    }
}
BENCHMARK(BM_BlendOutlinedGlyph)->Unit(benchmark::kMicrosecond);

} // namespace
