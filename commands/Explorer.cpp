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
#include <set>
#include <sstream>

namespace tsuzuri {

namespace {

constexpr int32_t MoveSceneTicket = 41, MoveSceneTitle = 44, MoveSceneTitleEnding = 45;

// The `row` events of the trace, read back as the run writes them.
class RowReader {
public:
    RowReader() { file_ = open_memstream(&buffer_, &size_); }
    ~RowReader() {
        if (file_) std::fclose(file_);
        std::free(buffer_);
    }
    std::FILE* file() { return file_; }

    // Calls f(chapter, index, command) for each row traced since the last call.
    template <typename F> void Read(F&& f) {
        std::fflush(file_);
        std::string_view text(buffer_, size_);
        while (read_ < text.size()) {
            size_t end = text.find('\n', read_);
            if (end == std::string_view::npos) break;
            std::string_view line = text.substr(read_, end - read_);
            read_ = end + 1;
            if (line.find("\"event\":\"row\"") == std::string_view::npos) continue;
            f(number(line, "\"chapter\":"), number(line, "\"index\":"),
              number(line, "\"command\":"));
        }
        // Keep the buffer small: what was read is not needed again.
        if (read_ == size_ && size_ > (1 << 20)) {
            std::rewind(file_);
            read_ = 0;
        }
    }

private:
    static int32_t number(std::string_view line, std::string_view key) {
        size_t at = line.find(key);
        if (at == std::string_view::npos) return 0;
        return static_cast<int32_t>(std::strtol(line.data() + at + key.size(), nullptr, 10));
    }

    std::FILE* file_ = nullptr;
    char* buffer_ = nullptr;
    size_t size_ = 0;
    size_t read_ = 0;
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
                const ExploreOptions& options, std::vector<std::string>& notes)
        : answers_(answers), record_(record), options_(options), notes_(notes) {}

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
            if (want == at) ++depth_;
        } else if (status.gameStatus == ScenarioManager::GameStatus::ReadScenario && !typing) {
            if (depth_ >= answers_.size()) observe();
            press = "key:down";
        } else if (ScriptManager::gameData.status == ScriptManager::GameStatus::ClickWait) {
            press = "key:down";
        }
        if (!press) return;
        std::optional<InputAction> action = ParseInputAction(press, GameLayout::InputButtons);
        out.push_back(std::move(*action));
        lastInput = engine->clock().time;
        if (record_) record_->push_back(std::to_string(frame) + " " + press);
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
    std::ostringstream out;
    out << static_cast<int32_t>(path.outcome) << ' ' << path.chapter << ' ' << path.row << ' '
        << path.answerCount << ' ' << path.gameSeconds << ' ' << path.rowsRun.size();
    for (const auto& [chapter, row] : path.rowsRun)
        out << ' ' << chapter << ' ' << row;
    // The message is one line, as the lines after it are.
    auto oneLine = [](std::string text) {
        std::replace(text.begin(), text.end(), '\n', ' ');
        return text;
    };
    out << '\n'
        << oneLine(path.message) << '\n'
        << path.progressLost << '\n'
        << path.droppedBgm.size() << '\n';
    for (const ExplorePath::DroppedRequest& dropped : path.droppedBgm)
        out << dropped.chapter << ' ' << dropped.row << ' ' << oneLine(dropped.what) << '\n';
    out << path.notes.size() << '\n';
    for (const std::string& note : path.notes)
        out << note << '\n';
    return out.str();
}

bool deserialize(const std::string& text, ExplorePath& path) {
    std::istringstream in(text);
    int32_t outcome = 0;
    size_t rows = 0;
    if (!(in >> outcome >> path.chapter >> path.row >> path.answerCount >> path.gameSeconds >>
          rows))
        return false;
    path.outcome = static_cast<ExplorePath::Outcome>(outcome);
    for (size_t i = 0; i < rows; ++i) {
        int32_t chapter = 0, row = 0;
        if (!(in >> chapter >> row)) return false;
        path.rowsRun.insert({chapter, row});
    }
    in.ignore(1);
    std::getline(in, path.message);
    std::getline(in, path.progressLost);
    size_t dropped = 0;
    if (!(in >> dropped)) return false;
    for (size_t i = 0; i < dropped; ++i) {
        ExplorePath::DroppedRequest request;
        if (!(in >> request.chapter >> request.row)) return false;
        in.ignore(1);
        std::getline(in, request.what);
        path.droppedBgm.push_back(std::move(request));
    }
    size_t notes = 0;
    if (!(in >> notes)) return false;
    in.ignore(1);
    for (size_t i = 0; i < notes; ++i) {
        std::string note;
        if (!std::getline(in, note)) return false;
        path.notes.push_back(std::move(note));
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
    Platform platform = MakeHeadlessPlatform(GameLayout::CanvasWidth, GameLayout::CanvasHeight);
    auto reader = std::make_unique<ReaderInput>(answers, input, options, path.notes);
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
    RowReader rows;
    engine.trace().Open(rows.file(), false);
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
        rows.Read([&](int32_t chapter, int32_t index, int32_t command) {
            path.rowsRun.insert({chapter, index});
            lastRun = {chapter, index};
            lastRow = engine.clock().time;
            if (finished) return;
            if (command == MoveSceneTitleEnding)
                finish(ExplorePath::Outcome::Ending, chapter, index);
            if (command == MoveSceneTicket) {
                path.progressLost = before.Lost();
                finish(ExplorePath::Outcome::Ticket, chapter, index);
            }
            if (command == MoveSceneTitle) finish(ExplorePath::Outcome::Title, chapter, index);
        });
        if (finished) break;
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
