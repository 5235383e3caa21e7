/*
 * Runs a screen with two states: a menu whose one entry leads back to the title, and a
 * confirmation from which any of the three keys loads the main scene. Awake looks up the widgets
 * and the player data, Start hides the banner and draws the menu, and Update turns key presses
 * into the Push methods. What those do depends on status, which adVideoShowComplete moves to
 * AfterAds when VideoObject reports a reward. A lookup that finds nothing leaves a null pointer,
 * tested before use.
 */
#include "ads/GamePlayManager.h"

#include "core/AudioManager.h"
#include "core/GameLayout.h"
#include "core/IconWidget.h"
#include "core/PlayData.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/ui/AdBannerView.h"
#include "platform/ui/TextWidget.h"

namespace tsuzuri {

GamePlayManager::GamePlayManager()
    : selectMaxNum{1, 1},
      screenText_up{u"動画広告を最後まで見ると、\nチケットを１枚獲得できます。\n\n"
                    u"「広告」ボタンを押してください。"},
      screenText_down{u"", u"チケットを１枚獲得しました。\nゲームに戻ります。"},
      screenText_down_Select{u"\u3000<color=#f792f2>タイトルに戻る</color>"},
      cursolPos{Vector3{-247.5f, 72, 0}, Vector3{-247.5f, 27, 0}, Vector3{-247.5f, -18, 0}} {}

// ---- creation and first frame ----

void GamePlayManager::Awake() {
    Engine& e = engine();
    pd = e.FindComponent<PlayData>("PlayData");
    cursolObj = e.Find(GameLayout::IconPaths[1]);
    dispText_ScreenUp = e.FindComponent<TextWidget>(GameLayout::TextPaths[0]);
    dispText_ScreenDown = e.FindComponent<TextWidget>(GameLayout::TextPaths[1]);
}

void GamePlayManager::Start() {
    dispAdBanner();
    initStatus();
}

void GamePlayManager::dispAdBanner() {
    if (AdBannerView* banner = engine().FindComponent<AdBannerView>("AdBanner")) {
        banner->Pause();
        banner->Hide();
    }
}

void GamePlayManager::initStatus() {
    selectNum = 0;
    status = DispStatus::Select;
    dispScreenText(DispStatus::Select, 0);
    // Show sets both the place and the picture of the cursor; moveCursol later changes only the
    // place.
    if (IconWidget* icon = cursolObj ? cursolObj->GetComponent<IconWidget>() : nullptr)
        icon->Show(cursolPos[static_cast<size_t>(selectNum)], CursolSprite);
}

// ---- input ----

void GamePlayManager::Update() {
    inputKeybord();
}

void GamePlayManager::inputKeybord() {
    const Input& input = engine().input();
    if (input.GetKeyDown(Key::UpArrow)) PushUpButton();
    if (input.GetKeyDown(Key::DownArrow)) PushDownButton();
    if (input.GetKeyDown(Key::Space)) PushSelectButton();
}

void GamePlayManager::PushUpButton() {
    if (status == DispStatus::Select) {
        moveCursol(-1);
        return;
    }
    dispCursolIcon(false);
    engine().LoadScene(GameLayout::MainScene);
}

void GamePlayManager::PushDownButton() {
    if (status == DispStatus::Select) {
        moveCursol(+1);
        return;
    }
    dispCursolIcon(false);
    engine().LoadScene(GameLayout::MainScene);
}

void GamePlayManager::PushSelectButton() {
    dispCursolIcon(false);
    // The menu's one entry is the return to the title, so selectNum is not consulted here.
    engine().LoadScene(status == DispStatus::Select ? GameLayout::TitleScene
                                                    : GameLayout::MainScene);
}

// The cursor does not wrap; a move that would leave the menu redraws nothing.
void GamePlayManager::moveCursol(int32_t step) {
    // With one entry last is 0, so up gives -1 and down gives 1, and both return early. A larger
    // selectMaxNum also needs more texts: cursolPos has three places, but the two menu text arrays
    // hold one text each.
    int32_t last = selectMaxNum[static_cast<size_t>(status)] - 1;
    int32_t next = selectNum + step;
    if (next < 0) {
        selectNum = 0;
        return;
    }
    if (next > last) {
        selectNum = last;
        return;
    }
    selectNum = next;
    if (IconWidget* icon = cursolObj ? cursolObj->GetComponent<IconWidget>() : nullptr)
        icon->SetPosition(cursolPos[static_cast<size_t>(selectNum)]);
    dispScreenText(status, selectNum);
}

// ---- display ----

void GamePlayManager::dispScreenText(DispStatus dispStatus, int32_t entry) {
    if (!dispText_ScreenUp || !dispText_ScreenDown) return;
    if (dispStatus == DispStatus::Select) {
        size_t index = static_cast<size_t>(entry);
        // This one test covers both arrays, because screenText_up has the same size as
        // screenText_down_Select. A change to one size must be made to the other.
        if (index >= screenText_down_Select.size()) return;
        dispText_ScreenDown->SetText(screenText_down_Select[index]);
        dispText_ScreenUp->SetText(screenText_up[index]);
        return;
    }
    // The alignment is not put back anywhere here; status returns to Select only through
    // initStatus, which Start runs.
    dispText_ScreenDown->SetAlignment(TextAnchor::MiddleLeft);
    dispText_ScreenDown->SetText(screenText_down[static_cast<size_t>(DispStatus::AfterAds)]);
    dispText_ScreenUp->SetText(u"");
}

void GamePlayManager::dispCursolIcon(bool dispFlag) {
    IconWidget* icon = cursolObj ? cursolObj->GetComponent<IconWidget>() : nullptr;
    if (!icon) return;
    if (dispFlag)
        icon->Show(cursolObj->localPosition);
    else
        icon->Hide();
}

// ---- the grant ----

void GamePlayManager::adVideoShowComplete() {
    if (pd) (void)pd->AddPlayerCoins(PlayData::Coin_AdsGet);
    selectNum = 0;
    // From here on the arrows and select all load the main scene.
    status = DispStatus::AfterAds;
    dispScreenText(DispStatus::AfterAds, 0);
    dispCursolIcon(false);
    playTicketSound();
}

void GamePlayManager::playTicketSound() {
    if (AudioManager* audio = AudioManager::Instance(engine()))
        audio->PlaySE(TicketSE, false, 1.0f);
}

} // namespace tsuzuri
