// The game settings reader on arbitrary text: a setting or one message.
#include "app/GameConfig.h"
#include "fuzz/FuzzGame.h"

using namespace tsuzuri;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Result<GameConfig> config = GameConfig::Parse(fuzz::AsText(data, size));
    if (!config && config.error().empty()) fuzz::Fail("a refused game.json gave no message");
    if (config) {
        for (const char* scene : {"title", "main", ""})
            (void)config->Scene(scene);
    }
    return 0;
}
