#include "sound/SoundTable.h"

#include "core/TableText.h"

namespace tsuzuri {

size_t ReadSoundTable(std::string_view text, std::string_view fileName,
                      std::span<SoundManager::SoundData> rows,
                      const std::function<void(const std::string&)>& report) {
    std::vector<std::string_view> lines = SplitTableRows(text);
    auto where = [&](size_t line) {
        return std::string(fileName) + ":" + std::to_string(line + 1) + ": ";
    };
    size_t loaded = 0;
    for (; loaded < lines.size(); ++loaded) {
        auto fail = [&](const std::string& what) {
            report(where(loaded) + what + "; the rows before it are loaded, the rest are not");
        };
        if (loaded >= rows.size()) {
            report(where(loaded) + "the table has more than " + std::to_string(rows.size()) +
                   " rows; rows from here on are not loaded");
            break;
        }
        std::string_view line = lines[loaded];
        if (line.empty()) {
            fail("empty row (a carriage return and line feed pair makes one; end lines with a line "
                 "feed alone)");
            break;
        }
        std::string_view fields[2];
        size_t count = 0;
        ForEachTableField(line, [&](std::string_view field) {
            if (count < 2) fields[count] = field;
            ++count;
        });
        if (count < 2 || fields[1].empty()) {
            fail("row " + std::to_string(loaded) + " has no clip name (a row is \"num,clipName\")");
            break;
        }
        Result<int32_t> num = ParseTableInt(fields[0]);
        if (!num) {
            fail("row " + std::to_string(loaded) + ": " + QuoteTableField(fields[0]) + " " +
                 num.error());
            break;
        }
        rows[loaded].num = *num;
        rows[loaded].fileName = std::string(fields[1]);
    }
    // The piece after the last line break is never a row; say so when it holds something.
    size_t lastBreak = text.find_last_of("\r\n");
    std::string_view tail = lastBreak == std::string_view::npos ? text : text.substr(lastBreak + 1);
    if (!tail.empty() && loaded == lines.size())
        report(where(lines.size()) + "the last line has no line break at its end and is not read");
    return loaded;
}

} // namespace tsuzuri
