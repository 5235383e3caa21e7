// The `ad` trace events of the advert wrappers and the banner.
#pragma once

#include "platform/services/AdService.h"

#include <string_view>

namespace tsuzuri {

class Engine;

// Traces an operation of an advert ("create", "load", "show", "release").
void TraceAdOperation(Engine& engine, std::string_view op, std::string_view kind);
// Traces an event of a video advert, with its code or reward.
void TraceAdEvent(Engine& engine, AdKind kind, const AdEvent& event);

} // namespace tsuzuri
