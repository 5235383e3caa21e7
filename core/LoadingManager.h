// The start-up scene's component: it loads the "title" scene in the
// background and shows a progress bar (the object "Slider") while that takes
// more than one frame. On the first frame it starts `LoadNextScene`, which
// sets the bar from the load's progress once per frame, and shows it from the
// second frame on, until the title scene replaces this one.
#pragma once

#include "core/GameLayout.h"
#include "platform/engine/Component.h"

#include <memory>
#include <string>
#include <vector>

namespace tsuzuri {

class Object;
class SliderWidget;
struct SceneLoad;

class LoadingManager : public Component {
    TSUZURI_COMPONENT(LoadingManager)
public:
    static constexpr const char* NextScene = GameLayout::TitleScene;
    static constexpr const char* SliderObject = GameLayout::SliderName;
    // The progress at which the bar is full: a load reports up to 0.9 until
    // its scene runs.
    static constexpr float FullProgress = 0.9f;

    void Awake() override;
    void Start() override { moveNextScene(); }

    // The bar's value for a reported progress: progress / 0.9, clamped to 0..1.
    static float SliderValue(float progress);

    // The text resources the load reads, as many a frame as fit the engine's
    // bytes a frame; set by the scene.
    std::vector<std::string> resources;

    std::shared_ptr<const SceneLoad> async;
    Object* loadUI = nullptr;
    SliderWidget* slider = nullptr;

private:
    void moveNextScene();
    Routine LoadNextScene();

    RoutineHandle runRoutine;
};

} // namespace tsuzuri
