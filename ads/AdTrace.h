// The `ad` trace events of the advert wrappers and the banner, and the one
// way an API key is shown: never in full.
#pragma once

#include "platform/services/AdService.h"

#include <string>
#include <string_view>

namespace tsuzuri {

class Engine;

// "3f2a…" for a key: the first four characters, then an ellipsis.
std::string MaskedKey(std::string_view apiKey);

// Traces an operation of an advert ("create", "load", "show", "release").
void TraceAdOperation(Engine& engine, std::string_view op, std::string_view kind);
// Traces an event of a video advert, with its code or reward.
void TraceAdEvent(Engine& engine, AdKind kind, const AdEvent& event);

} // namespace tsuzuri
