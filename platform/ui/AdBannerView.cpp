/*
 * Passes the first pause and the first hide on to the ad service and traces each; a repeated call
 * does nothing.
 */
#include "platform/ui/AdBannerView.h"

#include "platform/engine/Engine.h"

namespace tsuzuri {

void AdBannerView::Pause() {
    if (paused_) return;
    paused_ = true;
    engine().ads().SetBannerPaused(true);
    engine().TraceEvent("ad").Field("op", "pause").Field("kind", "banner");
}

void AdBannerView::Hide() {
    if (hidden_) return;
    hidden_ = true;
    engine().ads().SetBannerHidden(true);
    engine().TraceEvent("ad").Field("op", "hide").Field("kind", "banner");
}

} // namespace tsuzuri
