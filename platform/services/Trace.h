// The trace: JSON Lines written as things happen. Every line carries the
// frame, the game time and the event name; the event's fields follow.
//
//   trace.Event("row").Field("chapter", 1).Field("index", 4).Field("command", 21);
//
// The line is written when the builder goes out of scope. A disabled trace
// builds nothing and allocates nothing.
#pragma once

#include "platform/base/Clock.h"
#include "platform/base/Color.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace tsuzuri {

// Appends `value` as a JSON number that reads back exactly.
void AppendJsonNumber(std::string& out, float value);
void AppendJsonNumber(std::string& out, double value);
// Appends `text` as a JSON string that is valid UTF-8: an invalid byte becomes
// U+FFFD and every control character is escaped.
void AppendJsonString(std::string& out, std::string_view text);
// The shortest decimal form of a float, as a double: serialisers that print
// doubles then write "0.0333" instead of "0.033300001".
double FloatForJson(float value);

class Trace {
public:
    class Line {
    public:
        Line(Line&& other) noexcept;
        Line(const Line&) = delete;
        Line& operator=(const Line&) = delete;
        ~Line();

        Line& Field(std::string_view name, int32_t value);
        Line& Field(std::string_view name, int64_t value);
        Line& Field(std::string_view name, uint64_t value);
        Line& Field(std::string_view name, float value);
        Line& Field(std::string_view name, double value);
        Line& Field(std::string_view name, bool value);
        Line& Field(std::string_view name, std::string_view value);
        Line& Field(std::string_view name, const char* value) {
            return Field(name, std::string_view(value));
        }
        Line& Field(std::string_view name, const std::string& value) {
            return Field(name, std::string_view(value));
        }
        Line& Field(std::string_view name, Color32 value); // [r,g,b,a]
        Line& Null(std::string_view name);

    private:
        friend class Trace;
        explicit Line(Trace* trace) : trace_(trace) {}
        void key(std::string_view name);
        Trace* trace_;
    };

    Trace() = default;
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;
    ~Trace();

    // Writes to `out` (not owned unless `owned`); null disables the trace.
    void Open(std::FILE* out, bool owned);
    bool enabled() const { return out_ != nullptr; }
    void SetClock(const Clock* clock) { clock_ = clock; }

    Line Event(std::string_view name);

private:
    void finish();

    std::FILE* out_ = nullptr;
    bool owned_ = false;
    const Clock* clock_ = nullptr;
    std::string buffer_;
};

} // namespace tsuzuri
