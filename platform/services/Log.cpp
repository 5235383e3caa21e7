#include "platform/services/Log.h"

#include "platform/services/Trace.h"

#include <cstdio>

namespace tsuzuri {

const char* LogLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    return "info";
}

static void writeStandardError(LogLevel level, std::string_view message) {
    std::fprintf(stderr, "%s: %.*s\n", LogLevelName(level), static_cast<int>(message.size()),
                 message.data());
}

void Log::Write(LogLevel level, std::string_view message) {
    if (toStandardError && level >= minimumStandardErrorLevel) writeStandardError(level, message);
    if (trace && trace->enabled())
        trace->Event("log").Field("level", LogLevelName(level)).Field("message", message);
    if (listener) listener(level, message);
}

void Log::WriteUntraced(LogLevel level, std::string_view message) {
    if (toStandardError && level >= minimumStandardErrorLevel) writeStandardError(level, message);
}

} // namespace tsuzuri
