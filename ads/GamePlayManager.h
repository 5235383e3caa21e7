// The controller of the "ticket" scene. In `Select` the player can watch a
// rewarded video (the advert button) or go back to the title with select;
// a completed reward grants one ticket, shows a confirmation and plays
// "card-turn-over1", and any input then returns to "main".
//
// Per frame: the Up-arrow, Down-arrow and Space keys, each tested on its own.
#pragma once

#include "platform/base/Vector3.h"
#include "platform/engine/Component.h"

#include <array>
#include <cstdint>
#include <string>

namespace tsuzuri {

class Object;
class PlayData;
class TextWidget;

class GamePlayManager : public Component {
    TSUZURI_COMPONENT(GamePlayManager)
public:
    enum class DispStatus : int32_t { Select = 0, AfterAds = 1 };

    GamePlayManager();

    void Awake() override;
    void Start() override;
    void Update() override;

    void PushUpButton();
    void PushDownButton();
    void PushSelectButton();
    // Grants the ticket of a rewarded video and shows the confirmation.
    void adVideoShowComplete();

    DispStatus status = DispStatus::Select;
    int32_t selectNum = 0;

    // The clip played when a ticket is granted.
    static constexpr const char* TicketSE = "card-turn-over1";
    // The picture of the menu's cursor.
    static constexpr const char* CursolSprite = "Image/icon/icon_arrow";

private:
    static constexpr size_t StatusCount = 2;

    void initStatus();
    void inputKeybord();
    void dispScreenText(DispStatus dispStatus, int32_t selectNum);
    void dispCursolIcon(bool dispFlag);
    void dispAdBanner();
    void moveCursol(int32_t step);
    void playTicketSound();

    std::array<int32_t, StatusCount> selectMaxNum;
    std::array<std::u16string, 1> screenText_up;
    std::array<std::u16string, StatusCount> screenText_down;
    std::array<std::u16string, 1> screenText_down_Select;
    std::array<Vector3, 3> cursolPos;

    Object* cursolObj = nullptr;
    TextWidget* dispText_ScreenUp = nullptr;
    TextWidget* dispText_ScreenDown = nullptr;
    PlayData* pd = nullptr;
};

} // namespace tsuzuri
