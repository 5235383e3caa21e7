#include "commands/Explorer.h"

#include "app/GameConfig.h"
#include "app/Scenes.h"
#include "app/StoryLoad.h"
#include "commands/ProcessPool.h"
#include "core/GameLayout.h"
#include "core/PlayData.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/headless/HeadlessPlatform.h"
#include "script/ScriptManager.h"
#include "sound/SoundManager.h"
#include "text/ScenarioManager.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <tuple>

#include <nlohmann/json.hpp>

namespace tsuzuri {

namespace {

constexpr int32_t MoveSceneTicket = 41, MoveSceneTitle = 44, MoveSceneTitleEnding = 45;

// The trace, read back line by line as the run writes it.
class TraceReader {
public:
    TraceReader() { file_ = open_memstream(&buffer_, &size_); }
    ~TraceReader() {
        if (file_) std::fclose(file_);
        std::free(buffer_);
    }
    std::FILE* file() { return file_; }

    // Calls f(line) for each line traced since the last call.
    template <typename F> void Read(F&& f) {
        std::fflush(file_);
        std::string_view text(buffer_, size_);
        while (read_ < text.size()) {
            size_t end = text.find('\n', read_);
            if (end == std::string_view::npos) break;
            std::string_view line = text.substr(read_, end - read_);
            read_ = end + 1;
            f(line);
        }
        // Keep the buffer small: what was read is not needed again.
        if (read_ == size_ && size_ > (1 << 20)) {
            std::rewind(file_);
            read_ = 0;
        }
    }

    static int32_t Number(std::string_view line, std::string_view key) {
        size_t at = line.find(key);
        if (at == std::string_view::npos) return 0;
        return static_cast<int32_t>(std::strtol(line.data() + at + key.size(), nullptr, 10));
    }

private:
    std::FILE* file_ = nullptr;
    char* buffer_ = nullptr;
    size_t size_ = 0;
    size_t read_ = 0;
};

// Turns the trace of a path into what its reader met. Typing writes every
// prefix of a page: a page is complete when its screen next shows a text
// that does not go on from it (another page, or the box cleared).
class StoryRecorder {
public:
    // The text without its colour marks: a choice colours the answer under
    // its cursor, which changes what is shown but not the page.
    static std::string withoutColours(std::string text) {
        for (size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at)) {
            std::string_view rest = std::string_view(text).substr(at);
            size_t end = text.find('>', at);
            if (end != std::string::npos &&
                (rest.starts_with("<color=") || rest.starts_with("</color>")))
                text.erase(at, end + 1 - at);
            else
                ++at;
        }
        return text;
    }

    explicit StoryRecorder(ExplorePath& path) : path_(path) {}

    void Line(std::string_view line) {
        if (line.find("\"event\":\"row\"") != std::string_view::npos) {
            // A row's trace line follows what it did in its frame.
            row_ = {TraceReader::Number(line, "\"chapter\":"),
                    TraceReader::Number(line, "\"index\":")};
            for (size_t i : unplaced_)
                std::tie(path_.events[i].chapter, path_.events[i].row) = row_;
            unplaced_.clear();
            // A page is typed from the frame after the row that shows it
            // (or in its frame, before its line): it belongs to the display
            // row that ran last, not to the rows that run while it types.
            const int32_t command = TraceReader::Number(line, "\"command\":");
            if (command >= 0 && command <= 5) {
                pageRow_ = row_;
                for (size_t i : unplacedPages_)
                    std::tie(path_.events[i].chapter, path_.events[i].row) = pageRow_;
                unplacedPages_.clear();
            }
            return;
        }
        const bool text = line.find("\"event\":\"text\"") != std::string_view::npos;
        const bool image = !text && line.find("\"event\":\"image\"") != std::string_view::npos;
        const bool bgm =
            !text && !image && line.find("\"event\":\"bgm\"") != std::string_view::npos;
        const bool se =
            !text && !image && !bgm && line.find("\"event\":\"se\"") != std::string_view::npos;
        if (!text && !image && !bgm && !se) return;
        // Most lines are a typed prefix or a step of a fade: read without
        // parsing the whole line, only the fields the story needs.
        if ((bgm || se) && line.find("\"op\":\"play\"") == std::string_view::npos) return;
        const int32_t screen = line.find("\"screen\":1") != std::string_view::npos ? 1 : 0;
        if (text) {
            std::string shown = withoutColours(stringField(line, "\"text\":"));
            if (shown.empty()) {
                close(screen);
                flushed_[screen].clear();
                return;
            }
            if (open_[screen] >= 0) {
                std::string& page = path_.events[static_cast<size_t>(open_[screen])].what;
                if (shown.starts_with(page)) {
                    page = std::move(shown);
                    return;
                }
            } else if (shown == flushed_[screen]) {
                // The page an answer ended, still on screen, is not shown anew.
                return;
            }
            close(screen);
            open_[screen] = static_cast<int64_t>(path_.events.size());
            unplacedPages_.push_back(path_.events.size());
            push(StoryEvent::Kind::Page, screen, std::move(shown), pageRow_);
        } else if (image) {
            const bool enabled = line.find("\"enabled\":true") != std::string_view::npos &&
                                 line.find("\"sprite\":null") == std::string_view::npos;
            std::string name = enabled ? stringField(line, "\"sprite\":") : std::string();
            if (enabled && (!shown_[screen] || name != picture_[screen])) {
                path_.pictures.insert(name);
                push(StoryEvent::Kind::Picture, screen, name);
            }
            shown_[screen] = enabled;
            if (enabled) picture_[screen] = name;
        } else {
            std::string clip = stringField(line, "\"clip\":");
            (bgm ? path_.bgm : path_.se).insert(clip);
            push(bgm ? StoryEvent::Kind::Bgm : StoryEvent::Kind::Se, 0, clip);
        }
    }

    // The JSON string after `key` in a trace line, decoded; empty when none.
    static std::string stringField(std::string_view line, std::string_view key) {
        size_t at = line.find(key);
        if (at == std::string_view::npos) return {};
        at += key.size();
        if (at >= line.size() || line[at] != '"') return {};
        size_t end = at + 1;
        while (end < line.size() && line[end] != '"')
            end += line[end] == '\\' ? 2 : 1;
        if (end >= line.size()) return {};
        std::string_view token = line.substr(at, end + 1 - at);
        // Plain text needs no decoding; escapes go through the JSON reader.
        if (token.find('\\') == std::string_view::npos)
            return std::string(token.substr(1, token.size() - 2));
        nlohmann::json value = nlohmann::json::parse(token, nullptr, false);
        return value.is_string() ? value.get<std::string>() : std::string();
    }

    // What the screens show: each one's page (the one typing or the last
    // completed) and picture.
    std::string Shown() const {
        std::string shown;
        for (int32_t screen = 0; screen < 2; ++screen) {
            shown += open_[screen] >= 0 ? path_.events[static_cast<size_t>(open_[screen])].what
                                        : flushed_[screen];
            shown += '\x1f';
            shown += shown_[screen] ? picture_[screen] : std::string();
            shown += '\x1f';
        }
        return shown;
    }
    // The row that showed the page started last, on either screen.
    std::optional<std::pair<int32_t, int32_t>> LastPageRow() const {
        for (size_t i = path_.events.size(); i-- > 0;)
            if (path_.events[i].kind == StoryEvent::Kind::Page)
                return std::pair{path_.events[i].chapter, path_.events[i].row};
        return std::nullopt;
    }

    // The frame's trace is read: what it did that no row line followed
    // belongs to the row that ran before.
    void EndFrame() { unplaced_.clear(); }

    void Answer(int32_t answer) {
        flushAll();
        push(StoryEvent::Kind::Choice, 0, std::to_string(answer), here());
    }

    void End(const char* outcome, int32_t chapter, int32_t row) {
        flushAll();
        StoryEvent event;
        event.kind = StoryEvent::Kind::End;
        event.what = std::string(outcome) + ", chapter " + std::to_string(chapter);
        event.chapter = chapter;
        event.row = row;
        path_.events.push_back(std::move(event));
    }

private:
    // The row that ran last; a row of this frame that follows replaces it.
    std::pair<int32_t, int32_t> here() const { return row_; }
    void push(StoryEvent::Kind kind, int32_t screen, std::string what,
              std::optional<std::pair<int32_t, int32_t>> at = std::nullopt) {
        StoryEvent event;
        event.kind = kind;
        event.screen = screen;
        event.what = std::move(what);
        std::tie(event.chapter, event.row) = at ? *at : here();
        if (!at) unplaced_.push_back(path_.events.size());
        path_.events.push_back(std::move(event));
    }
    // The page open on `screen` is complete: a text that does not go on
    // from it, an answer or the end follows.
    void close(int32_t screen) {
        if (open_[screen] < 0) return;
        flushed_[screen] = path_.events[static_cast<size_t>(open_[screen])].what;
        open_[screen] = -1;
    }
    void flushAll() {
        close(0);
        close(1);
    }

    ExplorePath& path_;
    int64_t open_[2] = {-1, -1}; // the event of the page each screen is typing
    std::string flushed_[2];     // the page last completed, while it stays on screen
    std::string picture_[2];
    bool shown_[2] = {false, false};
    std::pair<int32_t, int32_t> row_{0, 0};
    std::vector<size_t> unplaced_;              // events of this frame written before its row line
    std::pair<int32_t, int32_t> pageRow_{0, 0}; // the display row that ran last
    std::vector<size_t> unplacedPages_;         // pages of this frame before its row line
};

ScenarioManager* displayOf(Engine& engine) {
    return engine.FindComponent<ScenarioManager>("ScenarioManager");
}

// The reader of one path, as scripted input: each frame it looks at the
// story and presses what a reader would (the down key to go on through
// pages and click waits; at a choice the down or up key until the cursor is
// on its answer, then Space). What it presses can be written out as an
// input file that plays the same path.
class ReaderInput : public InputSource {
public:
    ReaderInput(const std::vector<int32_t>& answers, std::vector<std::string>* record,
                const ExploreOptions& options, std::vector<std::string>& notes,
                StoryRecorder* story)
        : answers_(answers), record_(record), options_(options), notes_(notes), story_(story) {}

    Engine* engine = nullptr;
    bool metNewChoice = false; // a choice beyond the answers: the run stops there
    int32_t newChoiceAnswers = 0;
    double lastInput = 0;

    // A random draw of at most MaxEnumeratedDraw outcomes is a branch of the
    // path like a choice; a wider one is drawn from the seed.
    static constexpr int32_t MaxEnumeratedDraw = 8;
    std::optional<int32_t> Draw(int32_t minInclusive, int32_t maxExclusive) {
        int32_t outcomes = maxExclusive - minInclusive;
        if (outcomes < 2 || outcomes > MaxEnumeratedDraw || metNewChoice) return std::nullopt;
        if (depth_ >= answers_.size()) {
            metNewChoice = true;
            newChoiceAnswers = outcomes;
            return minInclusive;
        }
        return minInclusive + answers_[depth_++];
    }

    void PollInput(uint64_t frame, std::vector<InputAction>& out) override {
        if (!engine || metNewChoice) return;
        ScenarioManager* display = displayOf(*engine);
        if (!display) return;
        const ScenarioManager::Status& status = display->GetStatus();
        bool typing = display->CheckDuringDisplay();
        const char* press = nullptr;
        if (status.gameStatus == ScenarioManager::GameStatus::PlayerSelect &&
            status.subStatus == ScenarioManager::SubStatus::None && !typing) {
            // The run this path came from stopped at its last choice: the
            // cursor's walk to its answer is this path's own.
            if (depth_ + 1 >= answers_.size()) observe();
            if (depth_ >= answers_.size()) {
                metNewChoice = true;
                newChoiceAnswers = display->selectStatus.dispSelectNum;
                return;
            }
            int32_t want = answers_[depth_], at = display->selectStatus.selectNum;
            press = want > at ? "key:down" : want < at ? "key:up" : "key:space";
            if (want == at) {
                ++depth_;
                ++moments_;
                if (story_) story_->Answer(want);
            }
        } else if (status.gameStatus == ScenarioManager::GameStatus::ReadScenario && !typing) {
            if (depth_ >= answers_.size()) observe();
            press = "key:down";
            ++moments_;
        } else if (ScriptManager::gameData.status == ScriptManager::GameStatus::ClickWait) {
            press = "key:down";
            if (status.gameStatus == ScenarioManager::GameStatus::ReadScenario) ++moments_;
        }
        if (!press) return;
        std::optional<InputAction> action = ParseInputAction(press, GameLayout::InputButtons);
        out.push_back(std::move(*action));
        lastInput = engine->clock().time;
        if (record_) record_->push_back(std::to_string(frame) + " " + press);
    }

    // The page moment on screen now, once each: a complete page before the
    // press that goes on, a choice before it is answered (its cursor moves
    // are the same moment).
    std::optional<PageMoment> Moment() {
        if (!engine || metNewChoice || moments_ == shownAt_) return std::nullopt;
        ScenarioManager* display = displayOf(*engine);
        if (!display || display->CheckDuringDisplay()) return std::nullopt;
        const ScenarioManager::Status& status = display->GetStatus();
        const bool choice = status.gameStatus == ScenarioManager::GameStatus::PlayerSelect &&
                            status.subStatus == ScenarioManager::SubStatus::None;
        if (!choice && status.gameStatus != ScenarioManager::GameStatus::ReadScenario)
            return std::nullopt;
        shownAt_ = moments_;
        PageMoment moment;
        // A page that stops halfway (at a full stop or a closing quote)
        // waits for a press with more to come: it is complete when each
        // screen's next typing starts a new page. The screen that stopped
        // need not be the active one (a page of the upper screen alone).
        moment.complete =
            choice || (display->GetDrawTopOfPageFlag(0) && display->GetDrawTopOfPageFlag(1));
        moment.chapter = ScriptManager::StartCsvNumber;
        moment.row = ScriptManager::gameData.index;
        moment.choice = choice;
        return moment;
    }

private:
    // The frame as the reader sees it before pressing, for the observer.
    void observe() {
        if (!options_.onPage) return;
        engine->DrawFrame();
        options_.onPage(*engine, notes_);
    }

    std::vector<int32_t> answers_;
    size_t depth_ = 0;
    std::vector<std::string>* record_;
    const ExploreOptions& options_;
    std::vector<std::string>& notes_;
    StoryRecorder* story_;
    uint64_t moments_ = 0, shownAt_ = UINT64_MAX;
};

// The reader's progress as the ticket scene's reset would find it: the
// story's chapter and parameters, in the interpreter (the story under way)
// and in the play data (what was saved; all a title scene holds).
struct Progress {
    int32_t chapter = 1;
    std::set<int32_t> parametersSet;

    static Progress Now(Engine& engine) {
        Progress now;
        const PlayData* saved = ScriptManager::pd.get();
        if (saved) {
            now.chapter = saved->GetStartCsvNumber();
            for (int32_t slot = 0; slot < PlayData::ParameterDataNumMax; ++slot)
                if (saved->GetParameter(slot) != 0) now.parametersSet.insert(slot);
        }
        if (engine.ActiveSceneName() != GameLayout::TitleScene) {
            now.chapter = std::max(now.chapter, ScriptManager::StartCsvNumber);
            for (int32_t slot = 0; slot < ScriptManager::ParameterDataNumMax; ++slot)
                if (ScriptManager::parameterArray[static_cast<size_t>(slot)] != 0)
                    now.parametersSet.insert(slot);
        }
        return now;
    }

    // What a reset to chapter 1 with every parameter 0 takes away; empty for nothing.
    std::string Lost() const {
        std::string lost;
        if (chapter > 1) lost = "chapter " + std::to_string(chapter);
        if (!parametersSet.empty()) {
            lost += lost.empty() ? "" : " and ";
            lost += parametersSet.size() == 1 ? "parameter " : "parameters ";
            bool first = true;
            for (int32_t slot : parametersSet) {
                lost += (first ? "" : ", ") + std::to_string(slot);
                first = false;
            }
        }
        return lost;
    }
};

std::string serialize(const ExplorePath& path) {
    nlohmann::json out;
    out["outcome"] = static_cast<int32_t>(path.outcome);
    out["place"] = {path.chapter, path.row, path.answerCount};
    out["seconds"] = path.gameSeconds;
    nlohmann::json rows = nlohmann::json::array();
    for (const auto& [chapter, row] : path.rowsRun)
        rows.push_back({chapter, row});
    out["rows"] = std::move(rows);
    out["message"] = path.message;
    out["progressLost"] = path.progressLost;
    nlohmann::json dropped = nlohmann::json::array();
    for (const ExplorePath::DroppedRequest& request : path.droppedBgm)
        dropped.push_back({request.chapter, request.row, request.what});
    out["droppedBgm"] = std::move(dropped);
    nlohmann::json events = nlohmann::json::array();
    out["notes"] = path.notes;
    for (const StoryEvent& event : path.events)
        events.push_back(
            {static_cast<int32_t>(event.kind), event.screen, event.what, event.chapter, event.row});
    out["events"] = std::move(events);
    out["pictures"] = path.pictures;
    out["bgm"] = path.bgm;
    out["se"] = path.se;
    return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool deserialize(const std::string& text, ExplorePath& path) {
    nlohmann::json in = nlohmann::json::parse(text, nullptr, false);
    if (!in.is_object()) return false;
    try {
        path.outcome = static_cast<ExplorePath::Outcome>(in.at("outcome").get<int32_t>());
        const nlohmann::json& place = in.at("place");
        path.chapter = place.at(0).get<int32_t>();
        path.row = place.at(1).get<int32_t>();
        path.answerCount = place.at(2).get<int32_t>();
        path.gameSeconds = in.at("seconds").get<double>();
        for (const nlohmann::json& row : in.at("rows"))
            path.rowsRun.insert({row.at(0).get<int32_t>(), row.at(1).get<int32_t>()});
        path.message = in.at("message").get<std::string>();
        path.progressLost = in.at("progressLost").get<std::string>();
        for (const nlohmann::json& d : in.at("droppedBgm"))
            path.droppedBgm.push_back(
                {d.at(0).get<int32_t>(), d.at(1).get<int32_t>(), d.at(2).get<std::string>()});
        for (const nlohmann::json& e : in.at("events")) {
            StoryEvent event;
            event.kind = static_cast<StoryEvent::Kind>(e.at(0).get<int32_t>());
            event.screen = e.at(1).get<int32_t>();
            event.what = e.at(2).get<std::string>();
            event.chapter = e.at(3).get<int32_t>();
            event.row = e.at(4).get<int32_t>();
            path.events.push_back(std::move(event));
        }
        path.pictures = in.at("pictures").get<std::set<std::string>>();
        path.bgm = in.at("bgm").get<std::set<std::string>>();
        path.se = in.at("se").get<std::set<std::string>>();
        path.notes = in.at("notes").get<std::vector<std::string>>();
    } catch (const nlohmann::json::exception&) {
        return false;
    }
    return true;
}

} // namespace

ExplorePath RunPath(const std::filesystem::path& gameDir, const std::vector<int32_t>& answers,
                    const ExploreOptions& options, std::vector<std::string>* input) {
    ExplorePath path;
    path.answers = answers;
    Result<GameConfig> config = GameConfig::Load(gameDir);
    if (!config) {
        path.message = config.error();
        return path;
    }
    ScriptManager::ResetClassState();
    PlayData::ResetClassState();
    EngineSettings settings;
    settings.seed = options.seed;
    Platform platform =
        MakeHeadlessPlatform(options.width > 0 ? options.width : GameLayout::CanvasWidth,
                             options.height > 0 ? options.height : GameLayout::CanvasHeight);
    std::optional<StoryRecorder> story;
    if (options.recordStory) story.emplace(path);
    auto reader = std::make_unique<ReaderInput>(answers, input, options, path.notes,
                                                story ? &*story : nullptr);
    ReaderInput& driver = *reader;
    platform.input = std::move(reader);
    Engine engine(std::move(platform), std::make_unique<Resources>(gameDir), PrefStore::InMemory(),
                  settings);
    driver.engine = &engine;
    if (options.enumerateDraws)
        engine.random().chooser = [&driver](int32_t minInclusive, int32_t maxExclusive) {
            return driver.Draw(minInclusive, maxExclusive);
        };
    engine.log().toStandardError = false;
    std::string lastError;
    engine.log().listener = [&](LogLevel level, std::string_view message) {
        if (level == LogLevel::Error) lastError = message;
        // The row that asked is the one the interpreter runs as the line is written.
        if (level == LogLevel::Warning &&
            message.find(SoundManager::DroppedRequestNote) != std::string_view::npos)
            path.droppedBgm.push_back({ScriptManager::StartCsvNumber, ScriptManager::gameData.index,
                                       std::string(message)});
    };
    TraceReader trace;
    engine.trace().Open(trace.file(), false);
    if (Result<void> scenes = RegisterGameScenes(engine, *config); !scenes) {
        path.message = scenes.error();
        return path;
    }
    if (!engine.StartScene(GameLayout::StartupScene)) {
        path.message = "the game has no scene \"" + std::string(GameLayout::StartupScene) + "\"";
        return path;
    }

    double lastRow = 0;
    std::pair<int32_t, int32_t> lastRun{0, 0}; // the last row that ran
    bool finished = false;
    auto finish = [&](ExplorePath::Outcome outcome, int32_t chapter, int32_t row) {
        if (story && outcome != ExplorePath::Outcome::Choice)
            story->End(OutcomeName(outcome), chapter, row);
        path.outcome = outcome;
        path.chapter = chapter;
        path.row = row;
        finished = true;
    };
    while (!finished) {
        path.gameSeconds = engine.clock().time;
        if (engine.quitRequested()) {
            path.message = "the game quit";
            finish(ExplorePath::Outcome::DeadEnd, ScriptManager::StartCsvNumber,
                   ScriptManager::gameData.index);
            break;
        }
        // A row a frame: the progress before this frame is what its row finds.
        const Progress before = Progress::Now(engine);
        engine.RunFrame();
        if (driver.metNewChoice) {
            path.answerCount = driver.newChoiceAnswers;
            finish(ExplorePath::Outcome::Choice, ScriptManager::StartCsvNumber,
                   ScriptManager::gameData.index);
            break;
        }
        trace.Read([&](std::string_view line) {
            if (story && !finished) story->Line(line);
            if (line.find("\"event\":\"row\"") == std::string_view::npos) return;
            const int32_t chapter = TraceReader::Number(line, "\"chapter\":"),
                          index = TraceReader::Number(line, "\"index\":"),
                          command = TraceReader::Number(line, "\"command\":");
            path.rowsRun.insert({chapter, index});
            lastRun = {chapter, index};
            lastRow = engine.clock().time;
            if (finished) return;
            if (options.stopAt && *options.stopAt == std::pair{chapter, index}) {
                path.stopFrame = engine.clock().frame;
                finish(ExplorePath::Outcome::Cut, chapter, index);
                return;
            }
            if (command == MoveSceneTitleEnding)
                finish(ExplorePath::Outcome::Ending, chapter, index);
            if (command == MoveSceneTicket) {
                path.progressLost = before.Lost();
                finish(ExplorePath::Outcome::Ticket, chapter, index);
            }
            if (command == MoveSceneTitle) finish(ExplorePath::Outcome::Title, chapter, index);
        });
        if (story) story->EndFrame();
        if (finished) break;
        if (options.onMoment)
            if (std::optional<PageMoment> moment = driver.Moment()) {
                // Named by the row that showed the last page, or else the
                // row that ran last, as the trace says.
                std::tie(moment->chapter, moment->row) = lastRun;
                if (story) {
                    if (auto page = story->LastPageRow())
                        std::tie(moment->chapter, moment->row) = *page;
                    moment->shown = story->Shown();
                }
                moment->answers = &answers;
                // A page that waits halfway for a press is not complete yet.
                if (moment->complete) options.onMoment(engine, *moment);
            }
        const double after = engine.clock().time;
        if (ScriptManager::IsStoryStopped()) {
            path.message = lastError.empty() ? "the story stopped" : lastError;
            finish(ExplorePath::Outcome::DeadEnd, lastRun.first, lastRun.second);
        } else if (after - driver.lastInput > options.restSeconds) {
            bool looping = after - lastRow < 1.0;
            if (!looping)
                path.message = "nothing happens for " +
                               std::to_string(static_cast<int>(options.restSeconds)) +
                               " seconds and no input can go on";
            finish(looping ? ExplorePath::Outcome::Loop : ExplorePath::Outcome::DeadEnd,
                   ScriptManager::StartCsvNumber, ScriptManager::gameData.index);
        } else if (after > options.maxGameSeconds) {
            // The reader's presses go on through pages, but a story that
            // comes to no choice, ending or stop in all that time does not
            // need them: it goes round by itself.
            ScenarioManager* display = displayOf(engine);
            bool choosing = display && display->GetStatus().gameStatus ==
                                           ScenarioManager::GameStatus::PlayerSelect;
            if (!choosing)
                path.message = "no choice, ending or stop in " +
                               std::to_string(static_cast<int64_t>(options.maxGameSeconds)) +
                               " seconds of game time; the story goes round by itself";
            finish(choosing ? ExplorePath::Outcome::Cut : ExplorePath::Outcome::Loop,
                   ScriptManager::StartCsvNumber, ScriptManager::gameData.index);
        }
    }
    engine.trace().Open(nullptr, false);
    return path;
}

ExploreReport Explore(const ExploreOptions& options) {
    Result<std::unique_ptr<LoadedStory>> story = LoadStory(options.gameDir);
    if (!story) {
        ExploreReport report;
        report.error = story.error();
        return report;
    }
    using Clock = AnswerSearch::Clock;
    AnswerSearch search(options.maxPaths, options.maxSeconds, Clock::now());
    ProcessPool pool;
    std::map<size_t, std::vector<int32_t>> answersOf; // by the pool's run
    const size_t jobs = static_cast<size_t>(std::max(1, options.jobs));
    std::string cannotStart; // why the last run could not start
    while (!search.done()) {
        std::vector<std::vector<int32_t>> next = search.Next(jobs - pool.running(), Clock::now());
        for (size_t i = 0; i < next.size(); ++i) {
            Result<size_t> run = pool.Start([&options, &answers = next[i]] {
                return serialize(RunPath(options.gameDir, answers, options, nullptr));
            });
            if (!run) {
                // Those not started wait for a run to end; with none
                // running, the search cannot go on.
                cannotStart = run.error();
                for (size_t j = next.size(); j-- > i;)
                    search.Requeue(std::move(next[j]));
                break;
            }
            cannotStart.clear();
            answersOf[*run] = std::move(next[i]);
        }
        if (pool.running() == 0) {
            search.Stop();
            // Not a search cut short: no path could be played at all.
            if (!cannotStart.empty()) {
                ExploreReport report = search.TakeReport(**story);
                report.error = "the paths cannot be played: " + cannotStart;
                return report;
            }
            break;
        }
        for (ProcessPool::Ended& ended : pool.Wait(std::chrono::milliseconds(100))) {
            ExplorePath path;
            path.answers = std::move(answersOf[ended.run]);
            answersOf.erase(ended.run);
            if (!deserialize(ended.output, path)) {
                path.outcome = ExplorePath::Outcome::DeadEnd;
                path.message = "the run crashed";
            }
            search.Finish(std::move(path));
        }
    }
    return search.TakeReport(**story);
}

} // namespace tsuzuri
