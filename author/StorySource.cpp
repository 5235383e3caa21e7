/*
 * Turns a story's text source into CSV tables line by line, gathering errors instead of stopping
 * at the first. Run hands each line to statement, which tells page texts, raw rows, labels,
 * declarations and commands apart and fills the chapters, pages and name lists. A name used in a
 * command row waits as a PendingValue: finishChapter resolves labels when their chapter ends, and
 * Run resolves the rest after the last line. Tables are written only when there is no error. A
 * Builder serves one source, because Run moves its result out.
 */
#include "author/StorySource.h"

#include "author/CommandTable.h"
#include "author/SourceText.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace tsuzuri {

namespace {

constexpr int32_t ChapterCount = 6;
constexpr int32_t RowsMax = 1000;  // rows of a chapter script
constexpr int32_t PagesMax = 800;  // rows of the scenario table
constexpr int32_t ParamSlots = 30; // story parameters

// A value waiting for a name that may be written later in the source.
struct PendingValue {
    // Kept so that a name that turns out to be missing is reported where it was used, not where
    // the search failed.
    int64_t line;
    SlotKind kind;
    std::string name;
    size_t row, column; // where it goes: a row of the chapter, a column of it (2 to 11)
};

// The vectors rows, raw and fields grow together, one entry per script row, so an index means the
// same row in all three. A command row leaves its entry in rows empty, and a raw row leaves its
// entry in fields empty.
struct ChapterBuild {
    bool present = false;
    int32_t step = 1;
    std::vector<std::string> rows; // the fields joined, without the row number; or a raw line
    std::vector<bool> raw;
    std::vector<std::vector<std::string>> fields; // 12 fields of each row that is not raw
    std::map<std::string, int32_t> labels;
    std::vector<PendingValue> pending;
};

// Index 0 is the up screen and 1 the down screen. textSet tells an empty text that was written
// from one that was not, and raw is optional for the same reason.
struct PageBuild {
    int64_t line = 0;
    std::string kinds[2] = {"0", "0"};
    std::string texts[2];
    bool textSet[2] = {false, false};
    std::optional<std::string> raw;
};

class Builder {
public:
    SourceBuild Run(std::string_view source);

private:
    void statement(int64_t line, std::string_view text);
    void pageText(int64_t line, std::string_view keyword, std::string_view text);
    void command(int64_t line, const CommandInfo& info, const std::vector<std::string_view>& words);
    void nameList(int64_t line, std::vector<std::string>& names, const char* what,
                  const std::vector<std::string_view>& words);
    std::optional<std::string> value(int64_t line, SlotKind kind, bool real, std::string_view word,
                                     size_t row, size_t column);
    std::optional<int32_t> lookUp(SlotKind kind, const std::string& name) const;
    void finishChapter();
    // Records the error and lets the reading go on. It returns void, so that statements can leave
    // with "return error(...)".
    void error(int64_t line, std::string message) {
        result_.errors.push_back({line, std::move(message)});
    }

    SourceBuild result_;
    ChapterBuild chapters_[ChapterCount];
    // The chapter that rows and labels go to; -1 before the first chapter line and again once
    // finishChapter has run.
    int32_t chapter_ = -1;
    // The step that the next chapter line copies into its chapter.
    int32_t step_ = 1;
    std::map<int32_t, PageBuild> pages_;
    std::map<std::string, int32_t> pageNames_;
    // The number the last page line took, so that a page without a number gets the one after it;
    // -1 makes the first such page 0.
    int32_t lastPage_ = -1;
    int32_t openPage_ = -1; // the page its text lines go to; -1 after any other statement
    std::vector<std::string> images_, bgm_, se_;
    // Set by the line itself, even when it lists no names. The table is then written, though
    // empty, while without the line there is no table at all.
    bool imagesSet_ = false, bgmSet_ = false, seSet_ = false;
    std::map<std::string, int32_t> params_;
};

// The position in the list is the number written to the tables. nameList refuses duplicates, so
// the first match is the only one.
std::optional<int32_t> indexOf(const std::vector<std::string>& names, const std::string& name) {
    auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end()) return std::nullopt;
    return static_cast<int32_t>(it - names.begin());
}

// Worded to fit both messages that use it, "no ... is named" and "is no ...".
const char* kindName(SlotKind kind) {
    switch (kind) {
    case SlotKind::Screen:
        return "screen (up or down)";
    case SlotKind::ChoiceKind:
        return "choice kind (player or auto)";
    case SlotKind::Colour:
        return "colour (white, orange, cyan, yellow, red or blue)";
    case SlotKind::Alignment:
        return "alignment (upperleft or middleleft)";
    case SlotKind::Page:
        return "page";
    case SlotKind::Image:
        return "picture of the images line";
    case SlotKind::Bgm:
        return "clip of the bgm line";
    case SlotKind::Se:
        return "clip of the se line";
    case SlotKind::Parameter:
        return "parameter of a param line";
    case SlotKind::Target:
        return "label of this chapter";
    default:
        return "number";
    }
}

SourceBuild Builder::Run(std::string_view source) {
    // Incremented before use, so lines are counted from 1. Blank lines and comments count too.
    int64_t line = 0;
    for (std::string_view text : SourceLines(source))
        statement(++line, text);
    // No chapter line follows the last chapter, so its labels are resolved here.
    finishChapter();

    // Pages, pictures, clips and parameters may be named after the rows that use them.
    for (int32_t c = 0; c < ChapterCount; ++c)
        for (const PendingValue& p : chapters_[c].pending) {
            // Only names other than labels are left here, since finishChapter has already taken
            // the labels out.
            std::optional<int32_t> number = lookUp(p.kind, p.name);
            if (!number) {
                error(p.line,
                      "no " + std::string(kindName(p.kind)) + " is named \"" + p.name + "\"");
                continue;
            }
            // Replaces the "0" that value left as a placeholder.
            chapters_[c].fields[p.row][p.column] = std::to_string(*number);
        }
    // Missing names are found only after all lines are read, so their errors come last and have to
    // be sorted in among the others.
    std::sort(result_.errors.begin(), result_.errors.end(),
              [](const SourceError& a, const SourceError& b) { return a.line < b.line; });
    // With any error the result carries no tables and its counts are left untouched.
    if (!result_.errors.empty()) return std::move(result_);

    for (int32_t c = 0; c < ChapterCount; ++c) {
        const ChapterBuild& chapter = chapters_[c];
        if (!chapter.present) continue;
        std::string text;
        // A chapter line without rows still gives its table, with no text in it.
        for (size_t i = 0; i < chapter.fields.size(); ++i) {
            if (chapter.raw[i]) {
                text += chapter.rows[i];
            } else {
                const std::vector<std::string>& fields = chapter.fields[i];
                for (size_t f = 0; f < fields.size(); ++f) {
                    if (f > 0) text += ',';
                    text += fields[f];
                }
            }
            text += '\n';
        }
        result_.tables["Csv/script/script" + std::to_string(c) + ".csv"] = std::move(text);
        ++result_.chapters;
    }
    if (!pages_.empty()) {
        std::string text;
        // The map is ordered by number, so its last key is the highest page.
        const int32_t last = pages_.rbegin()->first;
        for (int32_t n = 0; n <= last; ++n) {
            auto it = pages_.find(n);
            if (it == pages_.end()) {
                // A row for each number that was skipped, so that the table has one for every
                // number up to the last. With pages 0 and 2 written, page 1 becomes "1,0,,0,".
                text += std::to_string(n) + ",0,,0,\n";
                continue;
            }
            const PageBuild& page = it->second;
            // A raw page is the whole row as written, including its number, which is not compared
            // with the number the page line took.
            if (page.raw)
                text += *page.raw;
            else
                text += std::to_string(n) + "," + page.kinds[0] + "," + page.texts[0] + "," +
                        page.kinds[1] + "," + page.texts[1];
            text += '\n';
        }
        result_.tables["Csv/scenario/scenario.csv"] = std::move(text);
        // Counts the pages written in the source, not the filler rows.
        result_.pages = static_cast<int32_t>(pages_.size());
    }
    // One row per name, its index first: "bgm calm storm" gives "0,calm" and "1,storm".
    auto nameTable = [&](bool set, const std::vector<std::string>& names, const char* path) {
        if (!set) return;
        std::string text;
        for (size_t i = 0; i < names.size(); ++i)
            text += std::to_string(i) + "," + names[i] + "\n";
        result_.tables[path] = std::move(text);
    };
    nameTable(imagesSet_, images_, "Csv/data/bg.csv");
    nameTable(bgmSet_, bgm_, "Csv/data/bgm.csv");
    nameTable(seSet_, se_, "Csv/data/se.csv");
    return std::move(result_);
}

// The order of the tests matters. Page texts and raw rows are recognised on the untouched line,
// before it is split into words, and a first word that is no keyword is looked up as a command
// last.
void Builder::statement(int64_t line, std::string_view text) {
    std::string_view trimmed = TrimSpace(text);
    // Returns before openPage_ is reset, so blank lines and comments may stand between a page line
    // and its texts.
    if (trimmed.empty() || trimmed.front() == '#') return;
    // Texts and raw lines run to the very end of the line, spaces included.
    const std::string_view lead = text.substr(text.find_first_not_of(" \t"));
    // A table holds no control character: a carriage return would even end its row.
    for (unsigned char c : trimmed)
        if ((c < 0x20 && c != '\t') || c == 0x7F) {
            char code[8];
            std::snprintf(code, sizeof code, "0x%02X", c);
            return error(line, std::string("the line holds a control character (") + code +
                                   "), which no table can hold");
        }

    // Page texts run to the end of the line: "#n" and "#" are part of them.
    for (std::string_view keyword : {"up choice:", "down choice:", "up:", "down:", "raw:"})
        if (lead.starts_with(keyword)) {
            std::string_view rest = lead.substr(keyword.size());
            // Only one space is dropped, so "up:  hello" keeps the second one as part of the text.
            if (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
            pageText(line, keyword, rest);
            return;
        }
    if (lead.starts_with("row:")) {
        openPage_ = -1;
        std::string_view rest = lead.substr(4);
        if (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
        if (chapter_ < 0) return error(line, "a row before the first chapter line");
        ChapterBuild& chapter = chapters_[chapter_];
        // Raw rows and command rows count together towards the limit.
        if (static_cast<int32_t>(chapter.fields.size()) >= RowsMax)
            return error(line, "chapter " + std::to_string(chapter_) + " has more than " +
                                   std::to_string(RowsMax) + " rows");
        chapter.rows.emplace_back(rest);
        chapter.raw.push_back(true);
        // The empty entry keeps the index in step, so labels after a raw row still get the right
        // number.
        chapter.fields.emplace_back();
        return;
    }
    // Any other statement closes the page, and a text line after it is an error. A page line opens
    // its own page again further down.
    openPage_ = -1;

    std::vector<std::string_view> words = SourceWords(trimmed);
    const std::string_view head = words.front();
    if (head.front() == '*') {
        std::string name(head.substr(1));
        if (words.size() > 1)
            return error(line, "a label line holds only the label, \"*" + name + "\"");
        if (!IsSourceName(name))
            return error(line, "\"" + name + "\" cannot be a label name" + NameRule);
        if (chapter_ < 0)
            return error(line, "the label *" + name + " stands before the first chapter line");
        ChapterBuild& chapter = chapters_[chapter_];
        // A label names the row that comes next, by its index from 0. After three rows it gets 3,
        // and several labels may stand before the same row. A label after the last row gets the
        // row count, one past the end.
        if (!chapter.labels.emplace(name, static_cast<int32_t>(chapter.fields.size())).second)
            return error(line, "chapter " + std::to_string(chapter_) + " has the label *" + name +
                                   " twice");
        return;
    }
    if (head == "chapter") {
        std::optional<int32_t> number =
            words.size() >= 2 ? ParseSourceInt(words[1]) : std::optional<int32_t>();
        if (!number || *number < 0 || *number >= ChapterCount)
            return error(line, "\"chapter\" takes a chapter number from 0 to 5");
        // Closes the chapter before chapter_ moves on, because finishChapter works on the chapter
        // that chapter_ points to.
        finishChapter();
        if (chapters_[*number].present)
            return error(line, "chapter " + std::to_string(*number) + " is written twice");
        chapter_ = *number;
        chapters_[chapter_].present = true;
        chapters_[chapter_].step = step_;
        return;
    }
    if (head == "rownumbers") {
        std::optional<int32_t> step = words.size() == 2 ? ParseSourceInt(words[1]) : std::nullopt;
        if (!step || *step < 0 || *step > 1000)
            return error(line,
                         "\"rownumbers\" takes one step from 0 to 1000, as in \"rownumbers 10\"");
        step_ = *step;
        // The open chapter takes the new step only while it has no rows, so one chapter never
        // mixes two steps. Otherwise the step waits for the next chapter line.
        if (chapter_ >= 0 && chapters_[chapter_].fields.empty()) chapters_[chapter_].step = step_;
        return;
    }
    if (head == "images") {
        // Set before the names are read; a bad name leaves an error that holds back all tables
        // anyway.
        imagesSet_ = true;
        return nameList(line, images_, "picture", words);
    }
    if (head == "bgm") {
        bgmSet_ = true;
        return nameList(line, bgm_, "BGM clip", words);
    }
    if (head == "se") {
        seSet_ = true;
        return nameList(line, se_, "SE clip", words);
    }
    if (head == "param") {
        std::optional<int32_t> slot = words.size() == 3 ? ParseSourceInt(words[2]) : std::nullopt;
        if (!slot || *slot < 0 || *slot >= ParamSlots)
            return error(line,
                         "\"param\" takes a name and a slot from 0 to 29, as in \"param place 3\"");
        std::string name(words[1]);
        if (!IsSourceName(name))
            return error(line, "\"" + name + "\" cannot be a parameter name" + NameRule);
        // Only the name has to be unique. Two names may stand for the same slot.
        if (!params_.emplace(name, *slot).second)
            return error(line, "the parameter " + name + " is named twice");
        return;
    }
    if (head == "page") {
        if (words.size() < 2 || words.size() > 3)
            return error(line, "\"page\" takes a name and, when it is not the one after the page "
                               "before, its number: \"page hello\" or \"page hello 12\"");
        std::string name(words[1]);
        if (!IsSourceName(name))
            return error(line, "\"" + name + "\" cannot be a page name" + NameRule);
        // After "page hello 12" a page without a number becomes 13.
        int32_t number = lastPage_ + 1;
        if (words.size() == 3) {
            std::optional<int32_t> given = ParseSourceInt(words[2]);
            if (!given || *given < 0)
                return error(line, "the page number \"" + std::string(words[2]) +
                                       "\" is not a number from 0 to " +
                                       std::to_string(PagesMax - 1));
            number = *given;
        }
        // Also catches a page that only counts on from 799.
        if (number >= PagesMax)
            return error(line, "page " + name + " would be number " + std::to_string(number) +
                                   ": the scenario table holds pages 0 to " +
                                   std::to_string(PagesMax - 1));
        // Tested before pages_[number] is touched below, since operator[] would create the page.
        if (pages_.count(number))
            return error(line, "page " + name + " takes number " + std::to_string(number) +
                                   ", which line " + std::to_string(pages_[number].line) +
                                   " gave a page already");
        if (!pageNames_.emplace(name, number).second)
            return error(line, "the page " + name + " is written twice");
        pages_[number].line = line;
        // Set only once the page is accepted, so a refused page line does not move the count and
        // leaves no page open for its texts.
        lastPage_ = number;
        openPage_ = number;
        return;
    }
    const CommandInfo* info = FindCommand(head);
    if (!info) {
        std::string message = "\"" + std::string(head) + "\" is no command";
        // A command written as its number gets the name to write instead. Only when that fails is
        // a similar name suggested.
        if (std::optional<int32_t> number = ParseSourceInt(head); number && FindCommand(*number))
            message += std::string(": command ") + std::string(head) + " is written " +
                       FindCommand(*number)->name;
        else if (const char* near = NearestCommandName(head))
            message += std::string(" (did you mean ") + near + "?)";
        return error(line, message);
    }
    if (chapter_ < 0)
        return error(line, std::string(info->name) + " stands before the first chapter line");
    command(line, *info, words);
}

void Builder::pageText(int64_t line, std::string_view keyword, std::string_view text) {
    // openPage_ is set only by an accepted page line, so the page looked up below exists already.
    if (openPage_ < 0)
        return error(line, "\"" + std::string(keyword) +
                               "\" belongs right after a \"page NAME\" line or its other texts");
    PageBuild& page = pages_[openPage_];
    if (keyword == "raw:") {
        // The two forms exclude each other in either order: this refuses raw after a text or
        // another raw, and the test below refuses a text after raw.
        if (page.textSet[0] || page.textSet[1] || page.raw)
            return error(line, "a page's raw line stands alone, without up or down texts");
        page.raw = std::string(text);
        return;
    }
    if (page.raw) return error(line, "a page's raw line stands alone, without up or down texts");
    // Texts go into the row without quoting. A raw line skips this test because its commas are the
    // row's own separators.
    if (text.find(',') != std::string_view::npos)
        return error(line, "an ASCII comma \",\" would cut the scenario row; write the ideographic "
                           "comma \"、\" or the full-width \"，\"");
    const int32_t screen = keyword.starts_with("up") ? 0 : 1;
    if (page.textSet[screen])
        return error(line, std::string("the page has its ") + (screen == 0 ? "up" : "down") +
                               " text already");
    page.textSet[screen] = true;
    page.kinds[screen] = keyword.find("choice") != std::string_view::npos ? "1" : "0";
    page.texts[screen] = std::string(text);
}

// Several lines of one kind add to the same list: after "bgm calm storm", a line "bgm rain" makes
// rain number 2. Index 0 of words is the keyword itself. The first bad name ends the line.
void Builder::nameList(int64_t line, std::vector<std::string>& names, const char* what,
                       const std::vector<std::string_view>& words) {
    for (size_t i = 1; i < words.size(); ++i) {
        std::string name(words[i]);
        // The name is written into a comma-separated row, so a comma would split it.
        if (!IsSourceName(name) || name.find(',') != std::string::npos)
            return error(line, "\"" + name + "\" cannot be a " + what + " name" + NameRule);
        if (indexOf(names, name))
            return error(line, "the " + std::string(what) + " " + name + " is listed twice");
        names.push_back(std::move(name));
    }
}

void Builder::command(int64_t line, const CommandInfo& info,
                      const std::vector<std::string_view>& words) {
    ChapterBuild& chapter = chapters_[chapter_];
    if (static_cast<int32_t>(chapter.fields.size()) >= RowsMax)
        return error(line, "chapter " + std::to_string(chapter_) + " has more than " +
                               std::to_string(RowsMax) + " rows");
    // Taken before the row is added, so it is the index of the new row in all three vectors.
    const size_t row = chapter.fields.size();
    // Column 0 is the row number, 1 the command, and 2 to 11 the fields. What the line does not
    // give stays "0".
    std::vector<std::string> fields(12, "0");
    // With a step of 10 the third row is numbered 20. Labels resolve to the row's index, here 2,
    // and not to this number.
    fields[0] = std::to_string(static_cast<int64_t>(row) * chapter.step);
    fields[1] = std::to_string(info.number);
    // The row is added before its words are read, so a line with a bad word still takes up its row
    // and the labels after it keep their numbers.
    chapter.fields.push_back(fields);
    chapter.rows.emplace_back();
    chapter.raw.push_back(false);

    const std::span<const CommandSlot> slots = info.Slots();
    size_t positional = 0;
    // One bad word ends the line, so a row reports at most one error of its own here.
    bool failed = false;
    for (size_t w = 1; w < words.size() && !failed; ++w) {
        std::string_view word = words[w];
        size_t equals = word.find('=');
        // A word with "=" names its field and does not use up a positional slot, so the words
        // without "=" still fill the slots from the first one on.
        if (equals != std::string_view::npos) {
            std::string_view field = word.substr(0, equals), text = word.substr(equals + 1);
            // Replaces the number worked out from the step, for this row only.
            if (field == "num") {
                if (!ParseSourceInt(text)) {
                    error(line, "num=" + std::string(text) + " is not a whole number");
                    failed = true;
                }
                chapter.fields[row][0] = std::string(text);
                continue;
            }
            std::optional<RowField> named;
            for (int32_t f = 0; f < RowFieldCount; ++f)
                if (field == RowFieldName(static_cast<RowField>(f)))
                    named = static_cast<RowField>(f);
            if (!named) {
                error(line, "\"" + std::string(field) +
                                "\" is no field of a row (arg1 to arg3, f_arg1 to f_arg3, jump1 to "
                                "jump4, num)");
                failed = true;
                continue;
            }
            // The kind for a field the command has no slot for: a plain number, with decimals only
            // in the three float fields.
            SlotKind kind = *named >= RowField::FArg1 && *named <= RowField::FArg3
                                ? SlotKind::Real
                                : SlotKind::Integer;
            // A field that is one of the command's slots takes the slot's kind, so names and fixed
            // words work after "=" just as they do by position.
            for (const CommandSlot& slot : slots)
                if (slot.field == *named) kind = slot.kind;
            const size_t column = 2 + static_cast<size_t>(*named);
            const bool real = *named >= RowField::FArg1 && *named <= RowField::FArg3;
            if (std::optional<std::string> v = value(line, kind, real, text, row, column))
                chapter.fields[row][column] = *v;
            else
                failed = true;
            continue;
        }
        if (positional >= slots.size()) {
            std::string form;
            for (const CommandSlot& slot : slots)
                form += std::string(" ") + slot.name;
            // The form starts with a space that substr(1) cuts off. For a command without slots it
            // is empty, and substr(1) would throw, hence the test.
            error(line, std::string(info.name) + " takes " + std::to_string(slots.size()) +
                            (slots.size() == 1 ? " value" : " values") +
                            (slots.empty() ? "" : " (" + form.substr(1) + ")") + ", not " +
                            std::to_string(words.size() - 1));
            failed = true;
            continue;
        }
        const CommandSlot& slot = slots[positional++];
        const size_t column = 2 + static_cast<size_t>(slot.field);
        // Whether decimals are allowed depends on the column and not on the slot's kind, because
        // the column decides how a number may be written.
        const bool real = slot.field >= RowField::FArg1 && slot.field <= RowField::FArg3;
        if (std::optional<std::string> v = value(line, slot.kind, real, word, row, column))
            chapter.fields[row][column] = *v;
        else
            failed = true;
    }
}

// The field text for `word` in a slot of `kind`: a number as written, a
// fixed word, or a name, which is left for later when it may still be declared.
std::optional<std::string> Builder::value(int64_t line, SlotKind kind, bool real,
                                          std::string_view word, size_t row, size_t column) {
    // Numbers are kept exactly as written and need no declaration, so a page or jump target given
    // as a number is not checked against the names.
    if (real ? IsSourceReal(word) : ParseSourceInt(word).has_value()) return std::string(word);
    // Stops something like a mistyped number from being taken for a name and reported much later
    // as missing.
    if (LooksLikeNumber(word)) {
        error(line, "\"" + std::string(word) + "\" is not " +
                        (real ? "a decimal number" : "a whole number"));
        return std::nullopt;
    }
    // Looked up before names, so a fixed word of this kind wins over a declared name that is
    // spelled the same.
    for (const SlotWord& w : SlotWords(kind))
        if (word == w.word) return std::to_string(w.value);
    ChapterBuild& chapter = chapters_[chapter_];
    switch (kind) {
    case SlotKind::Target:
    case SlotKind::Page:
    case SlotKind::Image:
    case SlotKind::Bgm:
    case SlotKind::Se:
    case SlotKind::Parameter:
        // Row and column stay valid until the name is resolved, since rows are only ever added at
        // the end.
        chapter.pending.push_back({line, kind, std::string(word), row, column});
        // Holds the place until the name is resolved. It cannot reach a table by mistake, because
        // an unresolved name is an error and errors keep the tables from being written.
        return std::string("0");
    default:
        error(line, "\"" + std::string(word) + "\" is no " + kindName(kind));
        return std::nullopt;
    }
}

std::optional<int32_t> Builder::lookUp(SlotKind kind, const std::string& name) const {
    auto find = [&](const std::map<std::string, int32_t>& names) -> std::optional<int32_t> {
        auto it = names.find(name);
        return it == names.end() ? std::nullopt : std::optional<int32_t>(it->second);
    };
    switch (kind) {
    case SlotKind::Page:
        return find(pageNames_);
    case SlotKind::Image:
        return indexOf(images_, name);
    case SlotKind::Bgm:
        return indexOf(bgm_, name);
    case SlotKind::Se:
        return indexOf(se_, name);
    case SlotKind::Parameter:
        return find(params_);
    // Labels are not looked up here, since they are known only within their chapter.
    default:
        return std::nullopt;
    }
}

// Labels belong to their chapter: its jumps are resolved when it ends.
void Builder::finishChapter() {
    // Makes the call harmless when no chapter is open, as at the first chapter line or the end of
    // a source without chapters.
    if (chapter_ < 0) return;
    ChapterBuild& chapter = chapters_[chapter_];
    std::vector<PendingValue> later;
    for (PendingValue& p : chapter.pending) {
        // Kept for Run, because these names may be declared anywhere in the source, even after the
        // last chapter.
        if (p.kind != SlotKind::Target) {
            later.push_back(std::move(p));
            continue;
        }
        auto it = chapter.labels.find(p.name);
        if (it == chapter.labels.end()) {
            error(p.line, "chapter " + std::to_string(chapter_) + " has no label *" + p.name);
            continue;
        }
        // A label may stand after the jump that uses it, because by now all of the chapter's
        // labels are known.
        chapter.fields[p.row][p.column] = std::to_string(it->second);
    }
    chapter.pending = std::move(later);
    // Rows and labels are refused from here until the next chapter line is accepted.
    chapter_ = -1;
}

} // namespace

SourceBuild BuildStorySource(std::string_view source) {
    // A fresh Builder for each call, so nothing carries over from one source to the next.
    return Builder().Run(source);
}

// Lists every table that Run can write, whether or not a given source produces it. The paths are
// spelled out in both places and have to be changed together.
std::vector<std::string> StoryTablePaths() {
    std::vector<std::string> paths = {"Csv/data/bg.csv", "Csv/data/bgm.csv", "Csv/data/se.csv",
                                      "Csv/scenario/scenario.csv"};
    for (int32_t c = 0; c < ChapterCount; ++c)
        paths.push_back("Csv/script/script" + std::to_string(c) + ".csv");
    return paths;
}

} // namespace tsuzuri
