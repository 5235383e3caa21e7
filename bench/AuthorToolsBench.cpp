// The author tools on the bundled game: `check` (goal under 50 ms) and
// `explore` of every path (goal under 2 s), as the commands do them,
// without printing.
#include "app/StoryLoad.h"
#include "author/StoryCheck.h"
#include "author/StoryGraph.h"
#include "commands/Explorer.h"
#include "commands/ProcessPool.h"

#include <benchmark/benchmark.h>

using namespace tsuzuri;

namespace {

// Times the two author commands on the game folder fixed at compile time. Each check iteration
// loads the story again, then builds its graph and checks it, so reading the files is part of the
// time. The explore runs share one set of options.
const std::filesystem::path BundledGame = TSUZURI_SOURCE_DIR "/game";

void BM_CheckBundledGame(benchmark::State& state) {
    for (auto _ : state) {
        size_t problems = 0;
        // Each message logged while loading counts as a problem, whatever its level.
        auto story = LoadStory(BundledGame, [&](LogLevel, std::string_view) { ++problems; });
        StoryGraph graph = BuildStoryGraph((*story)->input);
        StoryCheckInput input;
        // The input points into the story and the graph, so both must outlive CheckStory.
        input.story = &(*story)->input;
        input.graph = &graph;
        for (int32_t chapter = 0; chapter < 6; ++chapter)
            input.scriptFiles[chapter] = (*story)->scriptFiles[chapter];
        input.scenarioFile = (*story)->scenarioFile;
        input.scenarioRows = (*story)->scenarioRows;
        problems += CheckStory(input).size();
        benchmark::DoNotOptimize(problems);
    }
}
BENCHMARK(BM_CheckBundledGame)->Unit(benchmark::kMillisecond);

void BM_ExploreBundledGame(benchmark::State& state) {
    ExploreOptions options;
    options.gameDir = BundledGame;
    options.jobs = static_cast<int>(ProcessPool::UsableProcessors());
    size_t paths = 0;
    for (auto _ : state) {
        ExploreReport report = Explore(options);
        paths = report.paths.size();
        benchmark::DoNotOptimize(paths);
    }
    // Set after the loop, so it reports the last run's path count, not a sum.
    state.counters["paths"] = static_cast<double>(paths);
}
BENCHMARK(BM_ExploreBundledGame)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
