// The scenario table loader on arbitrary text, with the line-start pass that
// prepares every page against the screens' text widgets, under either rule.
#include "fuzz/FuzzGame.h"
#include "text/ScenarioManager.h"

using namespace tsuzuri;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::WarmUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::FuzzGame* game = [] {
        auto* made = new fuzz::FuzzGame();
        made->Start("main");
        return made;
    }();
    static ScenarioManager* display = game->engine->FindFirstActive<ScenarioManager>();
    if (!display) fuzz::Fail("the main scene has no text display");
    // Both line-break rules: the lowest bit of the first byte picks one.
    display->lineBreakRule =
        size > 0 && (data[0] & 1) != 0 ? LineBreakRule::Japanese : LineBreakRule::Basic;
    display->scenarioData.assign(ScenarioManager::DataNumMax, ScenarioManager::ScenariolData{});
    game->resources->SetText(ScenarioManager::ScenarioTablePath,
                             std::string(fuzz::AsText(data, size)));
    display->LoadScenarioDataCsv(ScenarioManager::ScenarioTablePath);
    if (display->scenarioData.size() != static_cast<size_t>(ScenarioManager::DataNumMax))
        fuzz::Fail("the scenario table changed its size");
    return 0;
}
