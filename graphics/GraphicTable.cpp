/*
 * Turns the text of the background table into entries of a fixed array that the caller owns. A
 * table reader hands over one row at a time until the text or a fault ends it, and the loop copies
 * each named row into the slot of its index. The result tells how many rows the text had and which
 * one ended the reading.
 */
#include "graphics/GraphicTable.h"

#include "core/TableReader.h"
#include "platform/services/Log.h"

namespace tsuzuri {

static constexpr TableColumn GraphicColumns[] = {
    {"num", ColumnKind::Integer},
    {"fileName", ColumnKind::Text},
};

// The row limit is the length of the array, which the loader indexes by row without a check of its
// own.
static constexpr TableShape GraphicTableShape{
    .name = "background",
    .title = "the background table",
    .columns = GraphicColumns,
    .maxRows = GraphicManager::DataNumMax,
    .onMissing = "no background can be shown",
    .onFault = "the rows before it are loaded, the rest are not",
};

GraphicTableLoad LoadGraphicTable(std::string text, std::string fileName, Log& log,
                                  GraphicTable& rows, TableEncoding encoding) {
    GraphicTableLoad load;
    // Counted before the text is moved into the reader.
    load.rows = static_cast<int32_t>(SplitTableRows(text).size());
    TableReader reader(std::move(text), std::move(fileName), log, GraphicTableShape, encoding);
    while (const TableRow* row = reader.Next()) {
        std::string_view name = row->Text(1);
        if (name.empty()) {
            log.Error(reader.fileName() + ":" + std::to_string(row->line()) + ": row " +
                      std::to_string(row->index()) + ": field 2 (fileName) is empty; image " +
                      std::to_string(row->index()) + " has no picture");
            continue;
        }
        // The row's index chooses the slot, not its first field: a row of index 2 that starts with
        // 7 fills rows[2] and keeps 7 as its num.
        GraphicManager::GraphicData& data = rows[static_cast<size_t>(row->index())];
        data.num = row->Int(0);
        data.fileName = std::string(name);
        // An optional third field says how the picture fills its screen;
        // another word is left alone, as extra fields always were (`check`
        // names it).
        if (!row->Extra().empty()) {
            data.fitField = std::string(row->Extra().front());
            data.fit = ParsePictureFit(data.fitField);
        }
    }
    load.faultRow = reader.faultRow();
    return load;
}

} // namespace tsuzuri
