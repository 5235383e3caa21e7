#include "graphics/GraphicTable.h"

#include "core/TableText.h"

namespace tsuzuri {

int32_t LoadGraphicTable(std::string_view text, std::string_view fileName, GraphicTable& rows,
                         const std::function<void(const std::string&)>& report) {
    std::vector<std::string_view> lines = SplitTableRows(text);
    for (size_t k = 0; k < lines.size(); ++k) {
        auto fault = [&](const std::string& what) {
            report(std::string(fileName) + ":" + std::to_string(k + 1) + ": " + what);
        };
        if (k >= rows.size()) {
            fault("the background table has more than " + std::to_string(rows.size()) +
                  " rows; rows from this line on are not loaded");
            break;
        }
        std::string_view line = lines[k];
        std::string row = "row " + std::to_string(k);
        if (line.empty()) {
            fault("empty row (a carriage return and line feed pair makes one; end lines with a "
                  "line feed alone); image " +
                  std::to_string(k) + " has no picture");
            continue;
        }
        size_t comma = line.find(',');
        std::string_view first = line.substr(0, comma);
        std::optional<int32_t> num = ParseTableInt(first);
        if (!num) {
            fault(row + ", field 1 (num): \"" + std::string(first) +
                  "\" is not a decimal integer; the row is not loaded");
            continue;
        }
        if (comma == std::string_view::npos) {
            fault(row + " has no name (a row is \"number,name\"); the row is not loaded");
            continue;
        }
        std::string_view rest = line.substr(comma + 1);
        std::string_view name = rest.substr(0, rest.find(','));
        if (name.empty()) {
            fault(row + " has an empty name; the row is not loaded");
            continue;
        }
        rows[k].num = *num;
        rows[k].fileName = std::string(name);
    }
    return static_cast<int32_t>(lines.size());
}

} // namespace tsuzuri
