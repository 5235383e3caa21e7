// The interpreter on random rows: the input becomes the rows of chapter 1
// (the chapter a first run plays), twelve bytes a row, written as a script
// table and loaded as the game loads it; the other chapters and the scenario
// table are the bundled game's. A fresh engine plays the main scene for a
// bounded number of frames, with presses of every control at a steady
// pace, so that waits for a click or a choice end too, and with every scene
// change the rows ask for.
//
// A byte of a row gives mostly values that the tables can take (commands 0
// to 52, small arguments, rows of this script) and now and then an extreme
// one, so that the range checks are reached as well as the commands.
#include "fuzz/FuzzGame.h"

#include <algorithm>
#include <cstdio>
#include <limits>

using namespace tsuzuri;

namespace {

constexpr int kFrames = 200;
constexpr double kFrameTime = 0.1;
constexpr size_t kRowBytes = 12;
constexpr int32_t kMaxRows = 200;
// A scene start costs as much as a hundred frames (the scenario table is
// prepared anew), and random rows change scenes often: a run ends at the
// fourth change, which still tries every way between the scenes.
constexpr int kMaxSceneChanges = 4;

constexpr int32_t extremes[] = {std::numeric_limits<int32_t>::min(),
                                std::numeric_limits<int32_t>::max(),
                                -1,
                                -2,
                                1000,
                                999,
                                800,
                                799,
                                29,
                                30,
                                50,
                                51,
                                5,
                                6,
                                -1000,
                                65535};
constexpr const char* floats[] = {"0", "-1", "1e30", "3.4e38", "1e-40", "-0", "0.016", "100"};

std::string intValue(uint8_t byte) {
    if (byte < 240) return std::to_string(static_cast<int32_t>(byte % 40) - 4);
    return std::to_string(extremes[byte - 240]);
}

std::string floatValue(uint8_t byte) {
    if (byte < 248) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", static_cast<double>(byte) / 32.0);
        return text;
    }
    return floats[byte - 248];
}

std::string jumpValue(uint8_t byte, int32_t rows) {
    if (byte < 240) return std::to_string(static_cast<int32_t>(byte % (rows + 2)) - 1);
    return std::to_string(extremes[byte - 240]);
}

std::string commandValue(uint8_t byte) {
    if (byte < 250) return std::to_string(byte % 53);
    return std::to_string(extremes[byte - 250]);
}

std::string scriptText(const uint8_t* data, size_t size) {
    const int32_t rows = static_cast<int32_t>(std::min<size_t>(size / kRowBytes, kMaxRows));
    std::string text;
    for (int32_t row = 0; row < rows; ++row) {
        const uint8_t* b = data + static_cast<size_t>(row) * kRowBytes;
        text += std::to_string(row) + "," + commandValue(b[0]) + "," + intValue(b[1]) + "," +
                intValue(b[2]) + "," + intValue(b[3]) + "," + floatValue(b[4]) + "," +
                floatValue(b[5]) + "," + floatValue(b[6]) + "," + jumpValue(b[7], rows) + "," +
                jumpValue(b[8], rows) + "," + jumpValue(b[9], rows) + "," + jumpValue(b[10], rows) +
                "\n";
        // b[11] is unused: a row takes twelve bytes, one per value it has.
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::WarmUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const InputScript input = fuzz::SteadyPresses(kFrames);
    if (size > kMaxRows * kRowBytes) return -1; // longer inputs add nothing; keep them out
    const std::string script = scriptText(data, size);
    if (std::getenv("TSUZURI_FUZZ_LOG")) std::fputs(script.c_str(), stderr);
    fuzz::FuzzGame game(kFrameTime, input);
    game.resources->SetText("Csv/script/script1", script);
    game.Start("main");
    // The story's component goes with its scene: a lost reference is a scene change.
    ComponentRef<ScriptManager> story = game.engine->FindFirstActive<ScriptManager>();
    int changes = 0;
    for (int frame = 0; frame < kFrames && !game.engine->quitRequested(); ++frame) {
        game.engine->RunFrame();
        if (!story) {
            if (++changes == kMaxSceneChanges) break;
            story = game.engine->FindFirstActive<ScriptManager>();
        }
    }
    return 0;
}
