/*
 * Both functions write an "ad" trace line that opens with the fields op and kind, so an advert's
 * operations and events read as one sequence.
 */
#include "ads/AdTrace.h"

#include "platform/engine/Engine.h"

namespace tsuzuri {

void TraceAdOperation(Engine& engine, std::string_view op, std::string_view kind) {
    engine.TraceEvent("ad").Field("op", op).Field("kind", kind);
}

void TraceAdEvent(Engine& engine, AdKind kind, const AdEvent& event) {
    Trace::Line line = engine.TraceEvent("ad");
    line.Field("op", AdEventName(event.type)).Field("kind", AdKindName(kind));
    // Only a failed load carries a code field.
    if (event.type == AdEvent::Type::FailedToLoad) line.Field("code", event.errorCode);
    if (event.type == AdEvent::Type::Rewarded)
        line.Field("currency", event.currencyName).Field("amount", event.currencyAmount);
}

} // namespace tsuzuri
