// A game folder made by a benchmark, and an engine that plays it headless,
// as `tsuzuri play --headless` does: no trace unless asked for, log lines
// kept in memory so that a broken set-up can be reported instead of timed.
#pragma once

#include "app/GameConfig.h"
#include "app/Scenes.h"
#include "core/GameLayout.h"
#include "core/PlayData.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/headless/HeadlessPlatform.h"
#include "script/ScriptManager.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace tsuzuri::bench {

class BenchGame {
public:
    // Starts with a one-row scenario table; benchmarks write what they need.
    BenchGame() {
        std::random_device rd;
        dir_ = std::filesystem::temp_directory_path() /
               ("tsuzuri-bench-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(dir_);
        Write("Csv/scenario/scenario.csv", "0,0,,0,\n");
    }
    ~BenchGame() {
        engine_.reset();
        if (traceFile_) std::fclose(traceFile_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    BenchGame(const BenchGame&) = delete;
    BenchGame& operator=(const BenchGame&) = delete;

    const std::filesystem::path& dir() const { return dir_; }

    // Writes `text` to `relative` in the game folder, byte for byte.
    void Write(const std::string& relative, const std::string& text) const {
        std::filesystem::path file = dir_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

    // Writes chapter `chapter`'s script from rows of twelve numbers.
    void WriteScript(int chapter, const std::vector<std::string>& rows) const {
        std::string text;
        for (const std::string& row : rows)
            text += row + "\n";
        Write(GameLayout::ChapterScriptPath(chapter) + ".csv", text);
    }

    // Traces to /dev/null, so the cost of formatting lines is measured too.
    void TraceToNull() { traceFile_ = std::fopen("/dev/null", "w"); }

    // Resets the class-wide state, builds the engine and starts `scene` (before frame 0).
    Engine& Start(const std::string& scene = "main") {
        ScriptManager::ResetClassState();
        PlayData::ResetClassState();
        engine_ = std::make_unique<Engine>(
            MakeHeadlessPlatform(GameLayout::CanvasWidth, GameLayout::CanvasHeight, 1.0 / 60),
            std::make_unique<Resources>(dir_), PrefStore::InMemory(), EngineSettings{});
        engine_->log().toStandardError = false;
        engine_->log().listener = [this](LogLevel level, std::string_view message) {
            if (level == LogLevel::Error && firstError_.empty()) firstError_ = message;
        };
        if (traceFile_) engine_->trace().Open(traceFile_, false);
        if (Result<void> scenes = RegisterGameScenes(*engine_, config_); !scenes)
            engine_->log().Error(scenes.error());
        engine_->StartScene(scene);
        return *engine_;
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            engine_->RunFrame();
    }

    Engine& engine() { return *engine_; }

    template <typename T> T* Find(const char* path) const {
        Object* object = engine_->Find(path);
        return object ? object->GetComponent<T>() : nullptr;
    }

    // Skips the benchmark when the set-up logged an error; true when it did.
    bool SkipOnError(benchmark::State& state) const {
        if (firstError_.empty()) return false;
        state.SkipWithError(("set-up failed: " + firstError_).c_str());
        return true;
    }

private:
    std::filesystem::path dir_;
    GameConfig config_;
    std::unique_ptr<Engine> engine_;
    std::FILE* traceFile_ = nullptr;
    std::string firstError_;
};

} // namespace tsuzuri::bench
