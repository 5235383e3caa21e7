/*
 * Describes the BGM and SE tables to the table reader, with the same two columns but their own row
 * limits and messages, and copies the rows it yields into the caller's elements.
 */
#include "sound/SoundTable.h"

namespace tsuzuri {

namespace {

constexpr TableColumn SoundColumns[] = {
    {"num", ColumnKind::Integer},
    {"fileName", ColumnKind::Name},
};

constexpr TableShape BgmTable{
    .name = "sound",
    .title = "the BGM table",
    .columns = SoundColumns,
    .maxRows = SoundManager::DataNumMax_BGM,
    .onMissing = "no BGM can be played",
    .onFault = "the rows before it are loaded, the rest are not",
    .onEmpty = "no BGM can be played",
    .optional = true,
};

constexpr TableShape SeTable{
    .name = "sound",
    .title = "the SE table",
    .columns = SoundColumns,
    .maxRows = SoundManager::DataNumMax_SE,
    .onMissing = "no SE can be played",
    .onFault = "the rows before it are loaded, the rest are not",
    .onEmpty = "no SE can be played",
    .optional = true,
};

} // namespace

const TableShape& SoundTableShape(bool bgm) {
    // Both shapes are constants of static lifetime, so the reference may be kept by a reader.
    return bgm ? BgmTable : SeTable;
}

size_t ReadSoundTable(TableReader& reader, std::span<SoundManager::SoundData> rows) {
    size_t loaded = 0;
    while (const TableRow* row = reader.Next()) {
        const size_t i = static_cast<size_t>(row->index());
        if (i >= rows.size()) break; // a shape with more rows than elements
        rows[i].num = row->Int(0);
        rows[i].fileName = std::string(row->Text(1));
        // The count comes from the row's index, not from a counter: after row 6 it is 7.
        loaded = i + 1;
    }
    return loaded;
}

} // namespace tsuzuri
