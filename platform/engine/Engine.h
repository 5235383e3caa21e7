// The engine: scenes, objects, the frame loop and the services that game
// code reaches (clock, input, log, trace, resources, preferences, random
// draws, dialog).
//
// One frame (`RunFrame`), in this order:
//   1. start-ups:      `Start` of every component that has not had its first frame
//   2. input:          this frame's actions, in order (keys, buttons, dialog, quit);
//                      while a video advert shows, keys and buttons are held back
//      advert events:  the advert service delivers what is due
//   3. per-frame steps: `Update` of every active component, in creation order
//   4. routines:       routines whose wait for seconds or one frame is over
//   5. drawing:        the scene becomes a draw list and the renderer draws it,
//                      when a picture is needed (a window: every frame;
//                      headless: when something asked, such as a screenshot)
//   6. end of frame:   routines that waited for the end of the frame
//   7. deferred changes: discarded objects go, an asynchronous scene load
//                      takes its next step, a requested scene replaces the
//                      running one (its components are created and the
//                      `scene` event is traced)
//   8. the clock advances, and the audio device by the same frame time
// An exception that escapes a component's step is logged at error level and
// the frame goes on.
#pragma once

#include "platform/base/Clock.h"
#include "platform/engine/Application.h"
#include "platform/engine/Platform.h"
#include "platform/engine/RoutineScheduler.h"
#include "platform/engine/Scene.h"
#include "platform/services/AudioMasters.h"
#include "platform/services/Input.h"
#include "platform/services/Log.h"
#include "platform/services/PrefStore.h"
#include "platform/services/Random.h"
#include "platform/services/Resources.h"
#include "platform/services/Trace.h"
#include "platform/services/WallClock.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tsuzuri {

// The progress of an asynchronous scene load, as the loading scene reads it.
struct SceneLoad {
    float progress = 0; // 0 to 0.9 while loading, 1 once the scene runs
    bool isDone = false;
};

struct EngineSettings {
    std::string platform = "linux";          // "android" makes the back key open the quit dialog
    std::string systemLanguage = "Japanese"; // the system language's name, as the play data asks
    uint64_t seed = 0;                       // seed of the random draws
};

class Engine {
public:
    Engine(Platform platform, std::unique_ptr<Resources> resources,
           std::unique_ptr<PrefStore> prefs, EngineSettings settings = {});
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine();

    // Scenes.
    void RegisterScene(std::string name, SceneBuilder builder);
    bool HasScene(std::string_view name) const;
    // Builds the first scene at once (before frame 0).
    bool StartScene(std::string_view name);
    // An immediate load by name: the scene replaces the running one at the end of this frame.
    bool LoadScene(std::string_view name);
    // An asynchronous load by name: `resources` (text resource paths) are
    // read at the end of each frame, in order, until that frame has read
    // `LoadBytesPerFrame` (the resource that passes it is the frame's last);
    // once all are read, the scene replaces the running one at the end of
    // that frame. Counting bytes rather than time keeps the schedule the same
    // on every machine: a scene whose tables fit one frame's share replaces
    // the running one at the end of the frame that asked. Null when there is
    // no such scene.
    // 1 MiB: a few milliseconds to read and then parse as the scene is made.
    static constexpr size_t LoadBytesPerFrame = size_t{1} << 20;
    std::shared_ptr<const SceneLoad> LoadSceneAsync(std::string_view name,
                                                    std::vector<std::string> resources);
    const std::string& ActiveSceneName() const;
    Scene* activeScene() const { return scene_.get(); }

    // Objects. A name finds the first object of that name anywhere (objects
    // kept across loads first); a path "A/B/C" starts at a root object.
    // Discarded objects are never found.
    Object* Find(std::string_view nameOrPath) const;
    // The component T of the object Find finds; null when there is no such
    // object or it has no T.
    template <typename T> T* FindComponent(std::string_view nameOrPath) const {
        Object* object = Find(nameOrPath);
        return object ? object->GetComponent<T>() : nullptr;
    }
    // As FindComponent, for a collaborator the scene must hold: a missing one
    // is an error line that says who looked for it, in which scene.
    template <typename T> T* RequireComponent(std::string_view who, std::string_view nameOrPath) {
        T* component = FindComponent<T>(nameOrPath);
        if (!component) reportMissingComponent(who, nameOrPath, T::StaticTypeName);
        return component;
    }
    // The input name of the active on-screen control whose box holds the
    // point (x, y), in canvas units from the canvas centre, y up; empty
    // when none does. The topmost (last drawn) control wins.
    std::string PointerTargetAt(float x, float y) const;
    template <typename T> T* FindFirstActive() const {
        for (Component* component : components_)
            if (component && component->IsActiveAndEnabled())
                if (auto* found = dynamic_cast<T*>(component)) return found;
        return nullptr;
    }
    // Root objects kept across loads, which are drawn first.
    const std::vector<std::unique_ptr<Object>>& keptObjects() const { return kept_; }
    // Keeps a root object (and its components) across scene loads.
    void KeepAcrossLoads(Object& object);
    // Marks the object for removal at the end of the frame; from now on it is
    // not found, not updated and its components are not started.
    void Discard(Object& object);

    // The frame loop.
    void RunFrame();

    // Drawing. The painter turns the running scene into a draw list; it is
    // handed the last frame's list, to replace its contents.
    using ScenePainter = std::function<void(Engine&, DrawList&)>;
    void SetScenePainter(ScenePainter painter) { painter_ = std::move(painter); }
    // Asks for this frame's picture: it is drawn in the drawing phase, before
    // the routines that wait for the end of the frame.
    void RequestPicture() { pictureRequested_ = true; }
    // Draws the running scene now.
    void DrawFrame();
    // The list the last DrawFrame drew.
    const DrawList& drawList() const { return drawList_; }
    void RequestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    // Counts trace events that are activity, written or not: a run that counts
    // none for a long time has come to rest.
    uint64_t activityCount() const { return activity_; }

    // Services.
    const Clock& clock() const { return clock_; }
    Input& input() { return input_; }
    Log& log() { return log_; }
    Trace& trace() { return trace_; }
    Resources& resources() { return *resources_; }
    PrefStore& prefs() { return *prefs_; }
    Random& random() { return random_; }
    WallClock& wallClock() { return wallClock_; }
    Application& application() { return application_; }
    Platform& platform() { return platform_; }
    NativeDialog& dialog() { return *platform_.dialog; }
    Renderer& renderer() { return *platform_.renderer; }
    AudioDevice& audio() { return *platform_.audio; }
    // The reader's master volumes over the story's players.
    AudioMasters& audioMasters() { return audioMasters_; }
    AdService& ads() { return *platform_.ads; }
    // True when no further input will come from a script (a window never runs out).
    bool InputExhausted() const { return platform_.input->InputExhausted(clock_.frame); }
    RoutineScheduler& routines() { return routines_; }
    const EngineSettings& settings() const { return settings_; }

    // Writes a trace event and counts it as activity.
    Trace::Line TraceEvent(std::string_view name) {
        ++activity_;
        return trace_.Event(name);
    }
    // Writes a trace event that is not activity on its own: script rows and
    // state changes, which a script that loops without waiting for anything
    // makes every frame, so that such a loop still comes to rest.
    Trace::Line TraceStepEvent(std::string_view name) { return trace_.Event(name); }

private:
    void reportMissingComponent(std::string_view who, std::string_view nameOrPath,
                                std::string_view type);
    friend class Object;
    friend class Component;
    friend class Scene;

    void registerComponent(Component* component);
    void unregisterComponent(Component* component);
    void awake(Component* component);
    void applyInput(const InputAction& action);
    void applyDeferredChanges();
    void stepSceneLoad();
    void buildScene(const std::string& name);
    Object* findByName(const std::vector<std::unique_ptr<Object>>& roots,
                       std::string_view name) const;
    // Runs game code; an exception that escapes is logged and the frame goes on.
    template <typename F> void guarded(std::string_view who, const char* step, F&& f);
    template <typename F> void guarded(Component* component, const char* step, F&& f);

    AudioMasters audioMasters_; // outlives the players of the platform's device
    Platform platform_;
    std::unique_ptr<Resources> resources_;
    std::unique_ptr<PrefStore> prefs_;
    EngineSettings settings_;
    Application application_;

    Clock clock_;
    double frameTime_ = 0;      // this frame's time as the back end gave it
    bool frameTimeDue_ = false; // the next frame's turn is still to be waited for
    bool inFrame_ = false;      // RunFrame is running
    Input input_;
    Log log_;
    Trace trace_;
    Random random_;
    WallClock wallClock_;
    RoutineScheduler routines_;

    std::map<std::string, SceneBuilder, std::less<>> builders_;
    std::unique_ptr<Scene> scene_;
    std::vector<std::unique_ptr<Object>> kept_;
    std::vector<Component*> components_; // creation order; null where one was destroyed
    std::vector<Object*> pendingDiscard_;
    std::string pendingScene_;
    struct PendingLoad {
        std::string scene;
        std::vector<std::string> resources;
        size_t loaded = 0;
        std::shared_ptr<SceneLoad> state;
    };
    std::optional<PendingLoad> pendingLoad_;
    ScenePainter painter_;
    DrawList drawList_;
    bool pictureRequested_ = false;
    std::vector<InputAction> frameActions_;
    bool building_ = false;
    bool quitRequested_ = false;
    uint64_t activity_ = 0;
};

} // namespace tsuzuri
