/*
 * Builds each trace line in one reused buffer and writes it to the file in a single piece. Event
 * starts the line with the frame, the time and the name and hands back a Line; the chained Field
 * calls append to the same buffer, and the Line's destructor closes the object and writes it. Only
 * one Line may be live at a time, because the next Event clears the buffer. With no file open the
 * Line holds null and its calls return at once.
 */
#include "platform/services/Trace.h"

#include "platform/base/FloatText.h"
#include "platform/base/Unicode.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace tsuzuri {

template <typename Integer> static void appendInteger(std::string& out, Integer value) {
    // Long enough for any 64-bit value, which takes 20 characters at most, so to_chars cannot fail
    // here and `ec` is left unread.
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, end);
}

void AppendJsonNumber(std::string& out, float value) {
    // JSON has no way to write infinity or NaN.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    out += ShortestText(value);
}

void AppendJsonNumber(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    out += ShortestText(value);
}

double FloatForJson(float value) {
    // Unlike AppendJsonNumber, this has to return a number, so infinity and NaN become 0.
    if (!std::isfinite(value)) return 0;
    return std::strtod(ShortestText(value).c_str(), nullptr);
}

void AppendJsonString(std::string& out, std::string_view text) {
    static const char hex[] = "0123456789abcdef";
    out += '"';
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Plain ASCII is copied as it is, the common case.
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // Moves `i` past the bytes it reads, which is what carries the loop on.
        const char32_t cp = DecodeUtf8(text, i);
        switch (cp) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (IsControlCharacter(cp)) {
                out += "\\u00";
                out += hex[cp >> 4];
                out += hex[cp & 15];
            } else {
                AppendUtf8(out, cp); // an invalid byte has become U+FFFD
            }
        }
    }
    out += '"';
}

Trace::~Trace() {
    Open(nullptr, false);
}

// The old file is let go first: flushed in any case, closed only if owned. Not to be called while
// a Line is live, since finish() writes to `out_` without testing it.
void Trace::Open(std::FILE* out, bool owned) {
    if (out_) {
        std::fflush(out_);
        if (owned_) std::fclose(out_);
    }
    out_ = out;
    owned_ = owned;
}

Trace::Line Trace::Event(std::string_view name) {
    if (!out_) return Line(nullptr);
    buffer_.clear();
    buffer_ += "{\"frame\":";
    appendInteger(buffer_, clock_ ? clock_->frame : uint64_t{0});
    buffer_ += ",\"time\":";
    // Game time is reported in single precision, as game code sees it.
    AppendJsonNumber(buffer_, static_cast<float>(clock_ ? clock_->time : 0.0));
    buffer_ += ",\"event\":";
    AppendJsonString(buffer_, name);
    return Line(this);
}

void Trace::finish() {
    buffer_ += "}\n";
    std::fwrite(buffer_.data(), 1, buffer_.size(), out_);
}

// The source is emptied, so its destructor writes nothing and the line comes out once.
Trace::Line::Line(Line&& other) noexcept : trace_(other.trace_) {
    other.trace_ = nullptr;
}

Trace::Line::~Line() {
    if (trace_) trace_->finish();
}

// The leading comma is right every time, because Event has already written three members. Callers
// test `trace_` first.
void Trace::Line::key(std::string_view name) {
    trace_->buffer_ += ',';
    AppendJsonString(trace_->buffer_, name);
    trace_->buffer_ += ':';
}

Trace::Line& Trace::Line::Field(std::string_view name, int32_t value) {
    return Field(name, static_cast<int64_t>(value));
}

Trace::Line& Trace::Line::Field(std::string_view name, int64_t value) {
    if (!trace_) return *this;
    key(name);
    appendInteger(trace_->buffer_, value);
    return *this;
}

Trace::Line& Trace::Line::Field(std::string_view name, uint64_t value) {
    if (!trace_) return *this;
    key(name);
    appendInteger(trace_->buffer_, value);
    return *this;
}

Trace::Line& Trace::Line::Field(std::string_view name, float value) {
    if (!trace_) return *this;
    key(name);
    AppendJsonNumber(trace_->buffer_, value);
    return *this;
}

Trace::Line& Trace::Line::Field(std::string_view name, double value) {
    if (!trace_) return *this;
    key(name);
    AppendJsonNumber(trace_->buffer_, value);
    return *this;
}

Trace::Line& Trace::Line::Field(std::string_view name, bool value) {
    if (!trace_) return *this;
    key(name);
    trace_->buffer_ += value ? "true" : "false";
    return *this;
}

Trace::Line& Trace::Line::Field(std::string_view name, std::string_view value) {
    if (!trace_) return *this;
    key(name);
    AppendJsonString(trace_->buffer_, value);
    return *this;
}

Trace::Line& Trace::Line::Field(std::string_view name, Color32 value) {
    if (!trace_) return *this;
    key(name);
    std::string& out = trace_->buffer_;
    out += '[';
    out += std::to_string(value.r) + ',' + std::to_string(value.g) + ',' + std::to_string(value.b) +
           ',' + std::to_string(value.a);
    out += ']';
    return *this;
}

Trace::Line& Trace::Line::Null(std::string_view name) {
    if (!trace_) return *this;
    key(name);
    trace_->buffer_ += "null";
    return *this;
}

} // namespace tsuzuri
