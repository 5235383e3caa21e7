// The point from which the game's sound is heard. Each scene carries one; the
// audio device mixes as if heard there (the two screens have no positions of
// their own, so it only has to exist and be enabled).
#pragma once

#include "platform/engine/Component.h"

namespace tsuzuri {

class AudioListener : public Component {
    TSUZURI_COMPONENT(AudioListener)
};

} // namespace tsuzuri
