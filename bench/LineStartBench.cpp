// The line-start pass on one very long scenario text: the cost must grow with
// the text, not with the text times the number of fixes.
#include "bench/BenchGame.h"

#include "text/ScenarioManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

using namespace tsuzuri;
using tsuzuri::bench::BenchGame;

namespace {

// Running text with a mark every few characters, so that many wrapped lines
// begin with one and need a fix.
std::u16string LongRow(size_t length) {
    static const std::u16string sentences[] = {
        u"放課後の教室には誰もいなかった。",
        u"窓から差し込む夕日が、机の影を長く伸ばしている。",
        u"僕は鞄を手に取り、静かに扉を開けた。",
        u"「……待って。その鍵、どこで見つけたの？」",
        u"彼女の声は、ほんの少しだけ震えていた。",
        u"雨上がりの空に、薄い虹がかかっていた。",
    };
    std::u16string text;
    for (size_t k = 0; text.size() < length; ++k)
        text += sentences[k % std::size(sentences)];
    text.resize(length);
    return text;
}

// Goal: under 50 ms for a row of 120,000 characters.
void BM_LineStartPassOn120000Characters(benchmark::State& state) {
    BenchGame game;
    game.WriteScript(1, {"0,36,0,0,0,0,0,0,0,0,0,0"});
    game.Start();
    auto* scenario = game.Find<ScenarioManager>("ScenarioManager");
    if (game.SkipOnError(state)) return;
    if (!scenario) {
        state.SkipWithError("no text display");
        return;
    }
    const std::u16string row = LongRow(static_cast<size_t>(state.range(0)));
    std::u16string& text = scenario->scenarioData[0].scenarioText_Up;
    for (auto _ : state) {
        text = row;
        scenario->setKinsokuNewPageText(0, true);
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["fixes"] = static_cast<double>(text.size() - row.size());
}
BENCHMARK(BM_LineStartPassOn120000Characters)->Arg(120000)->Unit(benchmark::kMillisecond);

} // namespace
