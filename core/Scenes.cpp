#include "core/Scenes.h"

#include "ads/VideoObject_Interstitial.h"
#include "core/PlayData.h"
#include "graphics/ActionButton.h"
#include "graphics/BlinkManager.h"
#include "graphics/ButtonAnimation.h"
#include "graphics/GraphicManager.h"
#include "platform/AdBannerView.h"
#include "platform/Engine.h"
#include "platform/Font.h"
#include "platform/ImageWidget.h"
#include "platform/PointerButton.h"
#include "platform/TextWidget.h"
#include "script/ScriptManager.h"
#include "sound/SoundManager.h"
#include "text/ScenarioManager.h"

#include <memory>

namespace tsuzuri {

// Canvas geometry, in canvas units (pixels of a 540 x 960 screen, origin at
// each object's parent centre, y up). Each screen's text box is 470 wide, so
// its left edge stands at -235 and the choice cursor at -247.5 just left of
// it; at 24 pixels a line holds 19 full-width characters.
namespace layout {
constexpr float ScreenWidth = 540, ScreenHeight = 400;
constexpr float ScreenUpY = 260, ScreenDownY = -160;
constexpr float TextWidth = 470, TextHeight = 360;
constexpr int FontSize = 24;
constexpr float IconSize = 24;
constexpr float ButtonY = -410, ButtonWidth = 150, ButtonHeight = 80;
} // namespace layout

struct SceneAssets {
    std::shared_ptr<Font> font;
};

// An on-screen button: its press and release drive its held state and press
// movement, and its click calls `clicked`.
static Object& addButton(Scene& scene, const char* objectName, const char* inputName, float x,
                         bool holdable) {
    Object& object = scene.CreateObject(objectName);
    object.localPosition = {x, layout::ButtonY, 0};
    object.width = layout::ButtonWidth;
    object.height = layout::ButtonHeight;
    PointerButton& button = object.AddComponent<PointerButton>();
    button.inputName = inputName;
    ButtonAnimation& animation = object.AddComponent<ButtonAnimation>();
    button.onPointerDown.push_back([&animation] { animation.StartButtonAnimation(); });
    if (holdable) {
        ActionButton& held = object.AddComponent<ActionButton>();
        button.onPointerDown.push_back([&held] { held.OnClickDown(); });
        button.onPointerUp.push_back([&held] { held.OnClickUp(); });
    }
    return object;
}

static void addScreen(Object& canvas, const char* name, float y, int32_t screen,
                      const GameConfig& config, const SceneAssets& assets) {
    Object& object = canvas.CreateChild(name);
    object.localPosition = {0, y, 0};
    object.width = layout::ScreenWidth;
    object.height = layout::ScreenHeight;

    Object& image = object.CreateChild("Image");
    image.width = layout::ScreenWidth;
    image.height = layout::ScreenHeight;
    image.AddComponent<ImageWidget>().enabled = false;

    Object& text = object.CreateChild("Text");
    text.width = layout::TextWidth;
    text.height = layout::TextHeight;
    TextWidget& widget = text.AddComponent<TextWidget>();
    widget.font = assets.font;
    widget.fontSize = layout::FontSize;
    widget.traceScreen = screen;

    Object& icon = text.CreateChild("Icon");
    icon.width = layout::IconSize;
    icon.height = layout::IconSize;
    icon.AddComponent<ImageWidget>().enabled = false;
    BlinkManager& blink = icon.AddComponent<BlinkManager>();
    blink.BlinkPeriod = config.BlinkPeriod;
    blink.BlinkDispTime = config.BlinkDispTime;
}

static void buildStoryScene(Scene& scene, const GameConfig& config, const SceneConfig& sceneConfig,
                            const SceneAssets& assets) {
    // The play data comes first: a copy carried by a later scene discards
    // itself before anything looks "PlayData" up.
    scene.CreateObject("PlayData").AddComponent<PlayData>();

    ScriptManager& script = scene.CreateObject("ScriptManager").AddComponent<ScriptManager>();
    script.DebugMode = sceneConfig.DebugMode;
    script.StartScriptNumber = sceneConfig.StartScriptNumber;

    scene.CreateObject("GraphicManager").AddComponent<GraphicManager>();
    scene.CreateObject("SoundManager").AddComponent<SoundManager>();
    Object& up = addButton(scene, "Button_Up", "up", -170, true);
    Object& down = addButton(scene, "Button_Down", "down", 0, true);
    Object& select = addButton(scene, "Button_Select", "select", 170, false);
    scene.CreateObject("GamePlayManager").AddComponent<VideoObject_Interstitial>();
    scene.CreateObject("AdBanner").AddComponent<AdBannerView>();

    Object& canvas = scene.CreateObject("Canvas");
    canvas.width = 540;
    canvas.height = 960;
    addScreen(canvas, "Screen_Up", layout::ScreenUpY, 0, config, assets);
    addScreen(canvas, "Screen_Down", layout::ScreenDownY, 1, config, assets);
    Object& debugText = canvas.FindChild("Screen_Down")->CreateChild("Debug_Text");
    debugText.width = layout::TextWidth;
    debugText.height = 40;
    debugText.AddComponent<TextWidget>().font = assets.font;

    // Last: the text display prepares its table with the screens' widgets.
    ScenarioManager& display =
        scene.CreateObject("ScenarioManager").AddComponent<ScenarioManager>();
    up.GetComponent<PointerButton>()->onClick.push_back([&display] { display.PushUpButton(); });
    down.GetComponent<PointerButton>()->onClick.push_back([&display] { display.PushDownButton(); });
    select.GetComponent<PointerButton>()->onClick.push_back(
        [&display] { display.PushSelectButton(); });
}

void RegisterGameScenes(Engine& engine, const GameConfig& config) {
    // The font is found once; a missing one is reported once and texts then take no space.
    auto assets = std::make_shared<SceneAssets>();
    std::string error;
    assets->font = Font::Resolve(config.font, engine.resources().gameDir(), error);
    if (!assets->font) engine.log().Error(error);
    for (const char* name : {"title", "main"}) {
        engine.RegisterScene(name, [config, assets, name = std::string(name)](Scene& scene) {
            buildStoryScene(scene, config, config.Scene(name), *assets);
        });
    }
}

} // namespace tsuzuri
