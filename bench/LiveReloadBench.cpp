// play --watch's reload of the bundled game: the demo played along
// game/autoplay.txt for a number of frames (one minute of reading, and the
// whole story), then built again from its unchanged files and replayed to
// where it stood, the trial in its own process included. The window waits
// this long after a save.
#include "app/GameConfig.h"
#include "app/Scenes.h"
#include "commands/LiveReload.h"
#include "core/GameLayout.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/services/Resources.h"

#include <benchmark/benchmark.h>

using namespace tsuzuri;

namespace {

const std::filesystem::path BundledGame = TSUZURI_SOURCE_DIR "/game";

std::unique_ptr<LiveReload> playedDemo(uint64_t frames) {
    Result<std::string> text = Resources::ReadFile((BundledGame / "autoplay.txt").string());
    Result<InputScript> input =
        InputScript::Parse(text ? *text : "", "autoplay", GameLayout::InputButtons);
    auto make = [](Platform parts, bool, const LiveReload::Prepare& prepare) -> Result<LiveGame> {
        GameConfig config = TRY(GameConfig::Load(BundledGame));
        parts.ads = std::make_unique<SimulatedAdNetwork>(config.adverts.simulation);
        LiveGame game;
        game.engine = std::make_unique<Engine>(
            std::move(parts), std::make_unique<Resources>(BundledGame), PrefStore::InMemory());
        game.reader = std::make_shared<ReaderSession>();
        game.engine->log().toStandardError = false;
        prepare(*game.engine, *game.reader);
        TRY(RegisterGameScenes(*game.engine, config, game.reader));
        game.engine->StartScene(GameLayout::StartupScene);
        return game;
    };
    auto live = std::make_unique<LiveReload>(
        MakeHeadlessPlatform(GameLayout::CanvasWidth, GameLayout::CanvasHeight, 1.0 / 60,
                             input ? *input : InputScript{}),
        make,
        [] { return MakeHeadlessPlatform(GameLayout::CanvasWidth, GameLayout::CanvasHeight); });
    if (!live->Start()) return nullptr;
    for (uint64_t i = 0; i < frames; ++i)
        live->RunFrame();
    return live;
}

void BM_ReloadDemo(benchmark::State& state) {
    const auto frames = static_cast<uint64_t>(state.range(0));
    std::unique_ptr<LiveReload> live = playedDemo(frames);
    if (!live) {
        state.SkipWithError("the demo did not start");
        return;
    }
    for (auto _ : state) {
        LiveReload::Outcome outcome = live->Reload();
        if (!outcome.reloaded || outcome.frame != frames) {
            state.SkipWithError("the demo did not reload to where it stood");
            return;
        }
    }
    state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_ReloadDemo)->Arg(3600)->Arg(9000)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
