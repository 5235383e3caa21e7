#include "core/LoadingManager.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/ui/SliderWidget.h"

#include <algorithm>

namespace tsuzuri {

void LoadingManager::Awake() {
    loadUI = engine().Find(SliderObject);
    slider = loadUI ? loadUI->GetComponent<SliderWidget>() : nullptr;
    if (!slider)
        engine().log().Error(std::string("the start-up scene has no slider \"") + SliderObject +
                             "\"; the title loads without a bar");
    if (loadUI) loadUI->SetActive(false);
}

float LoadingManager::SliderValue(float progress) {
    return std::clamp(progress / FullProgress, 0.0f, 1.0f);
}

void LoadingManager::moveNextScene() {
    StopRoutine(runRoutine);
    runRoutine = StartRoutine(LoadNextScene());
}

Routine LoadingManager::LoadNextScene() {
    async = engine().LoadSceneAsync(NextScene, resources);
    // The bar shows from the second frame on: a load that fits its first
    // frame hands over to the title with nothing shown before it.
    for (bool first = true; async && !async->isDone; first = false) {
        if (loadUI && !first) loadUI->SetActive(true);
        if (slider) slider->SetValue(SliderValue(async->progress));
        co_await WaitForNextFrame{};
    }
}

} // namespace tsuzuri
