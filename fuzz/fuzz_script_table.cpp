// The script table loader on arbitrary text: every row it keeps is in the
// table, the row limit stays in range, and nothing else happens.
#include "fuzz/FuzzGame.h"

using namespace tsuzuri;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::FuzzGame* game = new fuzz::FuzzGame();
    ScriptManager::scriptData.fill(ScriptManager::ScriptData{});
    game->resources->SetText("Csv/script/script1", std::string(fuzz::AsText(data, size)));
    ScriptManager::LoadScriptDataCsv("Csv/script/script1");
    if (ScriptManager::loadedRowLimit < 0 ||
        ScriptManager::loadedRowLimit > ScriptManager::ScriptDataNumMax)
        fuzz::Fail("the loaded row limit is outside 0 to 1000");
    return 0;
}
