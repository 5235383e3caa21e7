// What the fuzz targets share: a headless engine over the bundled game whose
// tables are served from memory, so a run reads and writes no file, and a
// log that keeps nothing (a target runs millions of times).
#pragma once

#include "app/GameConfig.h"
#include "app/Scenes.h"
#include "core/GameLayout.h"
#include "core/PlayData.h"
#include "platform/engine/Engine.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/services/MemoryResources.h"
#include "script/ScriptManager.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace tsuzuri::fuzz {

inline std::string_view AsText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Stops the run with a message that libFuzzer reports as a crash, with the input.
[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
}

// The bundled game's tables, read once, so that a run finds them in memory.
inline void ServeBundledTables(MemoryResources& resources) {
    const std::filesystem::path dir = TSUZURI_BUNDLED_GAME_DIR;
    for (int chapter = 0; chapter < ScriptManager::ChapterNum; ++chapter) {
        std::string path = GameLayout::ChapterScriptPath(chapter);
        if (auto text = Resources::ReadFile(dir / (path + ".csv")))
            resources.SetText(path, std::move(*text));
    }
    if (auto text = Resources::ReadFile(dir / "Csv/scenario/scenario.csv"))
        resources.SetText("Csv/scenario/scenario", std::move(*text));
}

// A press of every control in turn, every eighth frame up to `frames`: the
// keys and the on-screen buttons, so that waits for a click or a choice end.
inline InputScript SteadyPresses(int frames) {
    static const char* actions[] = {"key:space", "tap:down",   "tap:up",
                                    "key:down",  "tap:select", "key:up"};
    std::string text;
    for (int frame = 8, i = 0; frame < frames; frame += 8, ++i)
        text += std::to_string(frame) + " " + actions[i % 6] + "\n";
    Result<InputScript> script = InputScript::Parse(text, "presses", GameLayout::InputButtons);
    if (!script) Fail(script.error().c_str());
    return std::move(*script);
}

// A headless engine over the bundled game with its tables in memory; the
// class-wide state of the story is reset first, as at a process start.
struct FuzzGame {
    explicit FuzzGame(double frameTime = 1.0 / 60, InputScript input = {}) {
        ScriptManager::ResetClassState();
        PlayData::ResetClassState();
        auto memory = std::make_unique<MemoryResources>(TSUZURI_BUNDLED_GAME_DIR);
        resources = memory.get();
        ServeBundledTables(*resources);
        engine = std::make_unique<Engine>(MakeHeadlessPlatform(GameLayout::CanvasWidth,
                                                               GameLayout::CanvasHeight, frameTime,
                                                               std::move(input)),
                                          std::move(memory), PrefStore::InMemory());
        engine->log().toStandardError = std::getenv("TSUZURI_FUZZ_LOG") != nullptr;
        ScriptManager::storyEngine = engine.get();
    }
    // Registers the game's scenes and builds `scene` (before frame 0).
    void Start(const std::string& scene, const GameConfig& config = {}) {
        Result<void> registered = RegisterGameScenes(*engine, config);
        if (!registered) Fail(registered.error().c_str());
        engine->StartScene(scene);
    }

    MemoryResources* resources = nullptr;
    std::unique_ptr<Engine> engine;
};

// Plays the bundled game for a while, once, before the first input: finding
// the font, reading the system's font configuration and the allocator's
// first growth take longer than a whole run, and would be charged to the
// first input.
inline void WarmUp() {
    FuzzGame game(0.1, SteadyPresses(200));
    game.Start("main");
    for (int frame = 0; frame < 200; ++frame)
        game.engine->RunFrame();
}

} // namespace tsuzuri::fuzz
