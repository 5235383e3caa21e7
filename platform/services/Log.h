// The debug log: plain lines with a level, written to standard error and to
// the trace as `log` events. Content errors are written as "FILE:LINE: what".
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace tsuzuri {

class Trace;

enum class LogLevel : int32_t { Info, Warning, Error };
const char* LogLevelName(LogLevel level); // "info", "warning", "error"

// `text` as one printable line: valid UTF-8 (an invalid byte becomes U+FFFD)
// with every control character escaped ("\n", "\t", "\u001b"), so that a
// NUL or a line end cannot cut the line and nothing reaches a terminal as a
// command.
std::string PrintableLine(std::string_view text);
// Writes "PREFIX: TEXT" and a line end to standard error, the text printable.
void WriteStandardErrorLine(std::string_view prefix, std::string_view text);

// Mixed into an exception whose message goes to the trace as it stands while
// the terminal gets `shown`, a fuller line for the author (the table row, the
// folder searched), when it is not empty.
struct ShownOtherwise {
    virtual ~ShownOtherwise() = default;
    std::string shown;
};

// The line for standard error of an exception: its `shown` line when it has
// one, else empty.
std::string ShownLineOf(const std::exception& error);

class Log {
public:
    void Write(LogLevel level, std::string_view message);
    void Info(std::string_view message) { Write(LogLevel::Info, message); }
    void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    void Error(std::string_view message) { Write(LogLevel::Error, message); }
    // `message` to the trace and the listener, `shown` to standard error in
    // its place (`message` there too when `shown` is empty).
    void WriteShownAs(LogLevel level, std::string_view message, std::string_view shown);
    // A line about this machine rather than the game (which font file serves
    // it): standard error only, never the trace nor the listener, so that
    // what a run records stays the same on every machine.
    void WriteUntraced(LogLevel level, std::string_view message);

    // True when a line goes nowhere: not to standard error, the trace nor a listener.
    bool Silent() const { return !toStandardError && !trace && !listener; }

    // Where lines go besides the trace.
    bool toStandardError = true;
    LogLevel minimumStandardErrorLevel = LogLevel::Info;
    Trace* trace = nullptr;
    std::function<void(LogLevel, std::string_view)> listener; // for tests and tools
};

} // namespace tsuzuri
