/*
 * Gives a test a scratch game folder and a headless engine that plays from it. The test fills in
 * the folder, configuration and input first; Start then builds the engine from them and Frames
 * steps it. What the engine reports comes back from memory: log lines through a listener, and the
 * trace through a stream whose whole text is parsed again at each request.
 */
#include "tests/support/TestGame.h"
#include "core/GameLayout.h"
#include "platform/headless/HeadlessPlatform.h"

#include "app/Scenes.h"
#include "core/PlayData.h"
#include "script/ScriptManager.h"

#include <fstream>
#include <random>
#include <sstream>

namespace tsuzuri::testing {

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::random_device rd;
    path_ =
        fs::temp_directory_path() / ("tsuzuri-test-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path_, ec);
}

void TempDir::Write(const std::string& relative, const std::string& text) const {
    fs::path file = path_ / relative;
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << text;
}

TestGame::TestGame() {
    traceFile_ = open_memstream(&traceBuffer_, &traceSize_);
    dir.Write("Csv/scenario/scenario.csv", "0,0,,0,\n");
}

TestGame::~TestGame() {
    // The engine goes first because its trace writes to this stream, and the buffer goes last
    // because fclose may still flush into it.
    engine_.reset();
    if (traceFile_) std::fclose(traceFile_);
    std::free(traceBuffer_);
}

void TestGame::WriteScript(int chapter, const std::vector<std::string>& rows) {
    std::string text;
    for (const std::string& row : rows)
        text += row + "\n";
    dir.Write(GameLayout::ChapterScriptPath(chapter) + ".csv", text);
}

Engine& TestGame::Start(const std::string& scene) {
    // Class-wide state would otherwise carry over from a game started earlier in the same process.
    ScriptManager::ResetClassState();
    PlayData::ResetClassState();
    Platform platform = MakeHeadlessPlatform(screenWidth, screenHeight, frameTime, input);
    platform.ads = std::make_unique<SimulatedAdNetwork>(config.adverts.simulation);
    engine_ = std::make_unique<Engine>(std::move(platform), std::make_unique<Resources>(dir.path()),
                                       std::move(prefs), settings);
    engine_->log().toStandardError = false;
    // Set before the scenes are registered, so that a registration error also lands in `logs`. The
    // message is copied, as a view need not outlive the call.
    engine_->log().listener = [this](LogLevel level, std::string_view message) {
        logs.push_back({level, std::string(message)});
    };
    engine_->trace().Open(traceFile_, false);
    if (Result<void> scenes = RegisterGameScenes(*engine_, config); !scenes)
        engine_->log().Error(scenes.error());
    engine_->StartScene(scene);
    return *engine_;
}

void TestGame::Frames(int count) {
    for (int i = 0; i < count; ++i)
        engine_->RunFrame();
}

std::vector<std::string> TestGame::Errors() const {
    std::vector<std::string> errors;
    for (const LogLine& line : logs)
        if (line.level == LogLevel::Error) errors.push_back(line.message);
    return errors;
}

std::vector<nlohmann::json> TestGame::Trace() {
    // The buffer pointer and size of a memory stream are only current after a flush or a close.
    std::fflush(traceFile_);
    std::vector<nlohmann::json> lines;
    std::istringstream in(std::string(traceBuffer_, traceSize_));
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line));
    return lines;
}

std::vector<nlohmann::json> TestGame::Trace(const std::string& event) {
    std::vector<nlohmann::json> lines;
    for (nlohmann::json& line : Trace())
        if (line["event"] == event) lines.push_back(std::move(line));
    return lines;
}

} // namespace tsuzuri::testing
