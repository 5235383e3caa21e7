#include "app/Scenes.h"

#include "ads/AdvertScreen.h"
#include "ads/GamePlayManager.h"
#include "ads/VideoObject.h"
#include "ads/VideoObject_Interstitial.h"
#include "app/GameFont.h"
#include "core/ActionButton.h"
#include "core/AudioManager.h"
#include "core/BlinkManager.h"
#include "core/GameLayout.h"
#include "core/IconWidget.h"
#include "core/LoadingManager.h"
#include "core/PlayData.h"
#include "core/ScreenShot.h"
#include "graphics/ButtonAnimation.h"
#include "graphics/GraphicManager.h"
#include "platform/engine/AudioListener.h"
#include "platform/engine/Engine.h"
#include "platform/ui/AdBannerView.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageWidget.h"
#include "platform/ui/PointerButton.h"
#include "platform/ui/SceneDrawing.h"
#include "platform/ui/SliderWidget.h"
#include "platform/ui/TextWidget.h"
#include "reader/ReaderControls.h"
#include "script/ScriptManager.h"
#include "sound/ClipList.h"
#include "sound/SoundManager.h"
#include "text/ScenarioManager.h"

#include <memory>
#include <string>

namespace tsuzuri {

namespace layout = GameLayout;

struct SceneAssets {
    std::shared_ptr<Font> font;
    std::shared_ptr<ReaderSession> reader; // the reader's comforts, in every scene
    // Every text box of the scenes: the game's font at the canvas's size.
    TextBoxSettings TextBox() const { return {.font = font, .fontSize = layout::FontSize}; }
    // The clip lists, read from their files when the first scene is built.
    bool clipsLoaded = false;
    std::vector<ClipPtr> bgmClips, seClips;

    void LoadClips(Engine& engine, const GameConfig& config) {
        if (clipsLoaded) return;
        clipsLoaded = true;
        bgmClips = LoadClipList(engine, BgmClipFolder, config.BGMList, "BGMList");
        seClips = LoadClipList(engine, SeClipFolder, config.SEList, "SEList");
    }
};

// The sound output of the run; only the first scene's copy stays (it keeps
// its object across loads). Each scene hears through its own listener.
static void addAudio(Scene& scene, const GameConfig& config, SceneAssets& assets) {
    assets.LoadClips(scene.engine(), config);
    AudioManager& audio = scene.CreateObject("AudioManager").AddComponent<AudioManager>();
    audio.BGMList = assets.bgmClips;
    audio.SEList = assets.seClips;
    audio.MaxSE = config.MaxSE;
    scene.CreateObject("AudioListener").AddComponent<AudioListener>();
}

// An on-screen button: a box with its label; its press and release drive its
// held state and press movement.
// The advert's screen, over everything else: made last in a scene.
static void addAdvertScreen(Scene& scene, const SceneAssets& assets) {
    Object& screen = scene.CreateObject(layout::AdvertScreen);
    screen.width = layout::CanvasWidth;
    screen.height = layout::CanvasHeight;
    ImageWidget& cover = screen.AddComponent<ImageWidget>();
    cover.SetColor(layout::AdvertColor);
    Object& countdown = screen.CreateChild("Countdown");
    countdown.width = layout::TextWidth;
    countdown.height = layout::DebugTextHeight;
    countdown.AddComponent<TextWidget>().SetBoxSettings(assets.TextBox());
    screen.AddComponent<AdvertScreen>();
}

static Object& addButton(Scene& scene, const layout::ButtonPlace& place,
                         const SceneAssets& assets) {
    Object& object = scene.CreateObject(place.object);
    object.localPosition = {place.x, place.y, 0};
    object.width = layout::ButtonWidth;
    object.height = layout::ButtonHeight;
    object.AddComponent<ImageWidget>().SetColor(layout::ButtonColor);
    // Full-width labels, centred: their left edge half their width left of the centre.
    Object& label = object.CreateChild("Label");
    float labelWidth =
        static_cast<float>(std::char_traits<char16_t>::length(place.label) * layout::FontSize);
    label.localPosition = {(layout::ButtonWidth - labelWidth) / 2, 0, 0};
    label.width = layout::ButtonWidth;
    label.height = layout::ButtonHeight;
    TextWidget& text = label.AddComponent<TextWidget>();
    text.SetBoxSettings(assets.TextBox());
    text.SetAlignment(TextAnchor::MiddleLeft);
    text.SetText(place.label);
    PointerButton& button = object.AddComponent<PointerButton>();
    button.inputName = place.input;
    ButtonAnimation& animation = object.AddComponent<ButtonAnimation>();
    button.onPointerDown.push_back([&animation] { animation.StartButtonAnimation(); });
    if (place.holdable) {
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
    ImageWidget& background = image.AddComponent<ImageWidget>();
    background.SetEnabled(false);
    background.traceScreen = screen;

    Object& text = object.CreateChild("Text");
    text.width = layout::TextWidth;
    text.height = layout::TextHeight;
    TextWidget& widget = text.AddComponent<TextWidget>();
    const TextBoxLook& look = config.textBox[screen];
    TextBoxSettings box = assets.TextBox();
    // A pitch in font sizes, as a multiple of the font's line height.
    if (look.linePitch > 0 && box.font) {
        const float lineHeight = box.font->AtSize(box.fontSize).lineMetrics().lineHeight;
        if (lineHeight > 0)
            box.lineSpacing = look.linePitch * static_cast<float>(box.fontSize) / lineHeight;
    }
    widget.SetBoxSettings(box);
    widget.SetBacking(look.backing);
    widget.traceScreen = screen;

    Object& icon = text.CreateChild("Icon");
    icon.width = layout::IconSize;
    icon.height = layout::IconSize;
    icon.AddComponent<ImageWidget>().SetEnabled(false);
    BlinkManager& blink = icon.AddComponent<BlinkManager>();
    blink.BlinkPeriod = config.BlinkPeriod;
    blink.BlinkDispTime = config.BlinkDispTime;
    icon.AddComponent<IconWidget>().traceScreen = screen;
}

// The canvas with its two screens.
static Object& addCanvas(Scene& scene, const GameConfig& config, const SceneAssets& assets) {
    Object& canvas = scene.CreateObject(layout::Canvas);
    canvas.width = layout::CanvasWidth;
    canvas.height = layout::CanvasHeight;
    addScreen(canvas, layout::ScreenNames[0], layout::ScreenUpY, 0, config, assets);
    addScreen(canvas, layout::ScreenNames[1], layout::ScreenDownY, 1, config, assets);
    return canvas;
}

static void buildStoryScene(Scene& scene, const GameConfig& config, const SceneConfig& sceneConfig,
                            SceneAssets& assets) {
    // The play data comes first: a copy carried by a later scene discards
    // itself before anything looks "PlayData" up.
    scene.CreateObject("PlayData").AddComponent<PlayData>();
    addAudio(scene, config, assets);

    ScriptManager& script = scene.CreateObject("ScriptManager").AddComponent<ScriptManager>();
    script.DebugMode = sceneConfig.DebugMode;
    script.StartScriptNumber = sceneConfig.StartScriptNumber;

    scene.CreateObject("GraphicManager").AddComponent<GraphicManager>().pictureFit =
        config.pictureFit;
    scene.CreateObject("SoundManager").AddComponent<SoundManager>();
    Object& up = addButton(scene, layout::StoryButtons[0], assets);
    Object& down = addButton(scene, layout::StoryButtons[1], assets);
    Object& select = addButton(scene, layout::StoryButtons[2], assets);
    scene.CreateObject("ScreenShot").AddComponent<ScreenShot>().SnapName = config.SnapName;
    VideoObject_Interstitial& interstitial =
        scene.CreateObject("GamePlayManager").AddComponent<VideoObject_Interstitial>();
    interstitial.spotId_interstitial = config.adverts.interstitial.spotId;
    interstitial.apiKey_interstitial = config.adverts.interstitial.apiKey;
    scene.CreateObject("AdBanner").AddComponent<AdBannerView>();

    Object& canvas = addCanvas(scene, config, assets);
    Object& debugText = canvas.FindChild(layout::ScreenNames[1])->CreateChild("Debug_Text");
    debugText.width = layout::TextWidth;
    debugText.height = layout::DebugTextHeight;
    debugText.AddComponent<TextWidget>().SetBoxSettings(assets.TextBox());

    // Last: the text display prepares its table with the screens' widgets.
    ScenarioManager& display =
        scene.CreateObject("ScenarioManager").AddComponent<ScenarioManager>();
    display.lineBreakRule = config.lineBreakRule;
    display.pressCues = config.pressCues;
    up.GetComponent<PointerButton>()->onClick.push_back([&display] { display.PushUpButton(); });
    down.GetComponent<PointerButton>()->onClick.push_back([&display] { display.PushDownButton(); });
    select.GetComponent<PointerButton>()->onClick.push_back(
        [&display] { display.PushSelectButton(); });
    // After the display, whose typing asks it for its pauses; drawn over all.
    ReaderControls::Build(scene, assets.reader, assets.TextBox());
}

// The ticket scene's lower text box holds the menu whose cursor places are
// fixed: its lines are TicketLinePitch apart, and its box is as high as
// centres the font's box (ascender to descender) of an upper-left first line
// on TicketFirstEntryY, whatever the font's metrics (the ink of a line stands
// at the top of its line box). Japanese letters sit a little below that
// centre, so the cursor stands to its entry as a story choice's cursor
// stands to its answer, about 10 units above the letters' middle.
static void layOutTicketMenu(Engine& engine) {
    Object* object = engine.Find(layout::TextPaths[1]);
    TextWidget* text = object ? object->GetComponent<TextWidget>() : nullptr;
    if (!text || !text->boxSettings().font) return;
    TextBoxSettings box = text->boxSettings();
    const FontLineMetrics& metrics = box.font->AtSize(box.fontSize).lineMetrics();
    if (!(metrics.lineHeight > 0)) return;
    box.lineSpacing = layout::TicketLinePitch / metrics.lineHeight;
    text->SetBoxSettings(box);
    object->height = 2 * layout::TicketFirstEntryY + (metrics.ascender - metrics.descender);
}

// The ticket scene: the player watches a rewarded video for a ticket, or
// goes back to the title.
static void buildTicketScene(Scene& scene, const GameConfig& config, SceneAssets& assets) {
    scene.CreateObject("PlayData").AddComponent<PlayData>();
    addAudio(scene, config, assets);
    Object& up = addButton(scene, layout::TicketButtons[0], assets);
    Object& down = addButton(scene, layout::TicketButtons[1], assets);
    Object& select = addButton(scene, layout::TicketButtons[2], assets);
    Object& ad = addButton(scene, layout::TicketButtons[3], assets);
    scene.CreateObject("ScreenShot").AddComponent<ScreenShot>().SnapName = config.SnapName;
    scene.CreateObject("AdBanner").AddComponent<AdBannerView>();

    addCanvas(scene, config, assets);
    layOutTicketMenu(scene.engine());

    // After the canvas: the controller looks up the screens at its creation.
    Object& manager = scene.CreateObject("GamePlayManager");
    GamePlayManager& controller = manager.AddComponent<GamePlayManager>();
    VideoObject& video = manager.AddComponent<VideoObject>();
    video.spotId = config.adverts.rewarded.spotId;
    video.apiKey = config.adverts.rewarded.apiKey;
    up.GetComponent<PointerButton>()->onClick.push_back(
        [&controller] { controller.PushUpButton(); });
    down.GetComponent<PointerButton>()->onClick.push_back(
        [&controller] { controller.PushDownButton(); });
    select.GetComponent<PointerButton>()->onClick.push_back(
        [&controller] { controller.PushSelectButton(); });
    ad.GetComponent<PointerButton>()->onClick.push_back([&video] { video.LoadAndShow(); });
    ReaderControls::Build(scene, assets.reader, assets.TextBox());
    addAdvertScreen(scene, assets);
}

// The start-up scene: a progress bar while the title scene loads.
static void buildStartupScene(Scene& scene, const GameConfig& config, const SceneAssets& assets) {
    scene.CreateObject("ScreenShot").AddComponent<ScreenShot>().SnapName = config.SnapName;
    scene.CreateObject("AudioListener").AddComponent<AudioListener>();
    Object& canvas = scene.CreateObject(layout::Canvas);
    canvas.width = layout::CanvasWidth;
    canvas.height = layout::CanvasHeight;
    Object& bar = canvas.CreateChild(layout::SliderName);
    bar.localPosition = {0, layout::SliderY, 0};
    bar.width = layout::SliderWidth;
    bar.height = layout::SliderHeight;
    SliderWidget& slider = bar.AddComponent<SliderWidget>();
    slider.backgroundColor = layout::SliderBackColor;
    slider.fillColor = layout::SliderFillColor;
    LoadingManager& loading = scene.CreateObject("LoadingManager").AddComponent<LoadingManager>();
    // The tables the title scene reads at its creation, as many a frame as fit.
    for (int32_t chapter = 0; chapter < ScriptManager::ChapterNum; ++chapter)
        loading.resources.push_back(layout::ChapterScriptPath(chapter));
    for (const char* table :
         {"Csv/scenario/scenario", "Csv/data/bg", "Csv/data/bgm", "Csv/data/se"})
        loading.resources.push_back(table);
    ReaderControls::Build(scene, assets.reader, assets.TextBox());
}

Result<void> RegisterGameScenes(Engine& engine, const GameConfig& config,
                                std::shared_ptr<ReaderSession> reader) {
    if (!reader) reader = std::make_shared<ReaderSession>();
    engine.resources().SetTableEncoding(config.encoding);
    // At the renderer's own size, so that text is rasterised at the size it is shown at.
    // The reader's hidden text leaves the screens' texts (and their icons) out.
    engine.SetScenePainter([reader](Engine& e, DrawList& list) {
        std::vector<Object*> hidden;
        if (reader->hidden)
            for (const char* path : layout::TextPaths)
                if (Object* text = e.Find(path); text && text->activeSelf()) {
                    text->SetActive(false);
                    hidden.push_back(text);
                }
        BuildDrawList(e, layout::CanvasWidth, layout::CanvasHeight, e.renderer().width(),
                      e.renderer().height(), list);
        for (Object* text : hidden)
            text->SetActive(true);
        list.clear = layout::ClearColor;
    });
    // The font is found once per run.
    auto assets = std::make_shared<SceneAssets>();
    assets->font = TRY(ResolveGameFont(config.font, engine.resources(), engine.log()));
    assets->reader = std::move(reader);
    engine.RegisterScene(layout::StartupScene, [config, assets](Scene& scene) {
        buildStartupScene(scene, config, *assets);
    });
    for (const char* name : {layout::TitleScene, layout::MainScene}) {
        engine.RegisterScene(name, [config, assets, name = std::string(name)](Scene& scene) {
            buildStoryScene(scene, config, config.Scene(name), *assets);
        });
    }
    engine.RegisterScene(layout::TicketScene, [config, assets](Scene& scene) {
        buildTicketScene(scene, config, *assets);
    });
    return {};
}

} // namespace tsuzuri
