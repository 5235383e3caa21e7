// A test game with clips under Sound/bgm and Sound/se and the two sound
// tables; the title scene runs a script that only waits, so tests drive the
// sound components themselves.
#pragma once

#include "core/AudioManager.h"
#include "platform/engine/Object.h"
#include "sound/SoundManager.h"
#include "tests/script/ScriptRows.h"
#include "tests/support/Clips.h"
#include "tests/support/TestGame.h"

#include <string>
#include <vector>

namespace tsuzuri::testing {

class SoundGame : public TestGame {
public:
    SoundGame() {
        WriteScript(0, {Csv({WaitTime, 0, 0, 0, 1000})});
        WriteScript(1, {Csv({WaitTime, 0, 0, 0, 1000})});
    }
    void Clip(const std::string& folder, const std::string& name, double seconds) {
        dir.Write("Sound/" + folder + "/" + name + ".wav", WavBytes(seconds));
    }

    AudioManager& audio() { return *SingletonComponent<AudioManager>::Instance(engine()); }
    SoundManager& sound() { return *engine().Find("SoundManager")->GetComponent<SoundManager>(); }
    // The messages of one log level, in order.
    std::vector<std::string> Messages(LogLevel level) const {
        std::vector<std::string> out;
        for (const LogLine& line : logs)
            if (line.level == level) out.push_back(line.message);
        return out;
    }
};

} // namespace tsuzuri::testing
