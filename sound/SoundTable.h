// Reading the BGM and SE tables with the table reader: one row per line,
// "num,clipName", further fields ignored. Row k of the table fills element k.
// A faulty row (empty, too few fields, a first field that is not a decimal
// integer, an empty clip name) ends the load there and a table with more rows
// than elements loses the rest, each in one line "FILE:LINE: row K: what;
// consequence"; the rows before stay loaded, the rest stay empty. A game may
// leave either table out: its absence is reported when a number is asked for.
#pragma once

#include "core/TableReader.h"
#include "sound/SoundManager.h"

#include <span>

namespace tsuzuri {

// The BGM (true) or SE table.
const TableShape& SoundTableShape(bool bgm);

// Fills `rows` from `reader`; rows beyond `rows` are never written. Returns
// the number of rows loaded.
size_t ReadSoundTable(TableReader& reader, std::span<SoundManager::SoundData> rows);

} // namespace tsuzuri
