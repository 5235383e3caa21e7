/*
 * Polls the advert service on each update and mirrors its state onto two widgets looked up once in
 * Awake; either may be missing, and the other still works.
 */
#include "ads/AdvertScreen.h"

#include "platform/base/Unicode.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/ui/ImageWidget.h"
#include "platform/ui/TextWidget.h"

#include <cmath>
#include <string>

namespace tsuzuri {

void AdvertScreen::Awake() {
    cover = object().GetComponent<ImageWidget>();
    Object* child = object().FindChild("Countdown");
    countdown = child ? child->GetComponent<TextWidget>() : nullptr;
    if (cover) cover->SetEnabled(false);
    if (countdown) countdown->SetEnabled(false);
}

void AdvertScreen::Update() {
    const AdService& ads = engine().ads();
    const bool showing = ads.IsShowing();
    if (cover) cover->SetEnabled(showing);
    if (countdown) countdown->SetEnabled(showing);
    if (!showing) {
        // Forgets the last number, so the next video sets its text even when it starts at the same
        // second.
        shownSeconds = -1;
        return;
    }
    // Rounded up, so 4.2 seconds left reads 5, and 0 appears only once no time is left.
    int32_t seconds = static_cast<int32_t>(std::ceil(ads.ShowingSecondsLeft()));
    if (seconds == shownSeconds || !countdown) return;
    shownSeconds = seconds;
    countdown->SetText(u"広告　あと" + Utf8ToUtf16(std::to_string(seconds)) + u"秒");
}

} // namespace tsuzuri
