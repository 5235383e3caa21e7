// The BGM and SE table loaders on arbitrary text, as the sound manager of
// the main scene loads them.
#include "fuzz/FuzzGame.h"
#include "sound/SoundManager.h"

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
    static SoundManager* sound = game->engine->FindFirstActive<SoundManager>();
    if (!sound) fuzz::Fail("the main scene has no sound manager");
    const std::string text(fuzz::AsText(data, size));
    for (bool bgm : {true, false}) {
        const char* path = bgm ? SoundManager::BgmTablePath : SoundManager::SeTablePath;
        sound->bgmData.fill(SoundManager::SoundData{});
        sound->seData.fill(SoundManager::SoundData{});
        game->resources->SetText(path, text);
        sound->LoadSoundDataCsv(bgm, path);
    }
    return 0;
}
