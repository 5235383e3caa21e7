// Constants shared by every subsystem: the number of screens, the most
// answers a script choice can jump by, and the screen numbers.
#pragma once

#include <cstdint>

namespace tsuzuri {

class GameManager {
public:
    static constexpr int32_t ScreenNum = 2;
    static constexpr int32_t SelectMaxNum = 4;

    enum class DispScreen : int32_t { Up = 0, Down = 1 };
};

} // namespace tsuzuri
