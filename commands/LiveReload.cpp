#include "commands/LiveReload.h"

#include "commands/ProcessPool.h"
#include "core/PlayData.h"
#include "platform/audio/SilentAudio.h"
#include "script/ScriptManager.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <exception>
#include <stdexcept>
#include <utility>

namespace tsuzuri {

// ---- the relays ----

// What a game's parts share: the run's own parts, the record, and whether
// the game is replaying (the record answers) or live (the run's parts do,
// and the record grows).
struct LiveReload::Relays {
    Relays(Platform& own, RunRecord& record, bool live) : own(own), record(record), live(live) {}

    Platform& own;
    RunRecord& record;
    bool live;
    size_t deltaCalls = 0; // frame times asked for so far
    class Audio;
    class Dialog;
    Audio* audio = nullptr;   // the game's, owned by its engine
    Dialog* dialog = nullptr; // the same

    Platform MakePlatform(const std::shared_ptr<Relays>& self);
    void GoLive();
};

namespace {

using Relays = LiveReload::Relays;

class RelayClock : public FrameClock {
public:
    explicit RelayClock(std::shared_ptr<Relays> r) : r_(std::move(r)) {}
    double FrameDelta() override {
        size_t call = r_->deltaCalls++;
        RunRecord& record = r_->record;
        if (!r_->live) return call < record.deltas.size() ? record.deltas[call] : 1.0 / 60;
        double seconds = r_->own.clock->FrameDelta();
        record.deltas.resize(call);
        record.deltas.push_back(seconds);
        return seconds;
    }

private:
    std::shared_ptr<Relays> r_;
};

class RelayInput : public InputSource {
public:
    explicit RelayInput(std::shared_ptr<Relays> r) : r_(std::move(r)) {}
    void PollInput(uint64_t frame, std::vector<InputAction>& out) override {
        RunRecord& record = r_->record;
        if (!r_->live) {
            if (frame >= record.actions.size()) return;
            // A screenshot is the reader's, not the story's: it is not taken again.
            for (const InputAction& action : record.actions[frame])
                if (!(action.kind == InputActionKind::KeyDown && action.key == Key::F12))
                    out.push_back(action);
            return;
        }
        size_t first = out.size();
        r_->own.input->PollInput(frame, out);
        record.actions.resize(frame);
        record.actions.emplace_back(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
    }
    bool InputExhausted(uint64_t frame) const override {
        return r_->live && r_->own.input->InputExhausted(frame);
    }

private:
    std::shared_ptr<Relays> r_;
};

// Nothing is drawn while the game replays; pictures are the run's.
class RelayRenderer : public Renderer {
public:
    explicit RelayRenderer(std::shared_ptr<Relays> r) : r_(std::move(r)) {}
    int32_t width() const override { return own().width(); }
    int32_t height() const override { return own().height(); }
    bool DrawsEveryFrame() const override { return r_->live && own().DrawsEveryFrame(); }
    WithWarning<PictureId> LoadPicture(const std::filesystem::path& file) override {
        return own().LoadPicture(file);
    }
    PictureInfo Info(PictureId picture) const override { return own().Info(picture); }
    WithWarning<PictureState> PreparePicture(PictureId picture, const PictureView& view) override {
        return own().PreparePicture(picture, view);
    }
    void ReleasePictures() override { own().ReleasePictures(); }
    void Draw(const DrawList& list) override {
        if (r_->live) own().Draw(list);
    }
    PixelImage ReadPixels() const override { return own().ReadPixels(); }
    Result<std::vector<uint8_t>> EncodePng(const PixelImage& image) const override {
        return own().EncodePng(image);
    }

private:
    Renderer& own() const { return *r_->own.renderer; }
    std::shared_ptr<Relays> r_;
};

// A player as the story sees it: timed by a silent player of the game's own,
// so the story keeps the same time whether it replays or plays live, and
// heard through a player of the run's device once the game is live.
class RelayPlayer : public AudioPlayer {
public:
    using Registry = std::shared_ptr<std::vector<RelayPlayer*>>;
    RelayPlayer(std::unique_ptr<AudioPlayer> timing, Registry registry)
        : timing_(std::move(timing)), registry_(std::move(registry)) {
        registry_->push_back(this);
    }
    ~RelayPlayer() override { std::erase(*registry_, this); }

    void SetClip(ClipPtr clip) override {
        if (heard_) heard_->SetClip(clip);
        timing_->SetClip(std::move(clip));
    }
    const ClipPtr& clip() const override { return timing_->clip(); }
    void SetLoop(bool loop) override {
        timing_->SetLoop(loop);
        if (heard_) heard_->SetLoop(loop);
    }
    bool loop() const override { return timing_->loop(); }
    void SetVolume(float volume) override {
        timing_->SetVolume(volume);
        if (heard_) heard_->SetVolume(volume);
    }
    float volume() const override { return timing_->volume(); }
    void Play() override {
        timing_->Play();
        if (heard_) heard_->Play();
    }
    void Stop() override {
        timing_->Stop();
        if (heard_) heard_->Stop();
    }
    bool IsPlaying() const override { return timing_->IsPlaying(); }

    // From now on heard through `device`: what still plays starts from its start.
    void Hear(AudioDevice& device) {
        heard_ = device.CreatePlayer();
        heard_->SetClip(timing_->clip());
        heard_->SetLoop(timing_->loop());
        heard_->SetVolume(timing_->volume());
        if (timing_->IsPlaying()) heard_->Play();
    }

private:
    std::unique_ptr<AudioPlayer> timing_;
    std::unique_ptr<AudioPlayer> heard_;
    Registry registry_;
};

} // namespace

class LiveReload::Relays::Audio : public AudioDevice {
public:
    explicit Audio(std::shared_ptr<Relays> r)
        : r_(std::move(r)), players_(std::make_shared<std::vector<RelayPlayer*>>()) {
        r_->audio = this;
    }
    ~Audio() override {
        if (r_->audio == this) r_->audio = nullptr;
    }
    // The run's device reads the clip: its clips serve a silent player too.
    Result<ClipPtr> LoadClip(const std::filesystem::path& file, std::string name) override {
        return r_->own.audio->LoadClip(file, std::move(name));
    }
    std::unique_ptr<AudioPlayer> CreatePlayer() override {
        auto player = std::make_unique<RelayPlayer>(timing_.CreatePlayer(), players_);
        if (r_->live) player->Hear(*r_->own.audio);
        return player;
    }
    void Advance(double seconds) override {
        timing_.Advance(seconds);
        if (r_->live) r_->own.audio->Advance(seconds);
    }
    void GoLive() {
        for (RelayPlayer* player : *players_)
            player->Hear(*r_->own.audio);
    }

private:
    std::shared_ptr<Relays> r_;
    SilentAudioDevice timing_;
    RelayPlayer::Registry players_;
};

// A dialog asked for while the game replays stays the game's own until it
// is live; then the run's dialog shows it.
class LiveReload::Relays::Dialog : public NativeDialog {
public:
    explicit Dialog(std::shared_ptr<Relays> r) : r_(std::move(r)) { r_->dialog = this; }
    ~Dialog() override {
        if (r_->dialog == this) r_->dialog = nullptr;
    }
    void SetLabels(const DialogLabels& labels) override {
        labels_ = labels;
        if (r_->live) own().SetLabels(labels);
    }
    void ShowYesNo(const std::string& message, std::function<void(bool)> answered) override {
        if (r_->live) {
            sync();
            own().ShowYesNo(message, std::move(answered));
            return;
        }
        message_ = message;
        answered_ = std::move(answered);
    }
    bool IsOpen() const override {
        return r_->live ? own().IsOpen() : static_cast<bool>(answered_);
    }
    bool Answer(bool yes) override {
        if (r_->live) return own().Answer(yes);
        if (!answered_) return false;
        std::exchange(answered_, nullptr)(yes);
        return true;
    }
    void GoLive() {
        sync();
        if (answered_) own().ShowYesNo(message_, std::exchange(answered_, nullptr));
    }

private:
    NativeDialog& own() const { return *r_->own.dialog; }
    void sync() {
        own().SetLabels(labels_);
        own().SetReaderLabels(readerLabels_);
    }
    std::shared_ptr<Relays> r_;
    std::string message_;
    std::function<void(bool)> answered_;
};

Platform LiveReload::Relays::MakePlatform(const std::shared_ptr<Relays>& self) {
    Platform platform;
    platform.clock = std::make_unique<RelayClock>(self);
    platform.input = std::make_unique<RelayInput>(self);
    platform.renderer = std::make_unique<RelayRenderer>(self);
    platform.audio = std::make_unique<Audio>(self);
    platform.dialog = std::make_unique<Dialog>(self);
    return platform;
}

void LiveReload::Relays::GoLive() {
    live = true;
    if (audio) audio->GoLive();
    if (dialog) dialog->GoLive();
}

// ---- construction ----

LiveReload::LiveReload(Platform own, GameMaker makeGame, PlatformMaker trialPlatform)
    : own_(std::move(own)), makeGame_(std::move(makeGame)),
      trialPlatform_(std::move(trialPlatform)) {}

LiveReload::~LiveReload() {
    // The game goes before the parts its relays reach.
    game_ = {};
    relays_.reset();
}

// ---- start-up ----

Result<void> LiveReload::Start() {
    // The story's class-wide state is the game's: each starts from none.
    ScriptManager::ResetClassState();
    PlayData::ResetClassState();
    relays_ = std::make_shared<Relays>(own_, record_, true);
    auto prepare = [this](Engine& engine, ReaderSession& reader) {
        engine.log().listener = [this](LogLevel level, std::string_view line) {
            if (level == LogLevel::Error) knownErrors_.emplace(line);
        };
        reader.pageShown = [this](int32_t page) { record_.pages.push_back(page); };
    };
    game_ = TRY(makeGame_(relays_->MakePlatform(relays_), false, prepare));
    return {};
}

// ---- per-frame step ----

void LiveReload::RunFrame() {
    game_.engine->RunFrame();
}

// ---- requests ----

LiveReload::Outcome LiveReload::Reload() {
    Outcome outcome;
    const uint64_t frames = game_.engine->clock().frame;
    // The trial: the new files played in a process of their own, which
    // leaves this one's story untouched whatever they hold.
    ProcessPool pool;
    Result<size_t> started = pool.Start([this, frames] {
        nlohmann::json answer;
        try {
            ScriptManager::ResetClassState();
            PlayData::ResetClassState();
            Platform trial = trialPlatform_();
            Result<Replayed> replayed = replay(trial, true, frames);
            if (!replayed) {
                answer["failed"] = replayed.error();
            } else {
                answer["stop"] = replayed->stop;
                answer["errors"] = replayed->errors;
            }
        } catch (const std::exception& error) {
            answer["failed"] = error.what();
        }
        return answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    });
    if (!started) {
        outcome.errors.push_back("the new files cannot be tried: " + started.error());
        return outcome;
    }
    // A trial that sends nothing for TrialSeconds is given up.
    constexpr auto Step = std::chrono::milliseconds(200);
    std::string answerText;
    bool answered = false;
    for (int idle = 0; !answered && idle < TrialSeconds * 5;) {
        std::vector<ProcessPool::Ended> ended = pool.Wait(Step);
        if (ended.empty()) ++idle;
        for (ProcessPool::Ended& run : ended) {
            answerText = std::move(run.output);
            answered = true;
        }
    }
    if (!answered) {
        outcome.errors.push_back("the new files were not played through: their trial was "
                                 "silent for " +
                                 std::to_string(TrialSeconds) + " s; the game goes on unchanged");
        return outcome;
    }
    nlohmann::json answer = nlohmann::json::parse(answerText, nullptr, false);
    if (answer.is_discarded() || !answer.is_object()) {
        outcome.errors.push_back("the new files ended their trial without an answer (it "
                                 "crashed); the game goes on unchanged");
        return outcome;
    }
    if (answer.contains("failed")) {
        outcome.errors.push_back(answer["failed"].get<std::string>());
        return outcome;
    }
    for (const auto& line : answer["errors"])
        if (!knownErrors_.contains(line.get<std::string>()))
            outcome.errors.push_back(line.get<std::string>());
    if (!outcome.errors.empty()) return outcome;

    // The new files play: the game goes, and the new one replays here.
    const uint64_t stop = answer["stop"].get<uint64_t>();
    game_.engine->trace().Open(nullptr, false);
    game_ = {};
    relays_.reset();
    ScriptManager::ResetClassState();
    PlayData::ResetClassState();
    Result<Replayed> replayed = replay(own_, false, stop);
    if (!replayed) throw std::runtime_error(replayed.error());
    outcome.reloaded = true;
    outcome.frame = replayed->game.engine->clock().frame;
    outcome.nearest = stop < frames;
    goLive(std::move(*replayed));
    return outcome;
}

// ---- private steps ----

Result<LiveReload::Replayed> LiveReload::replay(Platform& own, bool trial, uint64_t frames) {
    struct Watch {
        std::vector<int32_t> pages;
        std::vector<std::string> errors;
        bool left = false; // a page other than the run's
    };
    auto watch = std::make_shared<Watch>();
    const std::vector<int32_t>& runPages = record_.pages;
    auto relays = std::make_shared<Relays>(own, record_, false);
    auto prepare = [watch, &runPages](Engine& engine, ReaderSession& reader) {
        // The run has shown its lines already; errors come back in the answer.
        engine.log().toStandardError = false;
        engine.log().listener = [watch](LogLevel level, std::string_view line) {
            if (level == LogLevel::Error) watch->errors.emplace_back(line);
        };
        reader.pageShown = [watch, &runPages](int32_t page) {
            size_t at = watch->pages.size();
            watch->pages.push_back(page);
            if (at >= runPages.size() || runPages[at] != page) watch->left = true;
        };
    };
    Replayed replayed;
    replayed.relays = relays;
    replayed.game = TRY(makeGame_(relays->MakePlatform(relays), trial, prepare));
    // The reader's own features that reach the run's window wait for it to be live.
    std::function<void()> fullscreen = std::exchange(replayed.game.reader->toggleFullscreen, {});
    Engine& engine = *replayed.game.engine;
    replayed.stop = frames;
    while (engine.clock().frame < frames) {
        const uint64_t frame = engine.clock().frame;
        engine.RunFrame();
        if (watch->left || engine.quitRequested()) {
            // This frame leaves the run's pages: the trial stops before it.
            replayed.stop = frame;
            replayed.nearest = true;
            break;
        }
    }
    replayed.game.reader->toggleFullscreen = std::move(fullscreen);
    replayed.pages = watch->pages;
    replayed.errors = std::move(watch->errors);
    return replayed;
}

void LiveReload::goLive(Replayed replayed) {
    Engine& engine = *replayed.game.engine;
    record_.actions.resize(engine.clock().frame);
    record_.deltas.resize(replayed.relays->deltaCalls);
    record_.pages = replayed.pages;
    for (const std::string& line : replayed.errors)
        knownErrors_.insert(line);
    engine.log().toStandardError = true;
    engine.log().listener = [this](LogLevel level, std::string_view line) {
        if (level == LogLevel::Error) knownErrors_.emplace(line);
    };
    replayed.game.reader->pageShown = [this](int32_t page) { record_.pages.push_back(page); };
    game_ = std::move(replayed.game);
    relays_ = std::move(replayed.relays);
    relays_->GoLive();
    // Pictures of the same names may have changed: they are read again.
    own_.renderer->ReleasePictures();
}

} // namespace tsuzuri
