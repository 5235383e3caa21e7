// The text display's scenario table: loading a full table, whose preparation
// lays out both texts of every row for the line-start rule, and laying out
// the prepared pages in the real screen box.
#include "bench/BenchGame.h"

#include "platform/ui/TextLayout.h"
#include "platform/ui/TextWidget.h"
#include "text/ScenarioManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>

using namespace tsuzuri;
using tsuzuri::bench::BenchGame;

namespace {

constexpr int Rows = ScenarioManager::DataNumMax;

// Sentences of running text; none holds a comma of the table.
constexpr const char* Sentences[] = {
    "放課後の教室には誰もいなかった。",         "窓から差し込む夕日が、机の影を長く伸ばしている。",
    "僕は鞄を手に取り、静かに扉を開けた。",     "「……待って。その鍵、どこで見つけたの？」",
    "彼女の声は、ほんの少しだけ震えていた。",   "駅前の商店街は、いつもより人が多い。",
    "遠くで電車の音がして、僕は顔を上げた。",   "「明日も、ここで会えるよね。」",
    "答えは出ないまま、時間だけが過ぎていく。", "雨上がりの空に、薄い虹がかかっていた。",
    "水族館の青い光の中で、彼女は笑った。",     "僕たちは、何も言わずに並んで歩いた。",
};
constexpr size_t SentenceCount = std::size(Sentences);

// Code units of a UTF-8 text made of BMP characters only.
size_t Utf16Length(const std::string& utf8) {
    return static_cast<size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

struct Table {
    std::string csv;
    int64_t authorBreaks = 0; // "#n" markers in the table
};

// 800 rows, each text of 40 to 80 characters drawn from the sentences; one
// text in four has an author's line break between two sentences.
Table MakeTable() {
    Table table;
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    auto text = [&] {
        const size_t target = 40 + next() % 41;
        const bool breakLine = next() % 4 == 0;
        std::string out;
        size_t length = 0;
        while (true) {
            std::string sentence = Sentences[next() % SentenceCount];
            const size_t add = Utf16Length(sentence) + (breakLine && length > 0 ? 2 : 0);
            if (length >= 40 && length + add > 80) break;
            if (length + add > 80) continue;
            if (breakLine && length > 0) {
                out += "#n";
                ++table.authorBreaks;
            }
            out += sentence;
            length += add;
            if (length >= target) break;
        }
        return out;
    };
    for (int i = 0; i < Rows; ++i)
        table.csv += std::to_string(i) + ",0," + text() + ",0," + text() + "\n";
    return table;
}

// Line feeds in the prepared texts: the author's breaks plus those the line-start rule added.
int64_t LineFeeds(const ScenarioManager& scenario) {
    int64_t count = 0;
    for (const ScenarioManager::ScenariolData& row : scenario.scenarioData)
        count += std::count(row.scenarioText_Up.begin(), row.scenarioText_Up.end(), u'\n') +
                 std::count(row.scenarioText_Down.begin(), row.scenarioText_Down.end(), u'\n');
    return count;
}

// Goal: under 20 ms for the whole table.
void BM_LoadScenario800Rows(benchmark::State& state) {
    BenchGame game;
    game.WriteScript(1, {"0,36,0,0,0,0,0,0,0,0,0,0"});
    game.Start();
    const Table table = MakeTable();
    game.Write("Csv/scenario/scenario.csv", table.csv);
    auto* scenario = game.Find<ScenarioManager>("ScenarioManager");
    if (game.SkipOnError(state)) return;
    if (!scenario) {
        state.SkipWithError("no text display");
        return;
    }
    for (auto _ : state) {
        scenario->LoadScenarioDataCsv(ScenarioManager::ScenarioTablePath);
        benchmark::DoNotOptimize(scenario->scenarioData.data());
    }
    if (game.SkipOnError(state)) return;
    if (scenario->scenarioData[Rows - 1].scenarioText_Down.empty())
        state.SkipWithError("the table did not load whole");
    state.counters["per_row"] = benchmark::Counter(
        Rows, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["rule_breaks"] = static_cast<double>(LineFeeds(*scenario) - table.authorBreaks);
}
BENCHMARK(BM_LoadScenario800Rows)->Unit(benchmark::kMillisecond);

// Goal: under 2 µs per line. Every prepared text of the table, laid out in
// the upper screen's box with the scene's font, as the typing and the icons
// read it.
void BM_LayOutEveryPreparedPage(benchmark::State& state) {
    BenchGame game;
    game.WriteScript(1, {"0,36,0,0,0,0,0,0,0,0,0,0"});
    game.Write("Csv/scenario/scenario.csv", MakeTable().csv);
    game.Start();
    auto* scenario = game.Find<ScenarioManager>("ScenarioManager");
    auto* widget = game.Find<TextWidget>("Canvas/Screen_Up/Text");
    if (game.SkipOnError(state)) return;
    if (!scenario || !widget) {
        state.SkipWithError("no text display or screen text");
        return;
    }
    const TextSettings settings = widget->Settings();
    TextGenerator gen;
    int64_t lines = 0;
    for (const ScenarioManager::ScenariolData& row : scenario->scenarioData)
        for (const std::u16string* text : {&row.scenarioText_Up, &row.scenarioText_Down}) {
            gen.Populate(*text, settings, {255, 255, 255, 255});
            lines += static_cast<int64_t>(gen.lines().size());
        }
    for (auto _ : state)
        for (const ScenarioManager::ScenariolData& row : scenario->scenarioData) {
            gen.Populate(row.scenarioText_Up, settings, {255, 255, 255, 255});
            benchmark::DoNotOptimize(gen.verts().data());
            gen.Populate(row.scenarioText_Down, settings, {255, 255, 255, 255});
            benchmark::DoNotOptimize(gen.verts().data());
        }
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["per_line"] = benchmark::Counter(static_cast<double>(lines),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}
BENCHMARK(BM_LayOutEveryPreparedPage)->Unit(benchmark::kMillisecond);

} // namespace
