// Saves the screen as a PNG file when F12 goes down. Per frame: reads the
// key; each press starts its own capture routine, which asks for the frame's
// picture, waits for the end of the frame (after drawing) and writes
// SnapName + "yyyy-MM-dd HH.mm.ss" (local time) + ".png" into the working
// directory, replacing a file of that name (through a temporary file and a
// rename, so a failed write leaves nothing behind). A written file is traced as
// `screenshot`; a file that cannot be written is one error line and ends
// that capture only.
#pragma once

#include "platform/engine/Component.h"

#include <string>

namespace tsuzuri {

class ScreenShot : public Component {
    TSUZURI_COMPONENT(ScreenShot)
public:
    // The local time as the file name writes it: 24-hour clock, dots in the time.
    static constexpr const char* DateFormat = "%Y-%m-%d %H.%M.%S";

    void Update() override;

    std::string SnapName = "ScreenShot"; // the start of every file name; set by the scene
    std::string date;                    // the date part of the last file name used

private:
    Routine capture();
};

} // namespace tsuzuri
