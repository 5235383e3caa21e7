// The scenario table as the display shows it: the input is the table, and a
// fixed script shows its first pages on both screens, as running text and
// as choices (the automatic and the player's), with presses of every
// control at a steady pace. It reaches what loading alone does not: the
// typing of mark-up and surrogates, the icons, the answer layout of a choice.
#include "fuzz/FuzzGame.h"
#include "text/ScenarioManager.h"

using namespace tsuzuri;

namespace {

constexpr int kFrames = 240;
constexpr double kFrameTime = 0.1;

// Pages 0 to 3 on each screen with a click between, then page 0 as an
// automatic choice on the upper screen and page 1 as the player's on the
// lower; every answer goes on to the next row.
std::string displayScript() {
    std::string text;
    int row = 0;
    auto add = [&](const std::string& values) {
        text += std::to_string(row++) + "," + values + "\n";
    };
    for (int page = 0; page < 4; ++page) {
        add("0,0," + std::to_string(page) + ",0,0,0,0,0,0,0,0");
        add("1,1," + std::to_string(page) + ",0,0,0,0,0,0,0,0");
        add("36,0,0,0,0,0,0,0,0,0,0");
    }
    for (const char* choice : {"4,0,0,1", "5,1,1,0"}) {
        const std::string next = std::to_string(row + 1);
        add(std::string(choice) + ",0,0,0," + next + "," + next + "," + next + "," + next);
    }
    add("36,0,0,0,0,0,0,0,0,0,0");
    return text;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::WarmUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const InputScript input = fuzz::SteadyPresses(kFrames);
    static const std::string script = displayScript();
    fuzz::FuzzGame game(kFrameTime, input);
    game.resources->SetText("Csv/script/script1", script);
    game.resources->SetText(ScenarioManager::ScenarioTablePath,
                            std::string(fuzz::AsText(data, size)));
    game.Start("main");
    for (int frame = 0; frame < kFrames && !game.engine->quitRequested(); ++frame)
        game.engine->RunFrame();
    return 0;
}
