/*
 * Turns the text of a table into checked rows, handed out one at a time. A constructor obtains the
 * text, decodes it and splits it into row views; `Next` then parses one row per call into a single
 * reused `TableRow`. Running out of rows, passing the row limit and meeting a faulty row all set
 * `done_` and go through `finish`, which gives the closing warnings once. Errors and warnings pass
 * through the static `report`, which drops repeats by a set shared by all readers of the process.
 */
#include "core/TableReader.h"

#include "platform/services/Log.h"
#include "platform/services/Resources.h"

#include "platform/base/Assert.h"
#include <set>

namespace tsuzuri {

// ---- rows ----

int32_t TableRow::Int(size_t column) const {
    TSUZURI_ASSERT(column < values_.size() && columns_[column].kind == ColumnKind::Integer);
    return values_[column].integer;
}

float TableRow::Real(size_t column) const {
    TSUZURI_ASSERT(column < values_.size() && columns_[column].kind == ColumnKind::Real);
    return values_[column].real;
}

// The view points into the reader's own text, so a value that must outlive the reader has to be
// copied.
std::string_view TableRow::Text(size_t column) const {
    TSUZURI_ASSERT(column < values_.size() && (columns_[column].kind == ColumnKind::Text ||
                                               columns_[column].kind == ColumnKind::Name));
    return values_[column].text;
}

// ---- construction ----

// The lines reported so far in this process.
static std::set<std::string>& reportedLines() {
    static std::set<std::string> lines;
    return lines;
}

static std::vector<std::string>& notes() {
    static std::vector<std::string> lines;
    return lines;
}

static std::set<std::string>& failedFiles() {
    static std::set<std::string> files;
    return files;
}

const std::vector<std::string>& TableReader::Notes() {
    return notes();
}

const std::set<std::string>& TableReader::FailedFiles() {
    return failedFiles();
}

// The records are cleared together: a note is added when its line is new to the reported set, so
// clearing that set alone would list the same note twice.
void TableReader::ForgetReported() {
    reportedLines().clear();
    notes().clear();
    failedFiles().clear();
}

TableReader::TableReader(const Resources* resources, Log& log, std::string_view path,
                         const TableShape& shape)
    : shape_(shape), log_(log), fileName_(std::string(path) + ".csv") {
    // The row shares the shape's columns and gets one value slot for each, so an index checked
    // against the values also fits the columns.
    row_.columns_ = shape_.columns;
    row_.values_.resize(shape_.columns.size());
    Result<std::optional<TextFile>> loaded =
        resources ? resources->LoadText(path) : Result<std::optional<TextFile>>(std::nullopt);
    if (!loaded || !*loaded) {
        // Row 0 makes `failed()` true although no row was read. With `done_` set here, `Next`
        // returns null at once and `finish` does not run.
        faultRow_ = 0;
        done_ = true;
        // In this branch a successful result means that no file was found; an error means that
        // there is one but it could not be read.
        missing_ = loaded.ok();
        // A file that is there but cannot be read is always the author's to know of;
        // an optional table's absence is told when one of its rows is asked for.
        if (!loaded) {
            if (!log_.Silent()) failedFiles().insert(fileName_);
            report(true, loaded.error() + "; " + shape_.onMissing);
        } else if (!shape_.optional)
            report(true, missingLine(path, shape_));
        return;
    }
    // Replaces the assumed ".csv" name with that of the file actually loaded, so later messages
    // point at the right one.
    fileName_ = std::move((*loaded)->fileName);
    start(std::move((*loaded)->text), resources->tableEncoding());
}

TableReader::TableReader(std::string text, std::string fileName, Log& log, const TableShape& shape,
                         TableEncoding encoding)
    : shape_(shape), log_(log), fileName_(std::move(fileName)) {
    row_.columns_ = shape_.columns;
    row_.values_.resize(shape_.columns.size());
    start(std::move(text), encoding);
}

void TableReader::start(std::string text, TableEncoding encoding) {
    // The text must be in its member and decoded before the split: the rows are views into it and
    // would dangle if it changed afterwards.
    text_ = std::move(text);
    if (std::string problem = DecodeTableText(text_, fileName_, encoding); !problem.empty()) {
        // Reading goes on after this, and `failed()` stays false unless a row is faulty too;
        // callers learn of the bad text from `undecodable()`.
        undecodable_ = true;
        if (!log_.Silent()) failedFiles().insert(fileName_);
        report(true, problem);
    }
    if (HasCrLfLineEnds(text_) && !log_.Silent()) {
        // Windows editors and spreadsheets end lines so; the pair is one line end.
        const std::string note = fileName_ +
                                 ": lines end with a carriage return and line feed (as Windows "
                                 "editors save them); each pair is read as one line end";
        if (reportedLines().insert(note).second) {
            notes().push_back(note);
            log_.Info(note);
        }
    }
    rows_ = SplitTableRows(text_);
    if (text_.empty())
        report(false, fileName_ + ": " + shape_.title + " is empty; " +
                          (*shape_.onEmpty ? shape_.onEmpty : "nothing is loaded"));
}

// ---- reading ----

const TableRow* TableReader::Next() {
    if (done_) return nullptr;
    if (next_ >= rows_.size()) {
        done_ = true;
        finish();
        return nullptr;
    }
    // Advanced before the checks, so a row that ends the reading already counts as taken. `finish`
    // therefore cannot tell from `next_` alone that the last row was faulty.
    const size_t i = next_++;
    if (i >= static_cast<size_t>(shape_.maxRows)) {
        report(true, where(i) + "the table has more than " + std::to_string(shape_.maxRows) +
                         " rows; rows from line " + std::to_string(shape_.maxRows + 1) +
                         " on are not loaded");
        done_ = true;
        finish();
        return nullptr;
    }
    std::string_view line = rows_[i];
    if (line.empty()) {
        fault(i, "empty row (two line ends in a row make one)");
        return nullptr;
    }
    // The previous row's extra fields are a span over this vector, which is why a row is valid
    // only until the next call.
    fields_.clear();
    ForEachTableField(line, [&](std::string_view field) { fields_.push_back(field); });
    const size_t columns = shape_.columns.size();
    if (fields_.size() < columns) {
        fault(i, "has " + std::to_string(fields_.size()) + " fields; a " + shape_.name +
                     " row needs " + std::to_string(columns));
        return nullptr;
    }
    for (size_t c = 0; c < columns; ++c) {
        TableRow::Value& value = row_.values_[c];
        value.text = fields_[c];
        const TableColumn& column = shape_.columns[c];
        // Reports the fault and yields the null that `Next` returns, so a bad field ends the
        // reading in one statement.
        auto bad = [&](const std::string& what) {
            fault(i, "field " + std::to_string(c + 1) + " (" + column.name +
                         "): " + QuoteTableField(fields_[c]) + " " + what);
            return nullptr;
        };
        if (column.kind == ColumnKind::Integer) {
            Result<int32_t> number = ParseTableInt(fields_[c]);
            if (!number) return bad(number.error());
            value.integer = *number;
        } else if (column.kind == ColumnKind::Real) {
            Result<float> number = ParseTableFloat(fields_[c]);
            if (!number) return bad(number.error());
            value.real = *number;
        } else if (column.kind == ColumnKind::Name && fields_[c].empty()) {
            return bad("is empty (a " + std::string(shape_.name) + " row needs a name)");
        }
        if (column.maxChars > 0) cutLongText(i, c, value.text);
    }
    // Only rows whose columns passed the checks get here. The first is remembered and the rest
    // counted, for a single warning in `finish`.
    if (fields_.size() > columns && shape_.extraFieldsHint) {
        if (firstWideRow_ < 0) {
            firstWideRow_ = static_cast<int32_t>(i);
            firstWideFields_ = fields_.size();
        }
        ++wideRows_;
    }
    // The count check above guarantees at least `columns` fields; with exactly that many the span
    // is empty.
    row_.extra_ = std::span<const std::string_view>(fields_).subspan(columns);
    row_.index_ = static_cast<int32_t>(i);
    return &row_;
}

// A text of more than its column's characters keeps the first of them. A
// text can be as long as its file; what reads it may cost more than its length
// (the typing traces every prefix of a page).
void TableReader::cutLongText(size_t row, size_t column, std::string_view& text) {
    const auto limit = static_cast<size_t>(shape_.columns[column].maxChars);
    // Counts the bytes that start a character and notes where the first one past the limit begins.
    // With a limit of 2, "aéb" takes 4 bytes: "b" starts at byte 3 with two characters counted, so
    // the cut is 3 and "aé" stays whole. The loop still runs to the end, because the message gives
    // the full count.
    size_t characters = 0, cut = text.size();
    for (size_t k = 0; k < text.size(); ++k) {
        if ((static_cast<unsigned char>(text[k]) & 0xC0) == 0x80) continue; // a continuation byte
        if (characters == limit) cut = k;
        ++characters;
    }
    if (characters <= limit) return;
    text = text.substr(0, cut);
    report(true, where(row) + "field " + std::to_string(column + 1) + " (" +
                     shape_.columns[column].name + ") has " + std::to_string(characters) +
                     " characters; a text holds at most " + std::to_string(limit) +
                     ", the rest is not loaded");
}

// ---- reports ----

std::string TableReader::where(size_t row) const {
    // Rows count from 0 and lines from 1, so row 4 of "bg.csv" gives "bg.csv:5: row 4: ".
    return fileName_ + ":" + std::to_string(row + 1) + ": row " + std::to_string(row) + ": ";
}

void TableReader::fault(size_t row, const std::string& what) {
    // A table whose first row is faulty loads nothing: that is told as plainly
    // as a missing table, since what follows is the same.
    report(true, where(row) + what + "; " +
                     (row == 0 ? std::string("no row of ") + shape_.title + " is loaded, so " +
                                     shape_.onMissing
                               : std::string(shape_.onFault)));
    if (!log_.Silent()) failedFiles().insert(fileName_);
    // Set before `finish` runs, which checks it to leave out the warning about an unended last
    // line.
    faultRow_ = static_cast<int32_t>(row);
    done_ = true;
    finish();
}

void TableReader::finish() {
    if (firstWideRow_ >= 0) {
        const size_t columns = shape_.columns.size();
        std::string line = where(static_cast<size_t>(firstWideRow_)) + "has " +
                           std::to_string(firstWideFields_) + " fields; only the first " +
                           std::to_string(columns) + " are read (" + shape_.extraFieldsHint + ")";
        if (wideRows_ > 1)
            line += "; " + std::to_string(wideRows_ - 1) + " more rows have more than " +
                    std::to_string(columns) + " fields";
        report(false, line);
    }
    // Only a table read to its end can have lost its last line this way.
    if (next_ < rows_.size() || faultRow_ >= 0 ||
        rows_.size() > static_cast<size_t>(shape_.maxRows))
        return;
    size_t lastEnd = text_.find_last_of("\r\n");
    size_t tailStart = lastEnd == std::string::npos ? 0 : lastEnd + 1;
    if (tailStart < text_.size())
        report(false, fileName_ + ":" + std::to_string(rows_.size() + 1) +
                          ": the last line has no line end, so it is not loaded; end it with a "
                          "line feed");
}

std::string TableReader::missingLine(std::string_view path, const TableShape& shape) {
    return std::string(path) + ": " + shape.title + " is missing (looked for .csv and .txt); " +
           shape.onMissing;
}

// Builds the same line as the constructor does for a required table, so whichever comes second is
// dropped as a repeat.
void TableReader::ReportMissing(Log& log, std::string_view path, const TableShape& shape) {
    report(log, true, missingLine(path, shape));
}

void TableReader::report(Log& log, bool error, const std::string& line) {
    // A log that writes nowhere (a quiet read ahead of the real one) takes
    // no line from the one that reports it.
    if (log.Silent()) return;
    // The line's text alone is the key: the same line sent to a different log is dropped too,
    // until `ForgetReported`.
    if (!reportedLines().insert(line).second) return;
    if (error)
        log.Error(line);
    else
        log.Warning(line);
}

} // namespace tsuzuri
