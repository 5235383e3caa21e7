// The reader of the background table: one row a line, "number,name", the
// name being the picture's path under "Image/bg/", taken as written.
#pragma once

#include "graphics/GraphicManager.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tsuzuri {

using GraphicTable = std::array<GraphicManager::GraphicData, GraphicManager::DataNumMax>;

// Fills `rows` from `text` (rows not loaded stay as they are) and passes each
// fault to `report` as "FILE:LINE: what": a row past the 100th, an empty row,
// a row without a name, a first field that is not a decimal integer. A faulty
// row is not loaded; the rows after it are. Returns the number of rows of the text.
int32_t LoadGraphicTable(std::string_view text, std::string_view fileName, GraphicTable& rows,
                         const std::function<void(const std::string&)>& report);

} // namespace tsuzuri
