// The text display of the two screens. Until pages are typed, this stand-in
// accepts every request and stays idle (`WaitScript`), so the script engine's
// screen gate opens at once.
#pragma once

#include "platform/Component.h"

#include <cstdint>

namespace tsuzuri {

class ScenarioManager : public Component {
    TSUZURI_COMPONENT(ScenarioManager)
public:
    enum class GameStatus : int32_t {
        WaitScript = 0,
        ReadScenario = 1,
        PlayerSelect = 2,
        AutoSelect = 3
    };
    enum class SubStatus : int32_t { None = 0, CursolMove = 1, SelectBlink = 2 };
    struct Status {
        GameStatus gameStatus = GameStatus::WaitScript;
        SubStatus subStatus = SubStatus::None;
        int32_t activeScreen = 1;
    };

    const Status& GetStatus() const { return status; }
    void DispScenarioText(int32_t screenNum, int32_t pageNum) { (void)screenNum, (void)pageNum; }
    void DispSelectScenarioText(int32_t screenNum, int32_t pageNum, int32_t selectTypeNum,
                                int32_t selectReserveNum) {
        (void)screenNum, (void)pageNum, (void)selectTypeNum, (void)selectReserveNum;
    }
    void SetActiveScreen(int32_t screenNum) { status.activeScreen = screenNum; }
    void ClearScreenText(int32_t screenNum) { (void)screenNum; }
    void SetTextColor(int32_t screenNum, int32_t colorNum) { (void)screenNum, (void)colorNum; }
    void SetTextAlignment(int32_t screenNum, int32_t alignmentTypeNum) {
        (void)screenNum, (void)alignmentTypeNum;
    }

    Status status;
};

} // namespace tsuzuri
