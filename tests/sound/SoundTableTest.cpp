/*
 * Feeds short CSV texts to the sound table loader and compares the number of rows loaded, the clip
 * names and the text of the single report. Each TableCase is one run of the same test body, with
 * its own row array and its own log, whose listener collects the reports. What the table reader
 * remembers between runs is cleared first, because the cases share one file path.
 */
#include "sound/SoundTable.h"

#include "platform/services/Log.h"

#include <gtest/gtest.h>

#include <array>

using namespace tsuzuri;

namespace {

// `names` may list fewer rows than `loaded`, but not more than the three the test's array holds.
struct TableCase {
    const char* name;
    const char* text;
    size_t loaded;                  // rows loaded
    std::vector<std::string> names; // clip names of the first rows
    const char* message;            // the one report ("level: line"), or "" for none
};

// gtest prints the case by name.
void PrintTo(const TableCase& c, std::ostream* out) {
    *out << c.name;
}

class SoundTable : public ::testing::TestWithParam<TableCase> {};

} // namespace

TEST_P(SoundTable, LoadsRowsByPositionAndReportsTheFirstFault) {
    const TableCase& c = GetParam();
    // The SE table's rules with room for three rows.
    TableShape shape = SoundTableShape(false);
    shape.maxRows = 3;
    std::array<SoundManager::SoundData, 3> rows;
    std::vector<std::string> reports;
    // A table's problem is told once per run of the program, so without this a case could stay
    // silent because an earlier one had already caused the same report.
    TableReader::ForgetReported();
    Log log;
    log.toStandardError = false;
    // Set before the reader exists, so a report from its constructor would be caught too. The
    // level goes in front of the line, so a wrong severity fails the comparison as well.
    log.listener = [&](LogLevel level, std::string_view line) {
        reports.push_back(std::string(LogLevelName(level)) + ": " + std::string(line));
    };
    TableReader reader(c.text, "Csv/data/se.csv", log, shape);
    size_t loaded = ReadSoundTable(reader, rows);
    EXPECT_EQ(loaded, c.loaded);
    for (size_t i = 0; i < c.names.size(); ++i)
        EXPECT_EQ(rows[i].fileName, c.names[i]) << "row " << i;
    for (size_t i = c.loaded; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].fileName, "") << "row " << i << " must stay empty";
    // Comparing the whole vector also fails on a second report. In the other branch, front() is
    // evaluated only when the check fails, that is, when there is a report.
    if (*c.message)
        EXPECT_EQ(reports, std::vector<std::string>{c.message});
    else
        EXPECT_TRUE(reports.empty()) << reports.front();
}

// The lambda at the end makes each case's name part of the test's name, so names must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SoundTable,
    ::testing::Values(
        TableCase{"TwoRowsExtraFieldIgnored", "7,a\n3,b,extra\n", 2, {"a", "b"}, ""},
        TableCase{"EmptyText",
                  "",
                  0,
                  {},
                  "warning: Csv/data/se.csv: the SE table is empty; no SE can be played"},
        // The numbers are stored, never used: row 1 is SE 1 whatever it says.
        TableCase{"NumbersAreNotUsedForLookup", "1,a\n0,b\n", 2, {"a", "b"}, ""},
        TableCase{"CarriageReturnLineFeed",
                  "0,a\r\n1,b\r\n",
                  2,
                  {"a", "b"},
                  "info: Csv/data/se.csv: lines end with a carriage return and line feed (as "
                  "Windows editors save them); each pair is read as one line end"},
        TableCase{"EmptyRow",
                  "0,a\n\n1,b\n",
                  1,
                  {"a"},
                  "error: Csv/data/se.csv:2: row 1: empty row (two line ends in a row make one); "
                  "the rows before it are loaded, the rest are not"},
        TableCase{"NoSecondField",
                  "0,a\n1\n2,c\n",
                  1,
                  {"a"},
                  "error: Csv/data/se.csv:2: row 1: has 1 fields; a sound row needs 2; the rows "
                  "before it are loaded, the rest are not"},
        TableCase{"EmptyName",
                  "0,a\n1,\n2,c\n",
                  1,
                  {"a"},
                  "error: Csv/data/se.csv:2: row 1: field 2 (fileName): \"\" is empty (a sound "
                  "row needs a name); the rows before it are loaded, the rest are not"},
        TableCase{"NumberNotAnInteger",
                  "x,a\n",
                  0,
                  {},
                  "error: Csv/data/se.csv:1: row 0: field 1 (num): \"x\" is not a decimal "
                  "integer; no row of the SE table is loaded, so no SE can be played"},
        TableCase{"OverTheSize",
                  "0,a\n1,b\n2,c\n3,d\n",
                  3,
                  {"a", "b", "c"},
                  "error: Csv/data/se.csv:4: row 3: the table has more than 3 rows; rows from "
                  "line 4 on are not loaded"},
        TableCase{"NoFinalLineBreak",
                  "0,a\n1,b",
                  1,
                  {"a"},
                  "warning: Csv/data/se.csv:2: the last line has no line end, so it is not "
                  "loaded; end it with a line feed"}),
    [](const ::testing::TestParamInfo<TableCase>& info) { return std::string(info.param.name); });
