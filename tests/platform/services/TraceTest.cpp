/*
 * Checks that awkward bytes put into a trace come out as valid JSON. The parameterised test
 * compares the exact output of AppendJsonString, quotes included, while the other sends an event
 * through Trace into a temporary file and has a JSON parser read it back. Both expect an
 * undecodable byte to become U+FFFD, held in replacement.
 */
#include "platform/services/Trace.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>

using namespace tsuzuri;

namespace {

struct JsonStringCase {
    const char* name;
    std::string text;
    std::string json;
    // GoogleTest finds this by argument-dependent lookup; without it a failure would dump the
    // struct's raw bytes.
    friend void PrintTo(const JsonStringCase& c, std::ostream* os) { *os << c.name; }
};

class JsonString : public testing::TestWithParam<JsonStringCase> {};

TEST_P(JsonString, IsValidUtf8WithControlsEscaped) {
    std::string out;
    AppendJsonString(out, GetParam().text);
    EXPECT_EQ(out, GetParam().json);
}

using namespace std::string_literals;
const std::string replacement = "\xEF\xBF\xBD";

// Bad bytes are replaced per broken sequence: E6 97 is a valid start cut short and gives one mark,
// but A0 may not follow ED, so ED A0 80 gives three. C2 85 decodes to 2 * 64 + 5 = 0x85, a control
// character that is escaped although JSON allows it raw. The s suffix keeps the text after the
// NUL.
INSTANTIATE_TEST_SUITE_P(
    Texts, JsonString,
    testing::Values(JsonStringCase{"plain", "abc", "\"abc\""},
                    JsonStringCase{"quoteAndBackslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
                    JsonStringCase{"japanese", "日本語。", "\"日本語。\""},
                    JsonStringCase{"lineEnds", "a\nb\r\tc", "\"a\\nb\\r\\tc\""},
                    JsonStringCase{"nulKeepsWhatFollows", "a\0b"s, "\"a\\u0000b\""},
                    JsonStringCase{"escapeAndBell", "\x1b[31m\x07", "\"\\u001b[31m\\u0007\""},
                    JsonStringCase{"delete", "a\x7f", "\"a\\u007f\""},
                    JsonStringCase{"c1Control", "\xC2\x85\xC2\x9B", "\"\\u0085\\u009b\""},
                    JsonStringCase{"invalidByte",
                                   "1\xff"
                                   "2",
                                   "\"1" + replacement + "2\""},
                    JsonStringCase{"truncatedAtEnd", "\xE6\x97", "\"" + replacement + "\""},
                    JsonStringCase{"encodedSurrogate", "\xED\xA0\x80",
                                   "\"" + replacement + replacement + replacement + "\""}),
    [](const testing::TestParamInfo<JsonStringCase>& info) { return info.param.name; });

TEST(Trace, LineWithBadBytesReadsBackAsJson) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    Clock clock;
    Trace trace;
    trace.SetClock(&clock);
    trace.Open(file, false);
    trace.Event("log").Field("message", "x\xff\0\x1b"s).Field("n", 1);
    // C requires a flush or a reposition between writing and reading the same stream.
    std::fflush(file);
    std::rewind(file);
    char buffer[256] = {};
    size_t size = std::fread(buffer, 1, sizeof buffer - 1, file);
    // The trace lets go of the file before it is closed, so it never holds a dead pointer.
    trace.Open(nullptr, false);
    std::fclose(file);

    std::string line(buffer, size);
    ASSERT_TRUE(line.ends_with("}\n")) << line;
    // With exceptions off, bad input yields a discarded value. Anything after the first object
    // would also fail the parse.
    nlohmann::json event = nlohmann::json::parse(line, nullptr, false);
    ASSERT_FALSE(event.is_discarded()) << line;
    EXPECT_EQ(event["message"], "x" + replacement + "\0\x1b"s);
    EXPECT_EQ(event["n"], 1);
}

} // namespace
