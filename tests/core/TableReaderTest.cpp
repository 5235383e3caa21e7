/*
 * Feeds small tables given as text to the reader and checks both the rows it hands out and the
 * exact lines it logs. The reader tests pass a shape, which names the columns and limits, and
 * collect messages through a log listener. Reported lines are remembered across readers, so these
 * tests clear that memory before they start. The later tests call the text helpers below the
 * reader directly: number parsing, quoting, splitting into rows and decoding.
 */
#include "core/TableReader.h"

#include "platform/services/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tsuzuri;

namespace {

// The position here is the index passed to Int, Real and Text, counted from 0. Messages count
// fields from 1, so volume is Real(1) but "field 2".
constexpr TableColumn Columns[] = {
    {"num", ColumnKind::Integer},
    {"volume", ColumnKind::Real},
    {"clip", ColumnKind::Text},
};
// The limit of three rows lets a text of four short lines overflow it. The onMissing and onFault
// texts form the end of the logged lines, so changing them changes the expected messages below.
constexpr TableShape Shape{
    .name = "sound",
    .title = "the sound table",
    .columns = Columns,
    .maxRows = 3,
    .onMissing = "no sound plays",
    .onFault = "the rows before it are loaded, the rest are not",
};

struct Read {
    std::vector<std::string> rows; // "index:num:volume:clip"
    std::vector<std::string> lines;
    // Stays -1 when no row was faulty.
    int32_t faultRow = -1;
};

Read read(const std::string& text) {
    // Without this, a line that an earlier call had already logged would be held back and the
    // lines of this call would come out short.
    TableReader::ForgetReported();
    Log log;
    log.toStandardError = false;
    Read out;
    // Set before the reader is built, so that nothing it reports from its construction on is
    // missed.
    log.listener = [&](LogLevel level, std::string_view line) {
        out.lines.push_back(std::string(LogLevelName(level)) + ": " + std::string(line));
    };
    TableReader reader(text, "Csv/data/se.csv", log, Shape);
    // Each row is copied into a string before Next is called again, so the result does not depend
    // on how long a row stays valid. std::to_string prints six decimals, which is why 0.5 is
    // expected as 0.500000.
    while (const TableRow* row = reader.Next())
        out.rows.push_back(std::to_string(row->index()) + ":" + std::to_string(row->Int(0)) + ":" +
                           std::to_string(row->Real(1)) + ":" + std::string(row->Text(2)));
    out.faultRow = reader.faultRow();
    return out;
}

} // namespace

TEST(TableReader, HandsOutTypedRowsAndStopsAtTheFirstFault) {
    // The second row also covers a leading plus sign and an empty text in the last column, both of
    // which are accepted.
    Read good = read("1,0.5,bell\n+2,2,\n");
    EXPECT_EQ(good.rows, (std::vector<std::string>{"0:1:0.500000:bell", "1:2:2.000000:"}));
    EXPECT_TRUE(good.lines.empty());
    EXPECT_EQ(good.faultRow, -1);

    Read bad = read("1,0.5,bell\n2,loud,gong\n3,1,chime\n");
    EXPECT_EQ(bad.rows, (std::vector<std::string>{"0:1:0.500000:bell"}));
    EXPECT_EQ(bad.lines, (std::vector<std::string>{
                             "error: Csv/data/se.csv:2: row 1: field 2 (volume): \"loud\" is not a "
                             "decimal number; the rows before it are loaded, the rest are not"}));
    EXPECT_EQ(bad.faultRow, 1);

    // The fourth line passes maxRows. The three rows before it stay loaded, and this is logged as
    // an error without counting as a faulty row.
    Read many = read("1,1,a\n2,1,b\n3,1,c\n4,1,d\n");
    EXPECT_EQ(many.rows.size(), 3u);
    EXPECT_EQ(many.lines, (std::vector<std::string>{
                              "error: Csv/data/se.csv:4: row 3: the table has more than 3 rows; "
                              "rows from line 4 on are not loaded"}));
    EXPECT_EQ(many.faultRow, -1) << "only rows beyond the table were left out";
}

TEST(TableReader, WarnsOfWhatLoadsAsDesignedButLosesContent) {
    EXPECT_EQ(read("").lines, (std::vector<std::string>{"warning: Csv/data/se.csv: the sound "
                                                        "table is empty; nothing is loaded"}));
    // The second line has no line end, so only the first becomes a row, and the loss is a warning
    // and not an error.
    Read tail = read("1,1,a\n2,1,b");
    EXPECT_EQ(tail.rows.size(), 1u);
    EXPECT_EQ(tail.lines,
              (std::vector<std::string>{"warning: Csv/data/se.csv:2: the last line has no line "
                                        "end, so it is not loaded; end it with a line feed"}));
    EXPECT_TRUE(read("1,1,a,extra\n").lines.empty()) << "no hint given: extra fields are ignored";
}

TEST(TableReader, ATextPastItsBoundIsCutAtACharacterWithOneError) {
    // The bound counts characters, not bytes: five kana take 15 bytes in UTF-8 and are cut to
    // three kana in 9 bytes. Both constants are static because a constexpr shape can refer only to
    // columns with static storage.
    static constexpr TableColumn Bounded[] = {{"num", ColumnKind::Integer},
                                              {"text", ColumnKind::Text, 3}};
    static constexpr TableShape BoundedShape{.name = "scenario",
                                             .title = "the scenario table",
                                             .columns = Bounded,
                                             .maxRows = 10,
                                             .onFault = "the rest is not loaded"};
    TableReader::ForgetReported();
    Log log;
    log.toStandardError = false;
    std::vector<std::string> lines;
    log.listener = [&](LogLevel level, std::string_view line) {
        lines.push_back(std::string(LogLevelName(level)) + ": " + std::string(line));
    };
    // Builds a new reader on each call but does not clear the memory of reported lines, which is
    // what the second call further down relies on.
    auto texts = [&] {
        // Three-byte characters: a cut between bytes would show as a broken one.
        TableReader reader("0,あいう\n1,あいうえお\n2,ab\n3,abcd\n", "Csv/scenario/scenario.csv",
                           log, BoundedShape);
        std::vector<std::string> out;
        while (const TableRow* row = reader.Next())
            out.emplace_back(row->Text(1));
        return out;
    };
    // Texts of three characters or fewer pass unchanged. The cut rows are still handed out and
    // reading goes on after them, unlike after a field that cannot be read.
    EXPECT_EQ(texts(), (std::vector<std::string>{"あいう", "あいう", "ab", "abc"}));
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "error: Csv/scenario/scenario.csv:2: row 1: field 2 (text) has 5 "
                         "characters; a text holds at most 3, the rest is not loaded",
                         "error: Csv/scenario/scenario.csv:4: row 3: field 2 (text) has 4 "
                         "characters; a text holds at most 3, the rest is not loaded"}));
    texts();
    EXPECT_EQ(lines.size(), 2u) << "a scene that reloads the table is not told again";
}

TEST(TableReader, AnOptionalTableIsReportedMissingOnlyWhenAskedForAndOnce) {
    TableReader::ForgetReported();
    Log log;
    log.toStandardError = false;
    std::vector<std::string> lines;
    log.listener = [&](LogLevel, std::string_view line) { lines.emplace_back(line); };
    TableShape optional = Shape;
    optional.optional = true;
    // The null stands for a table that was not found. For an optional shape the reader then has no
    // rows and says nothing, and the line appears only once ReportMissing is called.
    TableReader reader(nullptr, log, "Csv/data/se", optional);
    EXPECT_EQ(reader.Next(), nullptr);
    EXPECT_TRUE(reader.missing());
    EXPECT_TRUE(lines.empty()) << "a game may leave the table out";
    TableReader::ReportMissing(log, "Csv/data/se", optional);
    TableReader::ReportMissing(log, "Csv/data/se", optional);
    EXPECT_EQ(lines, (std::vector<std::string>{"Csv/data/se: the sound table is missing (looked "
                                               "for .csv and .txt); no sound plays"}));
    // This shape is not optional, so the reader reports the missing table itself. The line equals
    // the one already logged and is held back.
    TableReader required(nullptr, log, "Csv/data/se", Shape);
    EXPECT_EQ(lines.size(), 1u) << "the same line is told once, whichever side tells it";
}

TEST(TableText, NumbersSayWhatIsWrongWithThem) {
    struct Case {
        const char* field;
        const char* intError; // "" when it reads
        const char* realError;
    };
    // The integer cases sit on both sides of the 32-bit limits. 2147483648 is too large for an
    // integer yet reads as a float, while 1e39 is beyond the largest float, about 3.4e38, and is
    // no integer because of its exponent.
    const Case cases[] = {
        {"+7", "", ""},
        {"-2147483648", "", ""},
        {"2147483648", "is out of range", ""},
        {"-2147483649", "is out of range", ""},
        {"+-1", "is not a decimal integer", "is not a decimal number"},
        {"++1", "is not a decimal integer", "is not a decimal number"},
        {"", "is not a decimal integer", "is not a decimal number"},
        {" 1", "is not a decimal integer", "is not a decimal number"},
        {"1e39", "is not a decimal integer", "is out of range"},
        {"inf", "is not a decimal integer", "is not a decimal number"},
    };
    for (const Case& c : cases) {
        Result<int32_t> integer = ParseTableInt(c.field);
        Result<float> real = ParseTableFloat(c.field);
        // Every text starts with an empty one, so for fields that should read this line proves
        // nothing. The check of ok() after it decides those cases.
        EXPECT_TRUE(integer.error().starts_with(c.intError)) << c.field << ": " << integer.error();
        EXPECT_EQ(integer.ok(), *c.intError == 0) << c.field;
        EXPECT_TRUE(real.error().starts_with(c.realError)) << c.field << ": " << real.error();
        EXPECT_EQ(real.ok(), *c.realError == 0) << c.field;
    }
}

TEST(TableText, AQuotedFieldShowsWhatCannotBeSeen) {
    struct Case {
        std::string field;
        const char* shown;
    };
    // Some literals are split before the 1 because a hex escape takes in every hex digit that
    // follows, so \xff1 would be read as one escape. The field with a zero byte is given its
    // length of 3, as a plain literal would end at the zero.
    const Case cases[] = {
        {"12", R"("12")"},
        {"あ、い", R"("あ、い")"},
        {"1\t\r", R"("1\t\x0d")"},
        {std::string("a\0b", 3), R"("a\x00b")"},
        {"\x1b[2J", R"("\x1b[2J")"},
        {"\xff"
         "1",
         R"("\xff1")"},
        {"1\xC2\xA0", R"("1\u{00A0}")"},
        {"\xE3\x80\x80"
         "1",
         R"("\u{3000}1")"},
        {"\xEF\xBB\xBF"
         "1",
         R"("\u{FEFF}1")"},
        {"say \"hi\\\"", R"("say \"hi\\\"")"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuoteTableField(c.field), c.shown);
}

TEST(TableText, EveryLineEndEndsARowAndACarriageReturnLineFeedPairIsOne) {
    const struct {
        const char* text;
        std::vector<std::string> rows;
        // True as soon as one carriage return is directly followed by a line feed, whatever the
        // other line ends are. The reverse order does not count as a pair.
        bool crlf;
    } cases[] = {
        {"a\nb\n", {"a", "b"}, false},
        {"a\r\nb\r\n", {"a", "b"}, true},
        {"a\rb\r", {"a", "b"}, false},
        {"a\r\r\nb\n", {"a", "", "b"}, true}, // a carriage return, then a pair
        {"a\n\rb\n", {"a", "", "b"}, false},  // a line feed, then a carriage return
        {"a\r\nb", {"a"}, true},              // the piece after the last line end is no row
    };
    for (const auto& c : cases) {
        std::vector<std::string> rows;
        for (std::string_view row : SplitTableRows(c.text))
            rows.emplace_back(row);
        EXPECT_EQ(rows, c.rows) << QuoteTableField(c.text);
        EXPECT_EQ(HasCrLfLineEnds(c.text), c.crlf) << QuoteTableField(c.text);
    }
}

// The encoding is a fallback: it matters only when the bytes are not valid UTF-8. Text that cannot
// be decoded is left as it was and comes back with a line for the author.
TEST(TableText, TextThatIsNotUtf8IsNamedByItsFirstBadByteAndShiftJisIsDecoded) {
    using E = TableEncoding;
    // "あ" is 0x82 0xA0 in Shift_JIS.
    const struct {
        std::string text;
        E encoding;
        std::string decoded; // the text afterwards
        std::string line;    // the start of the line for the author, "" for none
    } cases[] = {
        {"0,あ\n", E::Utf8, "0,あ\n", ""},
        {"0,あ\n", E::ShiftJis, "0,あ\n", ""}, // valid UTF-8 stays UTF-8
        {"0,a\r\n1,\x82\xa0\n", E::ShiftJis, "0,a\r\n1,あ\n", ""},
        {"0,a\r\n1,\x82\xa0\n", E::Utf8, "0,a\r\n1,\x82\xa0\n",
         "t.csv:2: the text is not UTF-8 (byte 0x82, column 3, is not part of a UTF-8 character); "
         "it reads as Shift_JIS (CP932)"},
        {"0,\xed\xa0\x80\n", E::Utf8, "0,\xed\xa0\x80\n", // a surrogate, and no Shift_JIS either
         "t.csv:1: the text is not UTF-8 (byte 0xed, column 3, is not part of a UTF-8 character); "
         "save it as UTF-8"},
        {"0,\xff\n", E::ShiftJis, "0,\xff\n",
         "t.csv:1: the text is neither UTF-8 nor Shift_JIS (CP932), which game.json's "
         "\"encoding\" names (byte 0xff, column 3"},
    };
    for (const auto& c : cases) {
        // DecodeTableText rewrites its argument in place, so it works on a copy and the case stays
        // available for the failure message.
        std::string text = c.text;
        const std::string line = DecodeTableText(text, "t.csv", c.encoding);
        EXPECT_EQ(text, c.decoded) << QuoteTableField(c.text);
        // An empty expectation is compared for equality, because starts_with would accept any line
        // at all.
        if (c.line.empty())
            EXPECT_EQ(line, "") << QuoteTableField(c.text);
        else
            EXPECT_TRUE(line.starts_with(c.line)) << line;
    }
}
