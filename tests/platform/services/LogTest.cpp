/*
 * Checks that log text comes out as one line of valid UTF-8, first through PrintableLine alone and
 * then through what Log writes to standard error. The first part is a table of named cases run by
 * one parameterized test.
 */
#include "platform/services/Log.h"

#include <gtest/gtest.h>

#include <string>

using namespace tsuzuri;
using namespace std::string_literals;

namespace {

struct PrintableCase {
    const char* name;
    std::string text;
    std::string printable;
    // GoogleTest finds this by argument lookup and prints the case's name instead of its raw
    // bytes.
    friend void PrintTo(const PrintableCase& c, std::ostream* os) { *os << c.name; }
};

class Printable : public testing::TestWithParam<PrintableCase> {};

TEST_P(Printable, IsOneLineOfValidUtf8) {
    EXPECT_EQ(PrintableLine(GetParam().text), GetParam().printable);
}

// The `s` suffix keeps the NUL inside "a\0b". The bytes FF and FE become one replacement mark
// apiece, while the cut-off sequence E3 81 becomes a single mark and the z after it survives.
INSTANTIATE_TEST_SUITE_P(
    Texts, Printable,
    testing::Values(PrintableCase{"plain", "game.json: \"MaxSE\" \\ 3",
                                  "game.json: \"MaxSE\" \\ 3"},
                    PrintableCase{"japanese", "クリア回数 = 1", "クリア回数 = 1"},
                    PrintableCase{"lineEnds", "one\ntwo\r\tthree", "one\\ntwo\\r\\tthree"},
                    PrintableCase{"nulKeepsWhatFollows", "a\0b"s, "a\\u0000b"},
                    PrintableCase{"terminalCommands", "\x1b]0;title\x07\x1b[2J",
                                  "\\u001b]0;title\\u0007\\u001b[2J"},
                    PrintableCase{"c1Control",
                                  "\xC2\x9B"
                                  "2J",
                                  "\\u009b2J"},
                    PrintableCase{"invalidBytes", "'\xff\xfe'", "'\xEF\xBF\xBD\xEF\xBF\xBD'"},
                    PrintableCase{"truncatedBeforeAscii", "\xE3\x81z", "\xEF\xBF\xBDz"}),
    [](const testing::TestParamInfo<PrintableCase>& info) { return info.param.name; });

TEST(Log, StandardErrorGetsOnePrintableLine) {
    Log log;
    testing::internal::CaptureStderr();
    log.Warning("row 3: \"\xff\0\x1b[31m\" is bad"s);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "warning: row 3: \"\xEF\xBF\xBD\\u0000\\u001b[31m\" is bad\n");
}

} // namespace
