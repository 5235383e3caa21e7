/*
 * Reports the state of the music player as one JSON object and of the effect players as an array
 * of such objects.
 */
#include "sound/SoundDump.h"

#include "core/AudioManager.h"
#include "platform/engine/Engine.h"

namespace tsuzuri {

using nlohmann::ordered_json;

static ordered_json playerJson(const AudioPlayer* player) {
    // Either the player or its clip can be missing, and both cases give a null "clip"; without a
    // player the other keys stay, as false, false and 1.
    const ClipPtr* clip = player ? &player->clip() : nullptr;
    return {
        {"clip", clip && *clip ? ordered_json((*clip)->name()) : ordered_json()},
        {"playing", player && player->IsPlaying()},
        {"loop", player && player->loop()},
        {"volume", FloatForJson(player ? player->volume() : 1.0f)},
    };
}

// Found without the single-instance lookup, which would log when there is none.
static AudioManager* audioManager(Engine& engine) {
    return engine.FindFirstActive<AudioManager>();
}

ordered_json DumpBGM(Engine& engine) {
    AudioManager* audio = audioManager(engine);
    return playerJson(audio ? audio->bgmSource.get() : nullptr);
}

ordered_json DumpSE(Engine& engine) {
    // Created as an array so that without a manager the result is [] and not null.
    ordered_json players = ordered_json::array();
    if (AudioManager* audio = audioManager(engine))
        for (const auto& player : audio->seSources)
            players.push_back(playerJson(player.get()));
    return players;
}

} // namespace tsuzuri
