// The script engine: loading a full chapter script, and the interpreter's
// per-frame step while it waits, while a row is held back by its gate, and
// while it runs a flow row every frame.
#include "bench/BenchGame.h"

#include "script/ScriptManager.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace tsuzuri;
using tsuzuri::bench::BenchGame;

namespace {

constexpr int Rows = ScriptManager::ScriptDataNumMax;

// A chapter of 1000 rows in the mix a story script has: text, waits, images,
// sound and conditional jumps, with real-valued arguments where commands take them.
std::vector<std::string> FullChapter() {
    std::vector<std::string> rows;
    rows.reserve(Rows);
    for (int i = 0; i < Rows; ++i) {
        const std::string n = std::to_string(i);
        const std::string page = std::to_string(i % 800);
        const std::string ahead = std::to_string((i + 7) % Rows);
        switch (i % 10) {
        case 0:
            rows.push_back(n + ",0,0," + page + ",0,0,0,0,0,0,0,0");
            break;
        case 1:
            rows.push_back(n + ",1,1," + page + ",0,0,0,0,0,0,0,0");
            break;
        case 2:
            rows.push_back(n + ",36,0,0,0,0,0,0,0,0,0,0");
            break;
        case 3:
            rows.push_back(n + ",21,0,0,0,0.5,0,0,0,0,0,0");
            break;
        case 4:
            rows.push_back(n + ",12,0,14,0,1.25,0,0,0,0,0,0");
            break;
        case 5:
            rows.push_back(n + ",14,3,0,0,0.8,0,0,0,0,0,0");
            break;
        case 6:
            rows.push_back(n + ",23,17,0,0,2,0,0," + ahead + ",0,0,0");
            break;
        case 7:
            rows.push_back(n + ",33,22,0,0,1,0,0,0,0,0,0");
            break;
        case 8:
            rows.push_back(n + ",8,1,3,0,0,0,0,0,0,0,0");
            break;
        default:
            rows.push_back(n + ",18,5,0,0,1,0,0,0,0,0,0");
            break;
        }
    }
    return rows;
}

// Goal: the whole load under 1 ms.
void BM_LoadScript1000Rows(benchmark::State& state) {
    BenchGame game;
    game.WriteScript(1, {"0,36,0,0,0,0,0,0,0,0,0,0"});
    game.Start();
    game.WriteScript(1, FullChapter());
    if (game.SkipOnError(state)) return;
    for (auto _ : state) {
        ScriptManager::LoadScriptDataCsv("Csv/script/script1");
        benchmark::DoNotOptimize(ScriptManager::scriptData.data());
    }
    if (game.SkipOnError(state)) return;
    if (ScriptManager::loadedRowLimit != Rows || ScriptManager::scriptData[999].num != 999)
        state.SkipWithError("the script did not load whole");
    state.counters["per_row"] = benchmark::Counter(
        Rows, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoadScript1000Rows)->Unit(benchmark::kMicrosecond);

// Calls the interpreter's step alone, as the frame's per-frame phase does.
void StepInterpreter(benchmark::State& state, ScriptManager& script) {
    for (auto _ : state) {
        script.Update();
        benchmark::ClobberMemory();
    }
}

// Goal: an idle step under 100 ns.
void BM_StepInClickWait(benchmark::State& state) {
    BenchGame game;
    game.WriteScript(1, {"0,36,0,0,0,0,0,0,0,0,0,0"});
    game.Start();
    game.Frames(2);
    auto* script = game.Find<ScriptManager>("ScriptManager");
    if (game.SkipOnError(state)) return;
    if (!script || ScriptManager::gameData.status != ScriptManager::GameStatus::ClickWait) {
        state.SkipWithError("the interpreter is not in a click wait");
        return;
    }
    StepInterpreter(state, *script);
}
BENCHMARK(BM_StepInClickWait);

// Goal: under 100 ns. The upper screen types its page, so the lower screen's
// text row is tried, refused by its gate and tried again on every step.
void BM_StepRetriesGatedRow(benchmark::State& state) {
    BenchGame game;
    game.Write("Csv/scenario/scenario.csv",
               "0,0,放課後の教室には誰もいなかった。窓から差し込む夕日が、机の影を長く伸ばしている"
               "。,0,僕は鞄を手に取り、静かに扉を開けた。\n");
    game.WriteScript(1, {"0,0,0,0,0,0,0,0,0,0,0,0", "1,1,1,0,0,0,0,0,0,0,0,0"});
    game.Start();
    game.Frames(3);
    auto* script = game.Find<ScriptManager>("ScriptManager");
    if (game.SkipOnError(state)) return;
    auto held = [] {
        return ScriptManager::gameData.status == ScriptManager::GameStatus::None &&
               ScriptManager::gameData.index == 1;
    };
    if (!script || !held()) {
        state.SkipWithError("the lower screen's row is not held by its gate");
        return;
    }
    StepInterpreter(state, *script);
    if (!held()) state.SkipWithError("the gated row ran during the benchmark");
}
BENCHMARK(BM_StepRetriesGatedRow);

// A flow row per step: the row runs and is counted as run (a `row` event).
void StepFlowRows(benchmark::State& state, const std::vector<std::string>& rows, bool traced) {
    BenchGame game;
    if (traced) game.TraceToNull();
    game.WriteScript(1, rows);
    game.Start();
    game.Frames(1);
    auto* script = game.Find<ScriptManager>("ScriptManager");
    if (game.SkipOnError(state)) return;
    if (!script) {
        state.SkipWithError("no interpreter");
        return;
    }
    StepInterpreter(state, *script);
    if (game.SkipOnError(state)) return;
    if (ScriptManager::gameData.index >= static_cast<int32_t>(rows.size()))
        state.SkipWithError("the interpreter left the loop");
}

void BM_StepJumpRow(benchmark::State& state) {
    StepFlowRows(state, {"0,22,0,0,0,0,0,0,0,0,0,0"}, false);
}
BENCHMARK(BM_StepJumpRow);

// Alternates flagOn of slot 3 and a jump back to it; the time is per step.
void BM_StepFlagAndJumpRows(benchmark::State& state) {
    StepFlowRows(state, {"0,29,3,0,0,0,0,0,0,0,0,0", "1,22,0,0,0,0,0,0,0,0,0,0"}, false);
}
BENCHMARK(BM_StepFlagAndJumpRows);

// The same with the trace written (to /dev/null), as with `--trace`.
void BM_StepJumpRowTraced(benchmark::State& state) {
    StepFlowRows(state, {"0,22,0,0,0,0,0,0,0,0,0,0"}, true);
}
BENCHMARK(BM_StepJumpRowTraced);

// For context: a whole headless frame of the story scene resting in a click wait.
void BM_WholeFrameInClickWait(benchmark::State& state) {
    BenchGame game;
    game.WriteScript(1, {"0,36,0,0,0,0,0,0,0,0,0,0"});
    game.Start();
    game.Frames(2);
    if (game.SkipOnError(state)) return;
    for (auto _ : state)
        game.engine().RunFrame();
}
BENCHMARK(BM_WholeFrameInClickWait);

} // namespace
