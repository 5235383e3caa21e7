/*
 * Sends a log line to as many as three places: standard error, the trace and a listener. The
 * minimum level holds back only standard error, so the other two also get the lines below it. Text
 * is escaped by PrintableLine() on its way to standard error alone; the trace and the listener are
 * handed the message as it came.
 */
#include "platform/services/Log.h"

#include "platform/base/Unicode.h"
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

std::string PrintableLine(std::string_view text) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        // The loop header has no step of its own: DecodeUtf8 is given i to move on past what it
        // read.
        const char32_t cp = DecodeUtf8(text, i);
        if (!IsControlCharacter(cp)) {
            AppendUtf8(out, cp); // an invalid byte has become U+FFFD
        } else if (cp == '\n') {
            out += "\\n";
        } else if (cp == '\r') {
            out += "\\r";
        } else if (cp == '\t') {
            out += "\\t";
        } else {
            out += "\\u00";
            out += hex[cp >> 4];
            out += hex[cp & 15];
        }
    }
    return out;
}

void WriteStandardErrorLine(std::string_view prefix, std::string_view text) {
    std::string line(prefix);
    line += ": ";
    line += PrintableLine(text);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void Log::Write(LogLevel level, std::string_view message) {
    if (toStandardError && level >= minimumStandardErrorLevel)
        WriteStandardErrorLine(LogLevelName(level), message);
    if (trace && trace->enabled())
        trace->Event("log").Field("level", LogLevelName(level)).Field("message", message);
    if (listener) listener(level, message);
}

std::string ShownLineOf(const std::exception& error) {
    // The cast goes sideways, to a type unrelated to std::exception, and succeeds only if the
    // thrown object derives from both. Otherwise the result is empty, which WriteShownAs() takes
    // as a sign to print the message itself.
    const auto* other = dynamic_cast<const ShownOtherwise*>(&error);
    return other ? other->shown : std::string();
}

void Log::WriteShownAs(LogLevel level, std::string_view message, std::string_view shown) {
    if (toStandardError && level >= minimumStandardErrorLevel)
        WriteStandardErrorLine(LogLevelName(level), shown.empty() ? message : shown);
    if (trace && trace->enabled())
        trace->Event("log").Field("level", LogLevelName(level)).Field("message", message);
    if (listener) listener(level, message);
}

void Log::WriteUntraced(LogLevel level, std::string_view message) {
    if (toStandardError && level >= minimumStandardErrorLevel)
        WriteStandardErrorLine(LogLevelName(level), message);
}

} // namespace tsuzuri
