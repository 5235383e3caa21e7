/*
 * Runs the game: it builds scenes, keeps the flat list of their components and takes them through
 * each frame's steps in a fixed order. Objects own the components, while components_ holds plain
 * pointers in order of registration, with null where one has been destroyed. Game code runs inside
 * guarded, which logs an exception and lets the frame go on. Discards and scene loads asked for by
 * game code are only recorded, then carried out near the end of the frame, when no loop over the
 * components is running.
 */
#include "platform/engine/Engine.h"

#include "platform/base/Assert.h"
#include "platform/engine/PointerTarget.h"
#include "platform/engine/ReaderTarget.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

namespace tsuzuri {

Engine::Engine(Platform platform, std::unique_ptr<Resources> resources,
               std::unique_ptr<PrefStore> prefs, EngineSettings settings)
    : platform_(std::move(platform)), resources_(std::move(resources)), prefs_(std::move(prefs)),
      settings_(std::move(settings)),
      application_(settings_.platform, settings_.systemLanguage, [this] { RequestQuit(); }),
      random_(settings_.seed) {
    trace_.SetClock(&clock_);
    log_.trace = &trace_;
    resources_->SetLog(&log_);
    // The first frame time is taken before a scene is built, so Awake code already finds a
    // measured deltaTime.
    frameTime_ = platform_.clock->FrameDelta();
    clock_.deltaTime = static_cast<float>(frameTime_);
    routines_.onError = [this](const std::string& message, const std::string& shown) {
        log_.WriteShownAs(LogLevel::Error, message, shown);
    };
    // Writes each reported preference change to the trace, as a number or as text according to the
    // type the value holds.
    prefs_->onWrite = [this](std::string_view key, const PrefValue& value) {
        Trace::Line line = TraceEvent("pref");
        line.Field("key", key);
        if (const int32_t* number = std::get_if<int32_t>(&value))
            line.Field("value", *number);
        else
            line.Field("value", std::get<std::string>(value));
    };
    prefs_->onError = [this](const std::string& message) { log_.Error(message); };
    prefs_->onWarning = [this](const std::string& message) { log_.Warning(message); };
}

Engine::~Engine() {
    // Objects go while the component list and the routines still exist, because each component's
    // destructor calls unregisterComponent.
    scene_.reset();
    while (!kept_.empty())
        kept_.pop_back();
    // The hooks capture this engine, so they are taken off before its members go.
    prefs_->onWrite = nullptr;
    prefs_->onError = nullptr;
    prefs_->onWarning = nullptr;
}

// ---- scenes ----

void Engine::RegisterScene(std::string name, SceneBuilder builder) {
    builders_[std::move(name)] = std::move(builder);
}

bool Engine::HasScene(std::string_view name) const {
    return builders_.find(name) != builders_.end();
}

bool Engine::StartScene(std::string_view name) {
    if (!HasScene(name)) {
        log_.Error("scene '" + std::string(name) + "' does not exist");
        return false;
    }
    // Builds at once, unlike LoadScene: the previous scene's objects are already destroyed when
    // this returns.
    buildScene(std::string(name));
    return true;
}

bool Engine::LoadScene(std::string_view name) {
    if (!HasScene(name)) {
        log_.Error("scene '" + std::string(name) + "' does not exist; the running scene goes on");
        return false;
    }
    // Only the name is noted, so the calling object lives on to the end of the frame. A second
    // call in the same frame replaces the first.
    pendingScene_ = std::string(name);
    return true;
}

std::shared_ptr<const SceneLoad> Engine::LoadSceneAsync(std::string_view name,
                                                        std::vector<std::string> resources) {
    if (!HasScene(name)) {
        log_.Error("scene '" + std::string(name) + "' does not exist; the running scene goes on");
        return nullptr;
    }
    auto state = std::make_shared<SceneLoad>();
    // One load is pending at a time; a new request takes the place of the last.
    pendingLoad_ = PendingLoad{std::string(name), std::move(resources), 0, state};
    return state;
}

const std::string& Engine::ActiveSceneName() const {
    static const std::string none;
    return scene_ ? scene_->name() : none;
}

void Engine::buildScene(const std::string& name) {
    // The old scene goes before the new one is built, which leaves nulls in components_. They are
    // erased before `first` is taken, so that it counts just the surviving components, those of
    // kept objects.
    scene_.reset();
    // Pictures are decoded for the scene that shows them.
    platform_.renderer->ReleasePictures();
    std::erase(components_, nullptr);
    scene_ = std::make_unique<Scene>(*this, name);
    size_t first = components_.size();
    // While this is set, registerComponent does not call Awake. The builder can thus finish the
    // whole scene and set its fields before a component looks for its collaborators.
    building_ = true;
    // Throws for an unknown name; the callers get here with names that passed HasScene.
    builders_.at(name)(*scene_);
    building_ = false;
    // Creation: every new component looks up its collaborators, in creation order.
    for (size_t i = first; i < components_.size(); ++i)
        if (components_[i]) awake(components_[i]);
    TraceEvent("scene").Field("name", name);
}

// ---- objects ----

Object* Engine::findByName(const std::vector<std::unique_ptr<Object>>& roots,
                           std::string_view name) const {
    for (const auto& root : roots) {
        if (root->discarded_) continue;
        if (root->name_ == name) return root.get();
        if (Object* found = findByName(root->children_, name)) return found;
    }
    return nullptr;
}

// A plain name is looked for at any depth, kept objects before the scene's. In a path the first
// part must name a root: "A/B/C" looks for a root "A" and asks it for "B/C". Where several roots
// share the name, the search goes on until one of them has the rest.
Object* Engine::Find(std::string_view nameOrPath) const {
    size_t slash = nameOrPath.find('/');
    if (slash == std::string_view::npos) {
        if (Object* found = findByName(kept_, nameOrPath)) return found;
        return scene_ ? findByName(scene_->roots_, nameOrPath) : nullptr;
    }
    std::string_view head = nameOrPath.substr(0, slash), rest = nameOrPath.substr(slash + 1);
    using Roots = const std::vector<std::unique_ptr<Object>>;
    for (Roots* roots :
         {static_cast<Roots*>(&kept_), scene_ ? static_cast<Roots*>(&scene_->roots_) : nullptr}) {
        if (!roots) continue;
        for (const auto& root : *roots) {
            if (root->discarded_ || root->name_ != head) continue;
            if (Object* found = root->FindChild(rest)) return found;
        }
    }
    return nullptr;
}

void Engine::reportMissingComponent(std::string_view who, std::string_view nameOrPath,
                                    std::string_view type) {
    const bool vowel =
        !type.empty() && std::string_view("AEIOU").find(type[0]) != std::string_view::npos;
    log().Error(std::string(who) + ": scene '" + ActiveSceneName() + "' has no object '" +
                std::string(nameOrPath) + "' with " + (vowel ? "an " : "a ") + std::string(type));
}

// Adds up local positions to the root to get the target's centre, then tests a box around it,
// edges included. A target at x 30 in a parent at 100, with width 40, is hit from 110 to 150.
// Where targets overlap, the one registered last wins.
std::string Engine::PointerTargetAt(float x, float y) const {
    std::string found;
    for (Component* component : components_) {
        auto* target = dynamic_cast<PointerTarget*>(component);
        if (!target || !target->IsActiveAndEnabled()) continue;
        const Object& object = target->object();
        float cx = 0, cy = 0;
        for (const Object* o = &object; o; o = o->parent()) {
            cx += o->localPosition.x;
            cy += o->localPosition.y;
        }
        if (std::abs(x - cx) <= object.width / 2 && std::abs(y - cy) <= object.height / 2)
            found = target->inputName;
    }
    return found;
}

void Engine::KeepAcrossLoads(Object& object) {
    // Only a root of the current scene can be kept. A child, or an object kept already, is left as
    // it is.
    if (object.parent_ || !scene_) return;
    auto& roots = scene_->roots_;
    auto it =
        std::find_if(roots.begin(), roots.end(), [&](const auto& o) { return o.get() == &object; });
    if (it == roots.end()) return;
    // Ownership moves but the object stays at its address, so pointers to it and its place in
    // components_ remain valid.
    kept_.push_back(std::move(*it));
    roots.erase(it);
}

void Engine::Discard(Object& object) {
    if (object.discarded_) return;
    // The mark takes effect at once: lookups and steps pass the object over from here on, though
    // it is destroyed only in applyDeferredChanges. It also keeps the object from being queued
    // twice.
    object.discarded_ = true;
    pendingDiscard_.push_back(&object);
}

void Engine::registerComponent(Component* component) {
    components_.push_back(component);
    // Outside scene building, a component added by running code gets its Awake right here.
    if (!building_) awake(component);
}

void Engine::unregisterComponent(Component* component) {
    routines_.StopAllOf(component);
    auto it = std::find(components_.begin(), components_.end(), component);
    // The slot is emptied, not erased, because a loop over components_ may be running and erasing
    // would make it skip an element.
    if (it != components_.end()) *it = nullptr;
}

// Runs one step of game code. What it throws is logged under "who.step", and the caller carries on
// with the next step.
template <typename F> void Engine::guarded(std::string_view who, const char* step, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        log_.WriteShownAs(LogLevel::Error, std::string(who) + "." + step + ": " + e.what(),
                          ShownLineOf(e));
    } catch (...) {
        log_.Error(std::string(who) + "." + step + ": unknown exception");
    }
}

template <typename F> void Engine::guarded(Component* component, const char* step, F&& f) {
    guarded(std::string_view(component->TypeName()), step, std::forward<F>(f));
}

void Engine::awake(Component* component) {
    if (component->awoken_ || component->object().discarded()) return;
    // Set before the call, so that Awake runs once even if it throws.
    component->awoken_ = true;
    guarded(component, "Awake", [&] { component->Awake(); });
}

// ---- the frame ----

void Engine::RunFrame() {
    // A frame runs to its end before the next begins: game code that asked
    // for a frame from inside one would run steps twice and out of order.
    TSUZURI_ASSERT(!inFrame_);
    struct FrameScope {
        bool& inFrame;
        explicit FrameScope(bool& flag) : inFrame(flag) { inFrame = true; }
        // Being a destructor, this clears the flag even when an exception leaves the frame.
        ~FrameScope() { inFrame = false; }
    } scope(inFrame_);

    // 0. The frame's turn, and its time. Waited for here rather than at the
    // end of the frame before, so that a run that ends after a frame (its
    // last frame, a quit) ends at once instead of after a frame's wait.
    if (std::exchange(frameTimeDue_, false)) {
        frameTime_ = platform_.clock->FrameDelta();
        clock_.deltaTime = static_cast<float>(frameTime_);
    }

    // 1. Start-ups of components that have not had their first frame.
    for (size_t i = 0; i < components_.size(); ++i) {
        // Indexed, with the size read again on each pass, because Start may add components and so
        // move the list's storage. One added here can still get its own Start in this pass.
        Component* c = components_[i];
        if (!c || !c->awoken_ || c->started_ || !c->IsActiveAndEnabled()) continue;
        // Also set before the call: a Start that throws is not tried again, and the component
        // still gets its updates.
        c->started_ = true;
        guarded(c, "Start", [&] { c->Start(); });
    }

    // 2. Input.
    input_.BeginFrame();
    frameActions_.clear();
    platform_.input->PollInput(clock_.frame, frameActions_);
    // A video advert covers the screen: keys and buttons do not reach the scene.
    bool advertShowing = platform_.ads->IsShowing();
    for (const InputAction& action : frameActions_)
        if (!advertShowing || !action.ReachesScene()) applyInput(action);

    // 2b. Advert events, on the frame thread; their handlers are game code.
    guarded("AdService", "Advance", [&] { platform_.ads->Advance(frameTime_); });

    // 3. Per-frame steps.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        // A component added during this loop has not been started, so its first Update waits for
        // the next frame, after its Start.
        if (!c || !c->started_ || !c->IsActiveAndEnabled()) continue;
        guarded(c, "Update", [&] { c->Update(); });
    }

    // 4. Routines whose wait is over.
    routines_.ResumeDue(clock_);

    // 5. Drawing, when a picture is needed.
    if (pictureRequested_ || platform_.renderer->DrawsEveryFrame()) DrawFrame();
    // Cleared before the end-of-frame routines, so a picture they ask for is drawn in the next
    // frame.
    pictureRequested_ = false;

    // 6. Routines waiting for the end of the frame.
    routines_.ResumeEndOfFrame(clock_);

    // 7. Deferred structural changes.
    applyDeferredChanges();

    // 8. The clock, and the audio players with it.
    platform_.audio->Advance(frameTime_);
    clock_.frame += 1;
    // Adds the double, not the float deltaTime, so game time does not gather the float's rounding.
    // The audio device was advanced by the same amount, which keeps the two in step.
    clock_.time += frameTime_;
    frameTimeDue_ = true;
}

void Engine::applyInput(const InputAction& action) {
    TraceEvent("input").Field("action", action.text);
    // Finds the first active target with the action's button name, or warns and gives null. It is
    // called only in the cases that need a button, so other actions cause no warning.
    auto button = [&]() -> PointerTarget* {
        for (Component* c : components_)
            if (auto* b = dynamic_cast<PointerTarget*>(c))
                if (b->IsActiveAndEnabled() && b->inputName == action.button) return b;
        log_.Warning("input '" + action.text + "': no on-screen button '" + action.button +
                     "' in scene '" + ActiveSceneName() + "'");
        return nullptr;
    };
    ReaderTarget* reader = nullptr;
    for (Component* c : components_)
        if (auto* r = dynamic_cast<ReaderTarget*>(c); r && r->IsActiveAndEnabled()) {
            reader = r;
            break;
        }
    // What the reader shows over the scene takes the keys and buttons first.
    if (reader && action.ReachesScene()) {
        // Stays false when Intercept throws, and the action then goes on to the scene.
        bool taken = false;
        guarded(reader, "Intercept", [&] { taken = reader->Intercept(action); });
        if (taken) return;
    }
    switch (action.kind) {
    case InputActionKind::KeyDown:
        input_.SetKeyDown(action.key);
        break;
    case InputActionKind::Press:
        if (PointerTarget* b = button()) guarded(b, "Press", [b] { b->Press(); });
        break;
    case InputActionKind::Release:
        if (PointerTarget* b = button()) guarded(b, "Release", [b] { b->Release(); });
        break;
    case InputActionKind::Cancel:
        if (PointerTarget* b = button()) guarded(b, "Cancel", [b] { b->Cancel(); });
        break;
    case InputActionKind::Tap:
        if (PointerTarget* b = button()) {
            // Guarded separately, so that Release follows even when Press throws.
            guarded(b, "Press", [b] { b->Press(); });
            guarded(b, "Release", [b] { b->Release(); });
        }
        break;
    case InputActionKind::DialogYes:
    case InputActionKind::DialogNo: {
        // The answer's handler is game code: it runs guarded like a step.
        bool answered = false;
        guarded("NativeDialog", "Answer",
                [&] { answered = dialog().Answer(action.kind == InputActionKind::DialogYes); });
        if (!answered) log_.Warning("input '" + action.text + "': no dialog is open");
        break;
    }
    case InputActionKind::Quit:
        RequestQuit();
        break;
    case InputActionKind::Reader:
        if (reader)
            guarded(reader, "OnReaderAction", [&] { reader->OnReaderAction(action); });
        else if (action.reader == "close")
            RequestQuit();
        else
            log_.Warning("input '" + action.text + "': no reader controls in scene '" +
                         ActiveSceneName() + "'");
        break;
    }
}

void Engine::DrawFrame() {
    // The painter fills the last frame's list anew, reusing its storage.
    if (!painter_) drawList_.items.clear();
    // If the painter throws, the list is still drawn as the painter left it.
    if (painter_) guarded("Renderer", "Draw", [&] { painter_(*this, drawList_); });
    platform_.renderer->Draw(drawList_);
}

static bool removeFrom(std::vector<std::unique_ptr<Object>>& list, Object* object) {
    auto it =
        std::find_if(list.begin(), list.end(), [&](const auto& o) { return o.get() == object; });
    if (it == list.end()) return false;
    // Taken out of the list before it is destroyed, so that code run by its destructors finds the
    // list whole and without this object.
    std::unique_ptr<Object> doomed = std::move(*it);
    list.erase(it);
    doomed.reset();
    return true;
}

void Engine::applyDeferredChanges() {
    // Discards come before scene changes, since the queue holds plain pointers into the scene that
    // a change would destroy. Each round works on a batch swapped out of the queue, and the loop
    // repeats because destroying objects may queue more.
    while (!pendingDiscard_.empty()) {
        std::vector<Object*> batch;
        batch.swap(pendingDiscard_);
        // An object inside a discarded object goes with it.
        std::erase_if(batch, [](Object* o) { return o->parent_ && o->parent_->discarded(); });
        for (Object* object : batch) {
            if (object->parent_)
                removeFrom(object->parent_->children_, object);
            else if (!removeFrom(kept_, object) && scene_)
                removeFrom(scene_->roots_, object);
        }
    }
    // A load that completes here also clears pendingScene_, so the test below does not replace the
    // new scene at once.
    stepSceneLoad();
    if (!pendingScene_.empty()) {
        std::string name = std::move(pendingScene_);
        // A moved-from string need not be empty. Clearing it before the build also lets an Awake
        // that calls LoadScene leave its request for the next frame.
        pendingScene_.clear();
        buildScene(name);
    }
    std::erase(components_, nullptr);
}

void Engine::stepSceneLoad() {
    if (!pendingLoad_) return;
    PendingLoad& load = *pendingLoad_;
    // Reading the tables warms the file cache for the scene's creation.
    size_t bytes = 0;
    // The budget is tested before each read, so at least one resource is read per frame however
    // large it is. One that fails or is absent adds no bytes but still counts as done, so it
    // cannot hold up the load.
    while (load.loaded < load.resources.size() && bytes < LoadBytesPerFrame) {
        Result<std::optional<TextFile>> text = resources_->LoadText(load.resources[load.loaded]);
        if (text && *text) bytes += (*text)->text.size();
        ++load.loaded;
    }
    if (load.loaded < load.resources.size()) {
        // Reading covers the first 0.9 of the progress: one resource of three gives 0.3. The value
        // 1 is set only once the scene is built.
        load.state->progress =
            0.9f * static_cast<float>(load.loaded) / static_cast<float>(load.resources.size());
        return;
    }
    // Name and state are moved out and the request is cleared before the build, because code run
    // by the build may ask for another load, which must not be wiped afterwards.
    std::shared_ptr<SceneLoad> state = std::move(load.state);
    std::string name = std::move(load.scene);
    pendingLoad_.reset();
    // A plain LoadScene still waiting is dropped in favour of this scene.
    pendingScene_.clear();
    buildScene(name);
    // Set after the build, so whoever sees isDone finds the new scene in place.
    state->progress = 1;
    state->isDone = true;
}

} // namespace tsuzuri
