// The reader of the background table: one row a line, "number,name", the
// name being the picture's path under "Image/bg/", taken as written, and
// optionally a third field, how the picture fills its screen ("stretch",
// "fill" or "fit"; with another word, or none, the game's setting serves).
#pragma once

#include "graphics/GraphicManager.h"
#include "platform/services/Resources.h"

#include <array>
#include <cstdint>
#include <string>

namespace tsuzuri {

class Log;

using GraphicTable = std::array<GraphicManager::GraphicData, GraphicManager::DataNumMax>;

struct GraphicTableLoad {
    int32_t rows = 0;      // rows of the text, loaded or not
    int32_t faultRow = -1; // the row whose fault ended the reading; -1 when none did
};

// Fills `rows` from the table `text` (`fileName` names it in messages) and
// reports each problem to `log` as "FILE:LINE: row K: what". A malformed row
// (empty, without a name field, a first field that is not a decimal
// integer) ends the reading there, as in every table; a row past the 100th
// is not loaded; a row whose name is empty is left out and the rows after it load.
GraphicTableLoad LoadGraphicTable(std::string text, std::string fileName, Log& log,
                                  GraphicTable& rows, TableEncoding encoding = TableEncoding::Utf8);

} // namespace tsuzuri
