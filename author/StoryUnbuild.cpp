// The reverse of the story source's build: a game's tables written as a
// source. Rows and pages that the source's ordinary statements cannot give
// back byte for byte (a number column out of step, a field that is no
// number, a row of other than twelve fields) are written as raw lines, and
// the result is built once more and compared, so that what it hands back
// always rebuilds the same tables.
#include "author/CommandTable.h"
#include "author/SourceText.h"
#include "author/StorySource.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

namespace tsuzuri {

namespace {

// Turns the game's tables into source text in one pass, then proves it by building that text
// again. UnbuildStory first refuses tables a source cannot carry, then hands the rest to
// Unbuilder::Run, which writes the name lines, splits the scenario into pages, writes the chapters
// and ends with the pages left over. Names and pages must be loaded before the chapters, because
// valueText and writePage look them up while rows are written. The last page number and the row
// number step carry over from one chapter to the next, as they do in the source being written.
constexpr int32_t ChapterCount = 6;

// A name table (bg, BGM, SE) whose rows are "k,name" with k counting from 0,
// as the source's name lines write it; otherwise none.
std::optional<std::vector<std::string>> nameTable(const std::string& text) {
    bool complete = false;
    std::vector<std::string_view> rows = TableRows(text, &complete);
    if (!complete) return std::nullopt;
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (size_t i = 0; i < rows.size(); ++i) {
        std::vector<std::string_view> fields = TableFields(rows[i]);
        // One bad row rejects the whole table: a gap in the numbers would shift the names after
        // it, and a name used twice could not tell which number it stands for.
        if (fields.size() != 2 || fields[0] != std::to_string(i) || !IsSourceName(fields[1]) ||
            !seen.insert(std::string(fields[1])).second)
            return std::nullopt;
        names.emplace_back(fields[1]);
    }
    return names;
}

// True only when the text is exactly what printing its number gives, so that a name or label may
// replace it without losing a byte. "7" passes; "007" does not, since 7 prints as "7". On false,
// value is left untouched.
bool canonical(std::string_view text, int32_t* value) {
    std::optional<int32_t> number = ParseSourceInt(text);
    if (!number || std::to_string(*number) != text) return false;
    *value = *number;
    return true;
}

// One scenario row, held as views into the table's text, which must outlive it. Its index in
// pages_ is its page number. The kinds and texts are filled only when regular is set; otherwise
// writePage uses the whole line.
struct Page {
    bool regular = false;
    std::string_view kinds[2], texts[2];
    std::string_view line;
};

// Good for one Run: out_ is started afresh there, but the page and step state is not reset. It
// keeps a reference to the tables and views into them, so they must stay alive and unchanged
// meanwhile.
class Unbuilder {
public:
    explicit Unbuilder(const StoryTables& tables) : tables_(tables) {}
    std::string Run(std::string_view gameName);

private:
    const std::string* table(const std::string& path) const {
        auto it = tables_.find(path);
        return it == tables_.end() ? nullptr : &it->second;
    }
    void writePage(int32_t number);
    std::string valueText(SlotKind kind, std::string_view text, int32_t rows) const;
    void chapter(int32_t number, const std::string& text);

    const StoryTables& tables_;
    std::string out_;
    std::optional<std::vector<std::string>> names_[3]; // images, bgm, se
    std::vector<Page> pages_;
    // Runs parallel to pages_, so that a page shown by several rows is written once, before the
    // first of them.
    std::vector<bool> pageWritten_;
    // Starts at -1 so that page 0 counts as following on and needs no number.
    int32_t lastPage_ = -1;
    // Matches the source's default step, so a rownumbers line appears only once a chapter differs
    // from it.
    int32_t step_ = 1;
};

void Unbuilder::writePage(int32_t number) {
    // A row may hold a page number outside the table, such as -1; no page is written then, and
    // valueText leaves the number as it is.
    if (number < 0 || number >= static_cast<int32_t>(pages_.size()) || pageWritten_[number]) return;
    pageWritten_[number] = true;
    out_ += "page p" + std::to_string(number);
    // A number is given only where the sequence breaks: after page 4, page 5 is "page p5" but page
    // 9 is "page p9 9".
    if (number != lastPage_ + 1) out_ += " " + std::to_string(number);
    out_ += "\n";
    lastPage_ = number;
    const Page& page = pages_[number];
    if (!page.regular) {
        out_ += "raw: " + std::string(page.line) + "\n";
        return;
    }
    for (int32_t screen = 0; screen < 2; ++screen) {
        // A screen is left out only if it has kind 0 and no text. An empty one of kind 1 still
        // needs its "choice:" line, or the kind would be lost.
        if (page.kinds[screen] == "0" && page.texts[screen].empty()) continue;
        out_ += screen == 0 ? "up" : "down";
        out_ += page.kinds[screen] == "1" ? " choice:" : ":";
        if (!page.texts[screen].empty()) out_ += " " + std::string(page.texts[screen]);
        out_ += "\n";
    }
}

// How the source writes `text`, a field of a slot of `kind`: a name where the
// name builds back to the same text, the text itself otherwise.
std::string Unbuilder::valueText(SlotKind kind, std::string_view text, int32_t rows) const {
    int32_t value = 0;
    if (!canonical(text, &value)) return std::string(text);
    // A word of the slot's kind wins over the names and labels below.
    for (const SlotWord& word : SlotWords(kind))
        if (word.value == value) return word.word;
    // Falls back to the number when the name table is absent, was kept as it is, or has no such
    // row.
    auto named = [&](const std::optional<std::vector<std::string>>& names) {
        if (names && value >= 0 && value < static_cast<int32_t>(names->size()))
            return (*names)[static_cast<size_t>(value)];
        return std::string(text);
    };
    switch (kind) {
    case SlotKind::Target:
        // The row count itself is allowed: it is the label after the last row. This range must
        // match the one chapter() collects labels by, or a command would name a label that is not
        // written.
        return value >= 0 && value <= rows ? "row" + std::to_string(value) : std::string(text);
    case SlotKind::Page:
        return value >= 0 && value < static_cast<int32_t>(pages_.size())
                   ? "p" + std::to_string(value)
                   : std::string(text);
    case SlotKind::Image:
        return named(names_[0]);
    case SlotKind::Bgm:
        return named(names_[1]);
    case SlotKind::Se:
        return named(names_[2]);
    default:
        return std::string(text);
    }
}

void Unbuilder::chapter(int32_t number, const std::string& text) {
    std::vector<std::string_view> rows = TableRows(text);
    const int32_t count = static_cast<int32_t>(rows.size());

    // A row the ordinary statements give back: twelve fields, numbers throughout.
    std::vector<std::vector<std::string_view>> fields(rows.size());
    // A null entry marks a row to be written raw; its entry in fields then stays empty and must
    // not be indexed.
    std::vector<const CommandInfo*> commands(rows.size(), nullptr);
    for (size_t i = 0; i < rows.size(); ++i) {
        std::vector<std::string_view> f = TableFields(rows[i]);
        if (f.size() != 12 || !ParseSourceInt(f[0])) continue;
        int32_t command = 0;
        // The number must be in its plain form because the row is written by the command's name,
        // which cannot tell "03" from "3".
        if (!canonical(f[1], &command) || !FindCommand(command)) continue;
        bool numbers = true;
        for (size_t k = 2; k < 12; ++k) {
            // Of the ten fields after the command, those at 5 to 7 may be reals; the others must
            // be integers.
            const bool real = k >= 5 && k <= 7;
            numbers = numbers && (real ? IsSourceReal(f[k]) : ParseSourceInt(f[k]).has_value());
        }
        if (!numbers) continue;
        fields[i] = std::move(f);
        commands[i] = FindCommand(command);
    }
    // The step of the number column: the one most rows follow.
    std::map<int32_t, int32_t> steps;
    // Starts at row 1, since row 0 is numbered 0 at any step. Row 3 numbered 30 votes for step 10;
    // numbered 31 it has no vote, as 31 does not divide by 3.
    for (size_t i = 1; i < rows.size(); ++i) {
        int32_t num = 0;
        if (commands[i] && canonical(fields[i][0], &num) && num % static_cast<int32_t>(i) == 0 &&
            num / static_cast<int32_t>(i) >= 0 && num / static_cast<int32_t>(i) <= 1000)
            ++steps[num / static_cast<int32_t>(i)];
    }
    // Step 1 starts with its own votes and is replaced only by a larger count, so it wins ties and
    // stands when there are no votes. Between other steps that tie, the smaller wins, as the map
    // is in rising order.
    int32_t step = 1, most = steps.count(1) ? steps[1] : 0;
    for (const auto& [s, n] : steps)
        if (n > most) step = s, most = n;
    // The setting lasts into later chapters, so a chapter of step 1 after one of step 10 needs its
    // own "rownumbers 1".
    if (step != step_) {
        out_ += "rownumbers " + std::to_string(step) + "\n";
        step_ = step;
    }

    // Labels where the rows' jumps land.
    std::set<int32_t> labels;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!commands[i]) continue;
        // Only the slots the row will write: up to the last one that is not 0.
        const std::span<const CommandSlot> slots = commands[i]->Slots();
        // Values "5,0,7,0" in slot order give 3: the 0 in the middle must be written to hold its
        // place, the last can go. The writing loop below counts the same way, so labels and values
        // agree.
        size_t used = 0;
        for (size_t s = 0; s < slots.size(); ++s)
            if (fields[i][2 + static_cast<size_t>(slots[s].field)] != "0") used = s + 1;
        for (const CommandSlot& slot : slots.first(used)) {
            int32_t target = 0;
            if (slot.kind == SlotKind::Target &&
                canonical(fields[i][2 + static_cast<size_t>(slot.field)], &target) && target >= 0 &&
                target <= count)
                labels.insert(target);
        }
    }

    out_ += "\nchapter " + std::to_string(number) + "\n";
    // Goes one past the last row so that a jump to the end finds its label.
    for (int32_t i = 0; i <= count; ++i) {
        if (labels.count(i)) out_ += "*row" + std::to_string(i) + "\n";
        if (i == count) break;
        const CommandInfo* info = commands[static_cast<size_t>(i)];
        if (!info) {
            out_ += "row: " + std::string(rows[static_cast<size_t>(i)]) + "\n";
            continue;
        }
        const std::vector<std::string_view>& f = fields[static_cast<size_t>(i)];
        const std::span<const CommandSlot> slots = info->Slots();
        // Pages are written before the command that shows them is added to the output; writePage
        // skips those already there.
        for (const CommandSlot& slot : slots)
            if (slot.kind == SlotKind::Page) {
                int32_t page = 0;
                if (canonical(f[2 + static_cast<size_t>(slot.field)], &page)) writePage(page);
            }
        std::string line = info->name;
        // Values of its slots up to the last one that is not 0; other fields by name.
        size_t used = 0;
        for (size_t s = 0; s < slots.size(); ++s)
            if (f[2 + static_cast<size_t>(slots[s].field)] != "0") used = s + 1;
        // Marks the slots left out as trailing zeros too. The loop after this one writes only
        // nonzero fields that belong to no slot, so no field is written twice.
        bool isSlot[RowFieldCount] = {};
        for (size_t s = 0; s < slots.size(); ++s) {
            isSlot[static_cast<size_t>(slots[s].field)] = true;
            if (s < used)
                line += " " +
                        valueText(slots[s].kind, f[2 + static_cast<size_t>(slots[s].field)], count);
        }
        for (int32_t k = 0; k < RowFieldCount; ++k)
            if (!isSlot[k] && f[2 + static_cast<size_t>(k)] != "0")
                line += std::string(" ") + RowFieldName(static_cast<RowField>(k)) + "=" +
                        std::string(f[2 + static_cast<size_t>(k)]);
        // Compares text, not value: at step 10, row 3 expects "30", so both "31" and "030" are
        // written out with num=. The product is taken in 64 bits so that it cannot overflow.
        if (f[0] != std::to_string(static_cast<int64_t>(i) * step))
            line += " num=" + std::string(f[0]);
        out_ += line + "\n";
    }
}

std::string Unbuilder::Run(std::string_view gameName) {
    out_ = "# The story of " + std::string(gameName) +
           ", written back from its tables.\n"
           "# tsuzuri build this-file GAME_DIR writes the same tables.\n";
    const char* nameLines[] = {"images", "bgm", "se"};
    const char* namePaths[] = {"Csv/data/bg.csv", "Csv/data/bgm.csv", "Csv/data/se.csv"};
    for (int32_t k = 0; k < 3; ++k) {
        const std::string* text = table(namePaths[k]);
        if (!text) continue;
        names_[k] = nameTable(*text);
        // The table gets only a remark in the source, and its entry in names_ stays empty, so rows
        // refer to it by number.
        if (!names_[k]) {
            out_ += "# " + std::string(namePaths[k]) +
                    " is kept as it is: its rows are not \"number,name\" from 0.\n";
            continue;
        }
        out_ += nameLines[k];
        for (const std::string& name : *names_[k])
            out_ += " " + name;
        out_ += "\n";
    }
    if (const std::string* text = table("Csv/scenario/scenario.csv")) {
        std::vector<std::string_view> rows = TableRows(*text);
        for (size_t i = 0; i < rows.size(); ++i) {
            Page page;
            page.line = rows[i];
            std::vector<std::string_view> f = TableFields(rows[i]);
            // Row 3 reading "3,0,hello,1,Go" is regular; the same text as row 4 is not, because
            // its number is out of step, and goes out raw.
            page.regular = f.size() == 5 && f[0] == std::to_string(i) &&
                           (f[1] == "0" || f[1] == "1") && (f[3] == "0" || f[3] == "1");
            if (page.regular) {
                page.kinds[0] = f[1], page.texts[0] = f[2];
                page.kinds[1] = f[3], page.texts[1] = f[4];
            }
            pages_.push_back(page);
        }
        // Must be sized before the chapters run, as writePage indexes it by page number.
        pageWritten_.assign(pages_.size(), false);
    }
    for (int32_t c = 0; c < ChapterCount; ++c)
        if (const std::string* text = table("Csv/script/script" + std::to_string(c) + ".csv"))
            chapter(c, *text);

    // Pages no row shows; empty ones the build writes by itself in the gaps, save the last.
    bool header = false;
    for (int32_t n = 0; n < static_cast<int32_t>(pages_.size()); ++n) {
        if (pageWritten_[n]) continue;
        const Page& page = pages_[n];
        const bool empty = page.regular && page.kinds[0] == "0" && page.kinds[1] == "0" &&
                           page.texts[0].empty() && page.texts[1].empty();
        // A later page's number makes the build fill the gap, but nothing follows the last page.
        // Of ten pages with 4 and 9 empty and unshown, 4 is skipped and 9 is written, or the table
        // would come back a row short.
        if (empty && n + 1 < static_cast<int32_t>(pages_.size())) continue;
        if (!header) out_ += "\n# Pages no row shows.\n";
        header = true;
        writePage(n);
    }
    return out_;
}

} // namespace

Result<std::string> UnbuildStory(const StoryTables& tables, std::string_view gameName) {
    for (const auto& [path, text] : tables) {
        bool complete = false;
        std::vector<std::string_view> rows = TableRows(text, &complete);
        if (!complete)
            return Fail(
                path + ":" + std::to_string(rows.size() + 1) +
                ": the last line has no line end, so the game does not read it; end it with "
                "a line end (or delete it) and unbuild again");
        // A control character cannot stand in a source line (a tab can).
        size_t control = 0;
        while (control < text.size()) {
            // Unsigned, so that the bytes of UTF-8 text, 0x80 and up, do not compare as negative
            // and count as control characters.
            const unsigned char c = static_cast<unsigned char>(text[control]);
            // Carriage returns pass here only to get their own message below.
            if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F) break;
            ++control;
        }
        if (control < text.size()) {
            const auto line =
                1 +
                std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(control), '\n');
            char code[8];
            std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned char>(text[control]));
            return Fail(path + ":" + std::to_string(line) + ": a control character (" + code +
                        ") that a story source cannot hold");
        }
        if (text.find('\r') != std::string::npos) {
            size_t line = 1 + static_cast<size_t>(
                                  std::count(text.begin(), text.begin() + text.find('\r'), '\n'));
            return Fail(path + ":" + std::to_string(line) +
                        ": a carriage return (a Windows line end); save the table with line feeds "
                        "only and unbuild again");
        }
    }
    // The game reads no further than these; the source cannot hold more.
    for (const auto& [path, text] : tables) {
        const size_t limit = path.starts_with("Csv/script/")     ? 1000
                             : path.starts_with("Csv/scenario/") ? 800
                                                                 : SIZE_MAX;
        const size_t rows = TableRows(text).size();
        if (rows > limit)
            return Fail(path + ":" + std::to_string(limit + 1) + ": the table has " +
                        std::to_string(rows) + " rows; the game reads only the first " +
                        std::to_string(limit));
    }
    std::string source = Unbuilder(tables).Run(gameName);
    // The build is the real test of the rules above: a row they judged wrongly shows up here as an
    // error or a difference, and no source is returned.
    SourceBuild build = BuildStorySource(source);
    if (!build.errors.empty())
        return Fail("the written source does not build (line " +
                    std::to_string(build.errors.front().line) + ": " +
                    build.errors.front().message + ")");
    for (const auto& [path, text] : tables) {
        auto it = build.tables.find(path);
        if (it == build.tables.end()) continue; // a name table kept as it is
        if (it->second == text) continue;
        std::vector<std::string_view> a = TableRows(text), b = TableRows(it->second);
        size_t line = 0;
        // Finds the first row that differs. If one table is only a shorter copy of the other, this
        // stops at the shorter one's end and the message names the row after it.
        while (line < a.size() && line < b.size() && a[line] == b[line])
            ++line;
        return Fail(path + ":" + std::to_string(line + 1) +
                    ": the source would not give this row back byte for byte");
    }
    return source;
}

} // namespace tsuzuri
