// The scenes of a game and the objects they carry. Each builder creates the
// objects and components of its scene and sets their public fields from the
// game's settings; the engine then creates them in order.
#pragma once

#include "app/GameConfig.h"
#include "platform/base/Result.h"

#include <memory>

namespace tsuzuri {

class Engine;
struct ReaderSession;

// Registers the scenes named in GameLayout (a game starts with StartupScene,
// which loads the title with a progress bar) and the painter that draws the
// running scene. Every scene gets the reader's controls over `reader` (null:
// a session of defaults kept for this run only). Fails only when no font at
// all can draw the game's texts.
Result<void> RegisterGameScenes(Engine& engine, const GameConfig& config,
                                std::shared_ptr<ReaderSession> reader = nullptr);

} // namespace tsuzuri
