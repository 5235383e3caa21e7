#include "commands/PlayCommand.h"

#include "commands/FrameStats.h"

#include "app/GameConfig.h"
#include "app/GamePaths.h"
#include "app/Scenes.h"
#include "app/StateDump.h"
#include "app/WindowSettings.h"
#include "commands/Explorer.h"
#include "commands/LiveReload.h"
#include "commands/ProcessPool.h"
#include "core/GameLayout.h"
#include "core/PlayData.h"
#include "platform/base/Unicode.h"
#include "platform/engine/Engine.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/services/FileWatch.h"
#include "platform/services/Log.h"
#include "platform/services/StopSignals.h"
#include "platform/ui/ImageWidget.h"
#include "platform/ui/TextWidget.h"
#include "platform/window/WindowPlatform.h"
#include "reader/ReaderSession.h"
#include "script/ScriptManager.h"

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>

namespace tsuzuri {

namespace fs = std::filesystem;
namespace layout = GameLayout;

namespace {

// A file named on the command line, "-" meaning standard output, an empty
// name none.
class OutputFile {
public:
    static Result<std::unique_ptr<OutputFile>> Open(const std::string& name, const char* what) {
        std::unique_ptr<OutputFile> out(new OutputFile(name, what));
        if (name.empty()) return out;
        if (name == "-") {
            out->file_ = stdout;
            return out;
        }
        out->file_ = std::fopen(name.c_str(), "wb");
        if (!out->file_)
            return Fail(std::string("cannot write the ") + what + " " + name + ": " +
                        std::strerror(errno));
        out->owned_ = true;
        return out;
    }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() {
        if (owned_) std::fclose(file_);
    }

    std::FILE* get() const { return file_; }

    // Flushes and closes; a write that failed on the way is reported here.
    Result<void> Close() {
        if (!file_) return {};
        bool failed = std::ferror(file_) != 0;
        failed |= owned_ ? std::fclose(file_) != 0 : std::fflush(file_) != 0;
        file_ = nullptr;
        owned_ = false;
        if (failed) return Fail("writing the " + what_ + " " + name_ + " failed");
        return {};
    }

private:
    OutputFile(const std::string& name, const char* what) : name_(name), what_(what) {}

    std::string name_;
    std::string what_;
    std::FILE* file_ = nullptr;
    bool owned_ = false;
};

// True when two names lead to one file, through links or by different spellings.
bool sameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    if (fs::equivalent(a, b, ec)) return true;
    fs::path left = fs::weakly_canonical(fs::absolute(a, ec), ec);
    fs::path right = fs::weakly_canonical(fs::absolute(b, ec), ec);
    return !ec && left == right;
}

// The trace and the dump are written from their start: neither may be the
// other, the input or the store, whose contents would be lost.
Result<void> checkOwnFiles(const PlayOptions& options) {
    struct Named {
        const char* option;
        const std::string& file;
        bool output; // "-" is standard output
    };
    const Named named[] = {{"--trace", options.traceFile, true},
                           {"--dump", options.dumpFile, true},
                           {"--input", options.inputFile, false},
                           {"--prefs", options.prefsFile, false}};
    auto real = [](const Named& n) { return !n.file.empty() && !(n.output && n.file == "-"); };
    for (size_t i = 0; i < 2; ++i) {
        if (!real(named[i])) continue;
        for (size_t j = i + 1; j < std::size(named); ++j)
            if (real(named[j]) && sameFile(named[i].file, named[j].file))
                return Fail(std::string(named[i].option) + " and " + named[j].option +
                            " name the same file " + named[i].file);
    }
    return {};
}

Result<fs::path> checkedGameDir(const PlayOptions& options) {
    fs::path gameDir = options.gameDir.empty() ? BundledGameDir() : options.gameDir;
    std::error_code ec;
    fs::file_status status = fs::status(gameDir, ec);
    if (status.type() == fs::file_type::not_found)
        return Fail("game folder " + gameDir.string() + " does not exist");
    if (!fs::is_directory(status))
        return Fail("game folder " + gameDir.string() + " is not a folder");
    return gameDir;
}

Result<GameConfig> loadConfig(const fs::path& gameDir) {
    Result<GameConfig> config = GameConfig::Load(gameDir);
    if (!config) {
        // The loader names the file "game.json"; say which folder it is in.
        static constexpr std::string_view prefix = "game.json";
        const std::string& error = config.error();
        std::string where = (gameDir / "game.json").string();
        return Fail(error.starts_with(prefix) ? where + error.substr(prefix.size()) : error);
    }
    return config;
}

// The store and, for a file that cannot serve, the one line that says so.
// A run with --to plays as a new reader, in a store of its own, unless
// --prefs names one: the reader's own progress is neither used nor changed.
WithWarning<std::unique_ptr<PrefStore>> openPrefs(const PlayOptions& options,
                                                  const std::optional<PlacedFiles>& placed) {
    // A watch run starts every game it builds from the same store: --prefs
    // FILE is only read, and each game plays in a copy of it in memory.
    if (options.watch) {
        if (options.prefsFile.empty()) return {PrefStore::InMemory(), {}};
        return PrefStore::OpenToRead(options.prefsFile);
    }
    if (options.prefsFile.empty() && (options.headless || options.to))
        return {PrefStore::InMemory(), {}};
    return PrefStore::Open(options.prefsFile.empty() ? placed->files.store
                                                     : fs::path(options.prefsFile));
}

// A window run's files outside the game folder (its default store and its
// window size), an earlier version's moved into place; nothing headless,
// which keeps no file of its own. Without a user folder, a run that needs
// the default store stops; one with --prefs only forgets the window size.
Result<std::optional<PlacedFiles>> placeFiles(const PlayOptions& options, const fs::path& gameDir,
                                              const GameConfig& config) {
    if (options.headless) return std::optional<PlacedFiles>();
    Result<PlacedFiles> placed = PlaceGameFiles(gameDir, config.id);
    if (!placed) {
        if (options.prefsFile.empty()) return Fail(placed.error());
        return std::optional<PlacedFiles>();
    }
    return std::optional<PlacedFiles>(std::move(*placed));
}

// The reader's session: its settings and the record of pages read from
// --reader DIR, or in a window from the user's folders; headless without
// --reader, defaults kept for the run only. The lines say what could not be read.
std::shared_ptr<ReaderSession> readerSession(const PlayOptions& options, const GameConfig& config,
                                             const std::optional<PlacedFiles>& placed,
                                             std::vector<std::string>& problems) {
    auto session = std::make_shared<ReaderSession>();
    session->confirmQuit = config.confirmQuit.value_or(!options.headless);
    session->language = config.readerLanguage;
    if (!options.readerDir.empty()) {
        session->settingsFile = fs::path(options.readerDir) / "reader.json";
        session->recordFile = fs::path(options.readerDir) / "read.json";
    } else if (placed) {
        session->settingsFile = placed->files.readerSettings;
        session->recordFile = placed->files.readRecord;
    }
    std::string problem;
    if (session->settingsFile) {
        session->settings = ReaderSettings::Load(*session->settingsFile, problem);
        if (!problem.empty()) problems.push_back(std::exchange(problem, {}));
    }
    if (session->recordFile) {
        session->record = ReadRecord::Load(*session->recordFile, problem);
        if (!problem.empty()) problems.push_back(problem);
    }
    return session;
}

EngineSettings settingsFor(const PlayOptions& options) {
    EngineSettings settings;
    if (!options.platform.empty()) settings.platform = options.platform;
    settings.seed = options.seed ? *options.seed
                    : options.headless || options.to
                        ? 0
                        : static_cast<uint64_t>(WallClock().NowUtcTicks());
    settings.systemLanguage = "Japanese";
    return settings;
}

// Where --to starts the window: the presses of the first path that runs
// the row, and the frames that path takes to run it.
struct Warp {
    InputScript input;
    uint64_t frames = 0;
    std::string line; // for the log
};

Result<Warp> planWarp(const fs::path& gameDir, const PlayOptions& options) {
    const auto [chapter, row] = *options.to;
    ExploreOptions explore;
    explore.gameDir = gameDir;
    explore.seed = options.seed ? *options.seed : 0;
    // The presses are replayed under play's own draws, as --input-of's are.
    explore.enumerateDraws = false;
    explore.jobs = static_cast<int>(ProcessPool::UsableProcessors());
    ExploreReport report = Explore(explore);
    if (!report.error.empty()) return Fail(report.error);
    const std::string where = "chapter " + std::to_string(chapter) + ", row " + std::to_string(row);
    const ExplorePath* found = nullptr;
    for (const ExplorePath& path : report.paths)
        if (path.rowsRun.count({chapter, row})) {
            found = &path;
            break;
        }
    if (!found)
        return Fail("--to " + std::to_string(chapter) + ":" + std::to_string(row) +
                    ": no path of the reader's answers runs " + where +
                    (report.truncated ? " (the search was cut short)" : ""));
    ExploreOptions one = explore;
    one.stopAt = options.to;
    std::vector<std::string> presses;
    ExplorePath path = RunPath(gameDir, found->answers, one, &presses);
    // That run was played in this process: the story's class-wide state it
    // left goes, so that the run proper starts as every run does.
    ScriptManager::ResetClassState();
    PlayData::ResetClassState();
    if (path.outcome != ExplorePath::Outcome::Cut || path.stopFrame == 0)
        return Fail("--to: the path that runs " + where + " did not reach it again");
    std::string text;
    for (const std::string& press : presses)
        text += press + "\n";
    Warp warp;
    warp.input = TRY(InputScript::Parse(text, "--to", GameLayout::InputButtons));
    warp.frames = path.stopFrame;
    std::string answers;
    for (int32_t a : found->answers)
        answers += (answers.empty() ? "" : ",") + std::to_string(a);
    warp.line = "--to: " + where + " is reached after " + std::to_string(warp.frames) +
                " frames along the path of answers " + (answers.empty() ? "none" : answers);
    return warp;
}

int64_t threadCpuNanoseconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// The line `--stats` prints at exit.
std::string statsLine(const FrameStats& stats, const WindowControl* window,
                      const WindowFrameCounts& before) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "stats: %llu frames, CPU time a frame: median %.2f ms, 99th percentile %.2f "
                  "ms, all frames %.2f ms",
                  static_cast<unsigned long long>(stats.frames()), stats.PercentileMs(0.5),
                  stats.PercentileMs(0.99), stats.TotalMs());
    std::string line = text;
    if (window) {
        WindowFrameCounts c = window->FrameCounts();
        c.whole -= before.whole;
        c.partial -= before.partial;
        c.skipped -= before.skipped;
        std::snprintf(text, sizeof text,
                      "; frames drawn whole %llu, drawn where they changed %llu, skipped (the "
                      "same picture) %llu",
                      static_cast<unsigned long long>(c.whole),
                      static_cast<unsigned long long>(c.partial),
                      static_cast<unsigned long long>(c.skipped));
        line += text;
    }
    return line;
}

// Steps frames until the game quits, `frames` have run, SIGINT or SIGTERM
// came, or (with no frame limit) the input is used up and no event but rows
// and status changes has come for RestSeconds.
// With `stats`, the CPU time of the frames from `statsFrom` on goes into
// it, and `counted` is called as the first of them begins.
void runFrames(Engine& engine, std::optional<uint64_t> frames, FrameStats* stats,
               uint64_t statsFrom, const std::function<void()>& counted) {
    uint64_t lastActivity = engine.activityCount();
    double lastActivityTime = engine.clock().time;
    while (!engine.quitRequested()) {
        if (int signal = StopSignal()) {
            engine.log().Info(std::string("the run ends on ") +
                              (signal == SIGINT ? "SIGINT" : "SIGTERM"));
            return;
        }
        if (frames && engine.clock().frame >= *frames) return;
        double frameTime = engine.clock().time;
        // The thread's CPU time: the wait for the frame's turn is no part of it.
        const bool count = stats && engine.clock().frame >= statsFrom;
        if (count && engine.clock().frame == statsFrom) counted();
        const int64_t before = count ? threadCpuNanoseconds() : 0;
        engine.RunFrame();
        if (count) stats->Add(threadCpuNanoseconds() - before);
        if (frames) continue;
        if (engine.activityCount() != lastActivity) {
            lastActivity = engine.activityCount();
            lastActivityTime = frameTime;
        } else if (engine.InputExhausted() &&
                   engine.clock().time - lastActivityTime >= RestSeconds) {
            engine.log().Info("the run came to rest: the input is used up and nothing happened "
                              "for 600 seconds of game time");
            return;
        }
    }
}

// The parts of a game folder whose change makes a watch run build its game again.
const std::vector<std::string> WatchedParts = {"Csv", "Image", "Sound", "game.json"};
constexpr const char* ProblemObject = "WatchProblem";
constexpr float ProblemHeight = 240; // canvas units, the top of the upper screen

// Shows `lines` on a band over the top of the running scene, or
// takes the panel away (no lines). It goes with the scene, or the game.
void showProblem(Engine& engine, const std::vector<std::string>& lines) {
    if (Object* shown = engine.Find(ProblemObject)) engine.Discard(*shown);
    Scene* scene = engine.activeScene();
    if (!scene || lines.empty()) return;
    std::string text = "The game was not reloaded:";
    for (const std::string& line : lines)
        text += "\n" + line;
    Object& panel = scene->CreateObject(ProblemObject);
    panel.width = layout::CanvasWidth;
    panel.height = ProblemHeight;
    panel.localPosition = {0, (layout::CanvasHeight - ProblemHeight) / 2, 0};
    panel.AddComponent<ImageWidget>().SetColor({0.25f, 0, 0, 0.9f});
    Object& label = panel.CreateChild("Text");
    label.width = layout::TextWidth;
    label.height = ProblemHeight - 20;
    TextWidget& widget = label.AddComponent<TextWidget>();
    // In the story's own font and size.
    if (const TextWidget* story = engine.FindComponent<TextWidget>(layout::TextPaths[1]))
        widget.SetBoxSettings(story->boxSettings());
    widget.SetText(Utf8ToUtf16(text));
}

// "a, b and c", or the first few and how many more.
std::string namesOf(const std::vector<std::string>& names) {
    constexpr size_t Shown = 3;
    std::string text;
    for (size_t i = 0; i < names.size() && i < Shown; ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    if (names.size() > Shown) text += " and " + std::to_string(names.size() - Shown) + " more";
    return text;
}

// The frames of a watch run, as runFrames steps them; between two, once
// the game's files changed and stayed so, the game is built again. `engine`
// and `reader` follow the game that runs.
Result<void> watchFrames(LiveReload& live, const fs::path& gameDir, WindowControl& window,
                         std::FILE* trace, std::optional<uint64_t> frames, Engine*& engine,
                         std::shared_ptr<ReaderSession>& reader) {
    FileWatch files(gameDir, WatchedParts);
    while (!engine->quitRequested()) {
        if (int signal = StopSignal()) {
            engine->log().Info(std::string("the run ends on ") +
                               (signal == SIGINT ? "SIGINT" : "SIGTERM"));
            return {};
        }
        if (frames && engine->clock().frame >= *frames) return {};
        // Not while a dialog waits for its answer: it answers the game that asked.
        std::optional<std::vector<std::string>> changed;
        if (!engine->dialog().IsOpen()) changed = files.Poll();
        if (changed) {
            const std::string what = namesOf(*changed);
            LiveReload::Outcome outcome = live.Reload();
            if (outcome.reloaded) {
                engine = &live.engine();
                reader = live.game().reader;
                engine->trace().Open(trace, false);
                engine->log().Info("reloaded after a change of " + what + ": back at frame " +
                                   std::to_string(outcome.frame) +
                                   (outcome.nearest ? ", the nearest page that still exists"
                                                    : ", where the run was"));
                window.RestartPacing();
            } else {
                for (const std::string& line : outcome.errors)
                    engine->log().Error(line);
                engine->log().Warning("not reloaded after a change of " + what +
                                      ": the game goes on as it was");
                showProblem(*engine, outcome.errors);
            }
        }
        live.RunFrame();
    }
    return {};
}

CommandResult play(const PlayOptions& options) {
    // --dt and --platform are in range: the command line checked them.
    const double dt = options.dt;
    if (Result<void> own = checkOwnFiles(options); !own)
        return CommandResult::BadArguments(own.error());
    if (options.watch && options.headless)
        return CommandResult::BadArguments(
            "--watch reloads the game in its window; it takes no --headless");
    // Before the window opens, so that both back ends end on a signal alike.
    CatchStopSignals();

    const fs::path gameDir = TRY(checkedGameDir(options));
    GameConfig config = TRY(loadConfig(gameDir));
    InputScript input;
    std::optional<Warp> warp;
    if (options.to) {
        if (!options.inputFile.empty())
            return CommandResult::BadArguments(
                "--to plays the path's own presses; it takes no --input");
        if (options.dtGiven)
            return CommandResult::BadArguments(
                "--to plays the path at 60 frames a second; it takes no --dt");
        warp = TRY(planWarp(gameDir, options));
        input = std::move(warp->input);
    }
    if (!options.inputFile.empty()) {
        Result<std::string> text = Resources::ReadFile(options.inputFile);
        if (!text)
            return CommandResult(ExitFailure, "cannot read the input file " + options.inputFile);
        // An input file that does not parse is a bad argument.
        Result<InputScript> script =
            InputScript::Parse(*text, options.inputFile, GameLayout::InputButtons);
        if (!script) return CommandResult::BadArguments(script.error());
        input = std::move(*script);
    }
    std::unique_ptr<OutputFile> traceFile = TRY(OutputFile::Open(options.traceFile, "trace file"));
    OutputFile& trace = *traceFile;
    // A window run goes at the reader's pace: its trace is written line by
    // line, so that a tool or a person can follow it as it happens.
    if (!options.headless && trace.get()) std::setvbuf(trace.get(), nullptr, _IOLBF, BUFSIZ);
    std::unique_ptr<OutputFile> dumpFile = TRY(OutputFile::Open(options.dumpFile, "dump file"));
    OutputFile& dump = *dumpFile;
    std::optional<PlacedFiles> placed = TRY(placeFiles(options, gameDir, config));
    // Named, not bound: the lambdas below reach them.
    WithWarning<std::unique_ptr<PrefStore>> opened = openPrefs(options, placed);
    std::unique_ptr<PrefStore> prefs = std::move(opened.value);
    std::string prefsProblem = std::move(opened.warning);

    // The window's size and full-screen state of the last run, unless --size says otherwise.
    std::optional<fs::path> windowFile;
    WindowControl* window = nullptr;
    std::string audioWarning, rendererLine;
    Platform platform;
    if (options.headless) {
        platform = MakeHeadlessPlatform(options.width, options.height, dt, std::move(input));
    } else {
        WindowOptions window_;
        window_.title = config.title;
        window_.canvasWidth = layout::CanvasWidth;
        window_.canvasHeight = layout::CanvasHeight;
        window_.width = options.width;
        window_.height = options.height;
        if (placed) windowFile = placed->files.windowSettings;
        if (windowFile && !options.sizeGiven) {
            WindowSettings kept = WindowSettings::Load(*windowFile);
            if (kept.width) {
                window_.width = kept.width;
                window_.height = kept.height;
            }
            window_.fullscreen = kept.fullscreen;
        }
        window_.softwareRenderer = options.renderer == "software";
        window_.android = options.platform == "android";
        window_.textAreaBottom = layout::ScreenDownY - layout::ScreenHeight / 2;
        if (options.dtGiven) window_.fixedFrameTime = dt;
        window_.unpaced = options.unpaced;
        window_.script = std::move(input);
        if (warp) window_.fastFrames = warp->frames;
        Result<WindowPlatform> opened = OpenWindowPlatform(window_);
        if (!opened)
            return CommandResult(ExitFailure,
                                 opened.error() + "; run with --headless to play without a window");
        platform = std::move(opened->platform);
        window = opened->control;
        audioWarning = opened->audioWarning;
        rendererLine = opened->rendererLine;
    }
    const EngineSettings settings = settingsFor(options);
    std::vector<std::string> readerProblems;
    std::shared_ptr<ReaderSession> firstReader =
        readerSession(options, config, placed, readerProblems);
    // Said once, in the first game's trace: what the run found as it started.
    auto announce = [&](Engine& e) {
        // Which renderer draws depends on the machine: standard error only.
        if (!rendererLine.empty()) e.log().WriteUntraced(LogLevel::Info, rendererLine);
        if (!audioWarning.empty()) e.log().Warning(audioWarning);
        if (warp) e.log().Info(warp->line);
        if (placed) {
            for (const std::string& line : placed->moved)
                e.log().Info(line);
            for (const std::string& line : placed->problems)
                e.log().Warning(line);
        }
        if (!prefsProblem.empty()) {
            // One log line, even when the store's check reports several.
            for (char& c : prefsProblem)
                if (c == '\n' || c == '\r') c = ' ';
            e.log().Warning(prefsProblem);
        }
        for (const std::string& line : readerProblems)
            e.log().Warning(line);
    };
    // A game as the run plays it: the trace (a live game's), the log's level
    // and the reader's window features.
    auto setUp = [&](Engine& e, ReaderSession& session) {
        if (window) {
            Engine* at = &e;
            window->SetPointerLookup([at](float x, float y) { return at->PointerTargetAt(x, y); });
            session.toggleFullscreen = [window] { window->ToggleFullscreen(); };
        }
        // The story's own lines (its parameters, its draws) are in the trace;
        // the terminal gets them when asked.
        e.log().minimumStandardErrorLevel = options.verbose ? LogLevel::Info : LogLevel::Warning;
    };
    std::unique_ptr<Engine> single; // the game, without --watch
    std::unique_ptr<LiveReload> live;
    Engine* engine = nullptr;
    std::shared_ptr<ReaderSession> reader;
    if (!options.watch) {
        platform.ads = std::make_unique<SimulatedAdNetwork>(config.adverts.simulation);
        single = std::make_unique<Engine>(std::move(platform), std::make_unique<Resources>(gameDir),
                                          std::move(prefs), settings);
        engine = single.get();
        reader = firstReader;
        setUp(*engine, *reader);
        engine->trace().Open(trace.get(), false);
    } else {
        const std::vector<PrefEntry> startStore = prefs->All();
        prefs.reset();
        auto makeGame = [&, startStore, first = std::make_shared<bool>(true)](
                            Platform parts, bool trial,
                            const LiveReload::Prepare& prepare) -> Result<LiveGame> {
            GameConfig now = TRY(loadConfig(gameDir));
            parts.ads = std::make_unique<SimulatedAdNetwork>(now.adverts.simulation);
            auto store = PrefStore::InMemory();
            for (const PrefEntry& entry : startStore)
                std::visit(
                    [&](const auto& value) {
                        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, int32_t>)
                            store->SetInt(entry.key, value);
                        else
                            store->SetString(entry.key, value);
                    },
                    entry.value);
            LiveGame game;
            game.engine = std::make_unique<Engine>(
                std::move(parts), std::make_unique<Resources>(gameDir), std::move(store), settings);
            // Every game starts from the reader's files as the run found them;
            // a trial writes none.
            game.reader = std::make_shared<ReaderSession>(*firstReader);
            if (trial) {
                game.reader->settingsFile.reset();
                game.reader->recordFile.reset();
            }
            if (!trial) setUp(*game.engine, *game.reader);
            if (std::exchange(*first, false)) {
                game.engine->trace().Open(trace.get(), false);
                announce(*game.engine);
            }
            prepare(*game.engine, *game.reader);
            TRY(RegisterGameScenes(*game.engine, now, game.reader));
            if (!game.engine->StartScene(layout::StartupScene))
                return Fail(gameDir.string() + ": the game has no scene \"" + layout::StartupScene +
                            "\"");
            return game;
        };
        auto trialPlatform = [&options, dt] {
            return MakeHeadlessPlatform(options.width, options.height, dt);
        };
        live = std::make_unique<LiveReload>(std::move(platform), makeGame, trialPlatform);
        TRY(live->Start());
        engine = &live->engine();
        reader = live->game().reader;
    }
    // The end of the run: "quit", the dump and the window's size, once.
    bool ended = false;
    auto end = [&] {
        if (ended) return;
        ended = true;
        engine->TraceEvent("quit");
        reader->SaveRecord(engine->log());
        if (dump.get()) {
            std::string text = BuildStateDump(*engine).dump(
                2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
            text += '\n';
            std::fwrite(text.data(), 1, text.size(), dump.get());
        }
        if (window && windowFile) {
            WindowState state = window->State();
            WindowSettings kept;
            kept.fullscreen = state.fullscreen;
            kept.width = state.width;
            kept.height = state.height;
            kept.Save(*windowFile);
        }
    };
    // A display that goes away ends the run in order where it stands; the
    // process then ends with exit code 1.
    if (window)
        window->SetDisplayLostHandler([&](const std::string& line) {
            if (!ended) engine->log().Error(line);
            end();
            if (trace.get()) std::fflush(trace.get());
            if (dump.get()) std::fflush(dump.get());
        });
    // Whatever way play() is left, the handler goes before what it reaches.
    struct Unset {
        WindowControl* window;
        void Now() {
            if (window) window->SetDisplayLostHandler(nullptr);
            window = nullptr;
        }
        ~Unset() { Now(); }
    } unset{window};
    // On the heap: the histogram is 400 KB. A watch run counts no frames.
    std::unique_ptr<FrameStats> stats =
        options.stats && !live ? std::make_unique<FrameStats>() : nullptr;
    // The window's frames drawn before the counted ones are left out.
    WindowFrameCounts before;
    if (!live) {
        announce(*engine);
        TRY(RegisterGameScenes(*engine, config, reader));
        if (!engine->StartScene(layout::StartupScene))
            return CommandResult(ExitFailure, gameDir.string() + ": the game has no scene \"" +
                                                  layout::StartupScene + "\"");
        runFrames(*engine, options.frames, stats.get(), options.statsFrom, [&] {
            if (window) before = window->FrameCounts();
        });
    } else {
        TRY(watchFrames(*live, gameDir, *window, trace.get(), options.frames, engine, reader));
    }
    end();
    if (stats) WriteStandardErrorLine("tsuzuri", statsLine(*stats, window, before));

    // What the engine does as it shuts down (releasing adverts, for one) is
    // not part of the run: "quit" stays the last event. The files are
    // flushed first: a display lost while the window closes ends the process.
    engine->trace().Open(nullptr, false);
    if (trace.get()) std::fflush(trace.get());
    if (dump.get()) std::fflush(dump.get());
    // The process ends with this run: what the window would still do as it
    // closes, the end of the process does at once.
    if (window) window->LeaveToProcessEnd();
    unset.Now();
    single.reset();
    live.reset();
    TRY(trace.Close());
    TRY(dump.Close());
    // A run ended by a signal says so, as a shell does for a program the
    // signal stopped.
    if (StopSignal()) return CommandResult(128 + StopSignal());
    // A story that stopped at a row its table could not load has failed,
    // though the run itself went on in order to its end.
    if (!ScriptManager::stoppedAtUnloadedRow.empty())
        return CommandResult(ExitFailure, ScriptManager::stoppedAtUnloadedRow +
                                              ": the story stopped at this row, which did not "
                                              "load (see the error above)");
    return CommandResult(0);
}

} // namespace

CommandResult RunPlay(const PlayOptions& options) {
    // An exception no step caught (a file system error, memory) ends the run
    // with its one line like any fatal error.
    try {
        return play(options);
    } catch (const std::exception& error) {
        return CommandResult(ExitFailure, error.what());
    }
}

} // namespace tsuzuri
