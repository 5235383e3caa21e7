// The background table loader on arbitrary text: every row it keeps fits
// the table, and a faulty row ends the reading with a message.
#include "fuzz/FuzzGame.h"
#include "graphics/GraphicTable.h"
#include "platform/services/Log.h"

using namespace tsuzuri;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Log log = [] {
        Log quiet;
        quiet.toStandardError = false;
        return quiet;
    }();
    static GraphicTable rows;
    rows.fill(GraphicManager::GraphicData{});
    GraphicTableLoad load =
        LoadGraphicTable(std::string(fuzz::AsText(data, size)), "Csv/data/bg.csv", log, rows);
    if (load.rows < 0 || load.faultRow < -1) fuzz::Fail("a load reported impossible rows");
    return 0;
}
