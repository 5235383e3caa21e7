/*
 * Measures how fast text is laid out in a box of a given width, and how fast an installed font is
 * looked up again. The layout cases each pass a fixed text and a width to one shared routine,
 * which builds the settings, lays the text out once untimed and then times the repeats. The font
 * lookup runs first in each case, and a failure there skips the benchmark before its timed loop.
 */
#include "platform/ui/TextLayout.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace tsuzuri;

namespace {

// Returns null after marking the state as skipped, so callers must return before they start
// timing.
std::shared_ptr<Font> JapaneseFont(benchmark::State& state) {
    Result<std::shared_ptr<Font>> font = Font::ResolveInstalled("");
    if (!font) state.SkipWithError(("no Japanese font: " + font.error()).c_str());
    return font ? *font : nullptr;
}

// Lays `text` out again and again in a warmed generator, and reports the time per line.
void LayOut(benchmark::State& state, std::u16string_view text, float widthInCells) {
    std::shared_ptr<Font> font = JapaneseFont(state);
    if (!font) return;
    TextSettings settings;
    settings.font = font;
    settings.fontSize = 24;
    settings.width = widthInCells * 24;
    settings.height = 120;
    TextGenerator gen;
    // This untimed pass keeps first-use work, such as filling buffers, out of the measured loop.
    gen.Populate(text, settings, {255, 255, 255, 255});
    for (auto _ : state) {
        gen.Populate(text, settings, {255, 255, 255, 255});
        benchmark::DoNotOptimize(gen.verts().data());
    }
    const auto lines = static_cast<double>(gen.lines().size());
    state.counters["lines"] = lines;
    // The inverted rate is elapsed time divided by lines times iterations: 3 lines over 1000
    // iterations in 6 ms give 2 µs.
    state.counters["perLine"] =
        benchmark::Counter(lines * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_WrappedPageOf60Characters(benchmark::State& state) {
    static const std::u16string text =
        u"放課後の教室には誰もいなかった。窓から差し込む夕日が、机の影を長く伸ばしている。"
        u"僕は鞄を手に取り、静かに扉を開けた。";
    LayOut(state, text, 22);
}
BENCHMARK(BM_WrappedPageOf60Characters);

void BM_ThreeLinePageWithMarkup(benchmark::State& state) {
    static const std::u16string text =
        u"「……待って。<color=#ff8080>その鍵</color>、どこで見つけたの？」\n"
        u"彼女の声は、ほんの少しだけ震えていた。\n"
        u"僕は答えられずに、<color=#80c0ffcc>古い地図</color>を握りしめる。";
    LayOut(state, text, 30);
}
BENCHMARK(BM_ThreeLinePageWithMarkup);

void BM_LatinParagraphWordWrap(benchmark::State& state) {
    static const std::u16string text =
        u"The quick brown fox jumps over the lazy dog while the evening bell rings "
        u"somewhere far beyond the quiet hills.";
    LayOut(state, text, 14);
}
BENCHMARK(BM_LatinParagraphWordWrap);

void BM_ResolveCachedFont(benchmark::State& state) {
    if (!JapaneseFont(state)) return;
    for (auto _ : state)
        benchmark::DoNotOptimize(Font::ResolveInstalled(""));
}
BENCHMARK(BM_ResolveCachedFont);

} // namespace
