// The image display of the two screens' backgrounds. Until backgrounds are
// drawn, this stand-in accepts every request and never fades, so the script
// engine's screen gate finds every screen idle.
#pragma once

#include "platform/engine/Component.h"

#include <cstdint>

namespace tsuzuri {

class GraphicManager : public Component {
    TSUZURI_COMPONENT(GraphicManager)
public:
    void DispImage(int32_t screenNum, int32_t imageNum) { (void)screenNum, (void)imageNum; }
    void HideImage(int32_t screenNum) { (void)screenNum; }
    void FadeInImage(int32_t screenNum, int32_t imageNum, float fadeTime) {
        (void)screenNum, (void)imageNum, (void)fadeTime;
    }
    void FadeOutImage(int32_t screenNum, float fadeTime) { (void)screenNum, (void)fadeTime; }
    // True while that screen's image fades.
    bool IsDuringDisplay(int32_t screenNum) const { return (void)screenNum, false; }
};

} // namespace tsuzuri
