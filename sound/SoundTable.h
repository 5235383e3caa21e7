// Reading the BGM and SE tables: one row per line, "num,clipName", further
// fields ignored. Row k of the text fills element k. A faulty row (empty, with
// no clip name, or a first field that is not a decimal integer) and a table
// with more rows than elements are reported in one line, "FILE:LINE: what";
// the rows before the fault are kept, the rest stay empty.
#pragma once

#include "sound/SoundManager.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace tsuzuri {

// Fills `rows` from `text` (the table file `fileName`), each fault going to
// `report`. Returns the number of rows loaded.
size_t ReadSoundTable(std::string_view text, std::string_view fileName,
                      std::span<SoundManager::SoundData> rows,
                      const std::function<void(const std::string&)>& report);

} // namespace tsuzuri
