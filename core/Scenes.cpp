#include "core/Scenes.h"

#include "ads/VideoObject_Interstitial.h"
#include "core/PlayData.h"
#include "graphics/ActionButton.h"
#include "graphics/GraphicManager.h"
#include "platform/AdBannerView.h"
#include "platform/Engine.h"
#include "platform/PointerButton.h"
#include "platform/TextWidget.h"
#include "script/ScriptManager.h"
#include "sound/SoundManager.h"
#include "text/ScenarioManager.h"

namespace tsuzuri {

// An on-screen button whose press and release drive its held state.
static PointerButton& addButton(Scene& scene, const char* objectName, const char* inputName) {
    Object& object = scene.CreateObject(objectName);
    PointerButton& button = object.AddComponent<PointerButton>();
    button.inputName = inputName;
    ActionButton& held = object.AddComponent<ActionButton>();
    button.onPointerDown.push_back([&held] { held.OnClickDown(); });
    button.onPointerUp.push_back([&held] { held.OnClickUp(); });
    return button;
}

static void addScreen(Object& canvas, const char* name) {
    Object& screen = canvas.CreateChild(name);
    Object& text = screen.CreateChild("Text");
    text.AddComponent<TextWidget>();
    text.CreateChild("Icon");
    screen.CreateChild("Image");
}

void BuildStoryScene(Scene& scene, const GameConfig& config, const SceneConfig& sceneConfig) {
    (void)config;
    // The play data comes first: a copy carried by a later scene discards
    // itself before anything looks "PlayData" up.
    scene.CreateObject("PlayData").AddComponent<PlayData>();

    ScriptManager& script = scene.CreateObject("ScriptManager").AddComponent<ScriptManager>();
    script.DebugMode = sceneConfig.DebugMode;
    script.StartScriptNumber = sceneConfig.StartScriptNumber;

    scene.CreateObject("GraphicManager").AddComponent<GraphicManager>();
    scene.CreateObject("SoundManager").AddComponent<SoundManager>();
    addButton(scene, "Button_Up", "up");
    addButton(scene, "Button_Down", "down");
    scene.CreateObject("Button_Select").AddComponent<PointerButton>().inputName = "select";
    scene.CreateObject("GamePlayManager").AddComponent<VideoObject_Interstitial>();
    scene.CreateObject("AdBanner").AddComponent<AdBannerView>();

    Object& canvas = scene.CreateObject("Canvas");
    addScreen(canvas, "Screen_Up");
    addScreen(canvas, "Screen_Down");
    canvas.FindChild("Screen_Down")->CreateChild("Debug_Text").AddComponent<TextWidget>();

    // Last: the text display prepares its table with the screens' widgets.
    scene.CreateObject("ScenarioManager").AddComponent<ScenarioManager>();
}

void RegisterGameScenes(Engine& engine, const GameConfig& config) {
    for (const char* name : {"title", "main"}) {
        engine.RegisterScene(name, [config, name = std::string(name)](Scene& scene) {
            BuildStoryScene(scene, config, config.Scene(name));
        });
    }
}

} // namespace tsuzuri
