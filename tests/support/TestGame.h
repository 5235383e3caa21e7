// A game folder made by a test, and an engine that plays it headless. The
// log and the trace are captured in memory; frames are stepped by hand.
#pragma once

#include "app/GameConfig.h"
#include "core/GameLayout.h"
#include "platform/engine/Engine.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tsuzuri::testing {

// A fresh temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }
    // Writes `text` to `relative` (folders made as needed), byte for byte.
    void Write(const std::string& relative, const std::string& text) const;

private:
    std::filesystem::path path_;
};

struct LogLine {
    LogLevel level;
    std::string message;
};

// Starts with a one-row scenario table; tests write the scripts they need.
class TestGame {
public:
    TestGame();
    ~TestGame();

    TempDir dir;
    GameConfig config;
    EngineSettings settings;
    std::unique_ptr<PrefStore> prefs = PrefStore::InMemory(); // handed to the engine by Start
    InputScript input;
    float frameTime = 1.0f / 60;
    int32_t screenWidth = GameLayout::CanvasWidth; // pixels of the headless picture
    int32_t screenHeight = GameLayout::CanvasHeight;

    // Writes chapter `chapter`'s script from rows of twelve numbers.
    void WriteScript(int chapter, const std::vector<std::string>& rows);
    // Resets the class-wide state, builds the engine and starts `scene` (before frame 0).
    Engine& Start(const std::string& scene = "main");
    void Frames(int count);

    Engine& engine() { return *engine_; }
    std::vector<LogLine> logs;
    std::vector<std::string> Errors() const;
    // Every trace line so far, parsed.
    std::vector<nlohmann::json> Trace();
    std::vector<nlohmann::json> Trace(const std::string& event);

private:
    std::unique_ptr<Engine> engine_;
    char* traceBuffer_ = nullptr;
    size_t traceSize_ = 0;
    std::FILE* traceFile_ = nullptr;
};

} // namespace tsuzuri::testing
