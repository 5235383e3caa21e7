// Reads one data table of the game folder into typed rows, checking each row
// against the table's columns and reporting every problem in one line that
// names the file and the line. A table loader describes its table once and
// copies the rows' values into its own records:
//
//   static constexpr TableColumn BgColumns[] = {
//       {"num", ColumnKind::Integer}, {"imageName", ColumnKind::Text}};
//   static constexpr TableShape BgTable{
//       .name = "background", .title = "the background table", .columns = BgColumns,
//       .maxRows = 100, .onMissing = "no background can be shown",
//       .onFault = "the rows before it are loaded, the rest are not"};
//
//   TableReader reader(&engine().resources(), engine().log(), "Csv/data/bg", BgTable);
//   while (const TableRow* row = reader.Next()) {
//       bgData[row->index()].num = row->Int(0);
//       bgData[row->index()].imageName = row->Text(1);
//   }
//
// Rows follow the table text convention of TableText.h: row k of the text
// is row k of the table, from 0; its line in the file is k + 1.
//
// Errors (content errors, as "FILE:LINE: row K: what; consequence"):
// - the file cannot be read (missing, refused, not a regular file,
//   unreadable): one error, no row. A table the game may leave out
//   (`optional`) is not reported missing here: its loader calls
//   `ReportMissing` when something asks for one of its rows;
// - an empty row, too few fields, a field that is not a number of its
//   column's kind or is out of its range, or an empty name: one error, and
//   reading ends at that row; the rows before it have been handed out;
// - more than `maxRows` rows: one error at row `maxRows`; the rows before it
//   have been handed out;
// - a text longer than its column's `maxChars`: one error naming the row,
//   the field and its length; the row is handed out with the text cut there.
// - text that is not UTF-8 (nor, with game.json's "encoding" set to
//   "shift_jis", Shift_JIS): one error naming the first bad byte's line and
//   column, and what to do; the rows load with the bad bytes as they are.
// Warnings (the rows load as they stand; the author is told):
// - an empty text: no row;
// - a last line without a line end: it is not a row, so it is not loaded;
// - rows with more fields than columns, for a table that asks for it: the
//   first such row is named, with the count of the others.
// Information (`Notes`, and an info line of the log): lines ended by a
// carriage return and line feed pair, which reads as one line end.
// Each distinct line is reported once per process: every story scene
// reloads its tables, and their problems are told the first time only. A
// read into a log that writes nowhere (a quiet look ahead of the real read)
// reports nothing and is kept in none of these records.
#pragma once

#include "core/TableText.h"

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tsuzuri {

class Log;
class Resources;

enum class ColumnKind : int32_t {
    Integer, // a 32-bit decimal integer
    Real,    // a finite 32-bit decimal real; "2" reads as 2.0
    Text,    // the field verbatim, possibly empty
    Name,    // the field verbatim, never empty (a row without a name is faulty)
};

struct TableColumn {
    const char* name; // the record's field, for messages ("commandNum")
    ColumnKind kind;
    // For a text: the most characters (code points) it may have; the rest
    // is not loaded. 0: no bound.
    int32_t maxChars = 0;
};

// What a loader says about its table. The texts are the ends of messages.
struct TableShape {
    const char* name = "";  // a row is "a <name> row" ("script", "scenario")
    const char* title = ""; // the table in a sentence ("the script", "the scenario table")
    std::span<const TableColumn> columns; // the fields a row needs, in order
    int32_t maxRows = 0;                  // rows from this one on are not loaded
    // What follows when the file cannot be read ("the story stops at its first row").
    const char* onMissing = "";
    // What follows from a faulty row ("the rows before it are loaded, the rest are not").
    const char* onFault = "";
    // What follows from an empty text; "nothing is loaded" when empty.
    const char* onEmpty = "";
    // Why fields after the columns matter, or nullptr when they are simply
    // ignored. Given, the first row with more fields than columns is warned
    // about ("an ASCII comma cuts the lower text; write texts with \"、\"").
    const char* extraFieldsHint = nullptr;
    // True when a game may leave the table out (a game without music has no
    // BGM table): a missing file is then reported by `ReportMissing`, at the
    // first request for one of its rows, rather than when it is read.
    bool optional = false;
};

// One row handed out by `TableReader::Next`, valid until the next call.
class TableRow {
public:
    int32_t index() const { return index_; }    // position in the table, from 0
    int32_t line() const { return index_ + 1; } // line in the file, from 1
    // The value of column `column`, which must be of that kind (asserted;
    // `Text` reads a `Name` column too).
    int32_t Int(size_t column) const;
    float Real(size_t column) const;
    std::string_view Text(size_t column) const;
    // The fields after the columns, as written (a table's optional fields).
    std::span<const std::string_view> Extra() const { return extra_; }

private:
    friend class TableReader;
    struct Value {
        std::string_view text;
        int32_t integer = 0;
        float real = 0;
    };
    std::span<const TableColumn> columns_;
    std::vector<Value> values_; // one per column
    std::span<const std::string_view> extra_;
    int32_t index_ = 0;
};

class TableReader {
public:
    // Loads the text resource `path` ("Csv/script/script1"; ".csv", then
    // ".txt") of `resources`; no resources means the file is missing.
    // Problems go to `log`. `shape` must outlive the reader.
    TableReader(const Resources* resources, Log& log, std::string_view path,
                const TableShape& shape);
    // Reads a table text given as it is; `fileName` names it in messages.
    TableReader(std::string text, std::string fileName, Log& log, const TableShape& shape,
                TableEncoding encoding = TableEncoding::Utf8);

    TableReader(const TableReader&) = delete;
    TableReader& operator=(const TableReader&) = delete;

    // The next good row, or nullptr once the rows are used up or a fault
    // ended the reading (reported by then, with the warnings of the table).
    const TableRow* Next();

    // The file's name relative to the game folder ("Csv/script/script1.csv";
    // "<path>.csv" when it could not be found), for later messages.
    const std::string& fileName() const { return fileName_; }
    // True when the file could not be read, or a row stopped the reading.
    bool failed() const { return faultRow_ >= 0; }
    // True when the file was not found (looked for .csv and .txt).
    bool missing() const { return missing_; }
    // The row that did not load and ended the reading (0 when the file could
    // not be read); -1 when every row loaded, or when only rows from
    // `maxRows` on were left out.
    int32_t faultRow() const { return faultRow_; }
    // True when the text is not in the game's encoding (its rows load with
    // the bad bytes as they are).
    bool undecodable() const { return undecodable_; }

    // Reports, once per process like every table problem, that the table at
    // `path` is missing: "PATH: TITLE is missing (looked for .csv and .txt);
    // ON-MISSING". For an optional table, when a row of it is asked for.
    static void ReportMissing(Log& log, std::string_view path, const TableShape& shape);

    // The lines for the author's information so far in this process, in order
    // ("Csv/script/script1.csv: lines end with ..."), each once.
    static const std::vector<std::string>& Notes();
    // The files whose reading failed so far in this process: a row that did
    // not load ended it, the file could not be read, or its text is not in
    // the game's encoding.
    static const std::set<std::string>& FailedFiles();

    // Forgets which lines were reported and which files failed, as in a
    // fresh process; for tests and for each load of the author tools.
    static void ForgetReported();

private:
    void start(std::string text, TableEncoding encoding);
    void fault(size_t row, const std::string& what);
    void cutLongText(size_t row, size_t column, std::string_view& text);
    void finish();
    static void report(Log& log, bool error, const std::string& line);
    static std::string missingLine(std::string_view path, const TableShape& shape);
    void report(bool error, const std::string& line) { report(log_, error, line); }
    std::string where(size_t row) const;

    const TableShape& shape_;
    Log& log_;
    std::string text_;
    std::string fileName_;
    std::vector<std::string_view> rows_;
    std::vector<std::string_view> fields_;
    size_t next_ = 0;
    bool done_ = false;
    bool missing_ = false;
    bool undecodable_ = false;
    int32_t faultRow_ = -1;
    int32_t firstWideRow_ = -1; // first row with more fields than columns
    int32_t wideRows_ = 0;
    size_t firstWideFields_ = 0;
    TableRow row_;
};

} // namespace tsuzuri
