/*
 * Loads a game folder through a headless engine and copies out the facts that checks of its story
 * need. LoadStory clears class-wide loader state, starts the title scene, then gathers the choice
 * answers, page layouts, image and sound tables and chapter scripts into one LoadedStory. The
 * answers have to be gathered before readPages, which counts them by page. The engine ends with
 * LoadStory, so the results are copies, and the story's input points back at the story itself to
 * look up answers.
 */
#include "app/StoryLoad.h"

#include "ads/GamePlayManager.h"
#include "app/GameConfig.h"
#include "app/Scenes.h"
#include "core/AudioManager.h"
#include "core/GameLayout.h"
#include "core/PlayData.h"
#include "core/TableReader.h"
#include "core/TableText.h"
#include "graphics/GraphicManager.h"
#include "platform/base/Unicode.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/TextWidget.h"
#include "script/ScriptManager.h"
#include "sound/ClipList.h"
#include "sound/SoundManager.h"
#include "text/AnswerLetters.h"
#include "text/LineBreakRule.h"
#include "text/ScenarioManager.h"

namespace tsuzuri {

// The lines of a prepared text laid out in `layout` that begin with a
// character kept from a line's start, and the answer letters of a choice
// page after the first that begin their line.
static void readLineStarts(const TextGenerator& layout, std::u16string_view text,
                           ScenarioPageText& facts) {
    const std::vector<TextLineInfo>& lines = layout.lines();
    // Finds the last line that starts at or before `at`. With line starts 0, 5 and 9, character 6
    // is on line index 1, because 5 <= 6 but 9 is not.
    auto lineOf = [&lines](size_t at) {
        size_t line = 0;
        while (line + 1 < lines.size() && static_cast<size_t>(lines[line + 1].startCharIdx) <= at)
            ++line;
        return line;
    };
    // The first line is skipped because no break comes before it.
    for (size_t i = 1; i < lines.size(); ++i) {
        const auto s = static_cast<size_t>(lines[i].startCharIdx);
        // A start of 0 has no character before it for the newline test below, and a start at the
        // text's end, as an empty last line has, has no character to test.
        if (s == 0 || s >= text.size() || !IsLineStartProhibited(text[s])) continue;
        facts.prohibitedStarts.push_back(
            {static_cast<int32_t>(i + 1), Utf16ToUtf8(text.substr(s, 1)), text[s - 1] == u'\n'});
    }
    if (!facts.choice) return;
    int32_t answer = 0;
    // Letters are counted in text order and the scan stops after AnswerLetterCount of them, so
    // later ones are taken as plain text. The answer number stored below counts from 0, the line
    // number from 1.
    for (size_t at = 0; at < text.size() && answer < AnswerLetterCount; ++at) {
        if (AnswerLetterSlot(text[at]) < 0) continue;
        const size_t line = lineOf(at);
        // The first answer has none before it whose span the missing indent would cut.
        if (answer > 0 && static_cast<size_t>(lines[line].startCharIdx) == at)
            facts.bareAnswers.push_back(
                {Utf16ToUtf8(text.substr(at, 1)), answer, static_cast<int32_t>(line + 1)});
        ++answer;
    }
}

// Each non-empty text of the loaded rows, laid out in its screen's box.
static void readPages(Engine& engine, const ScenarioManager& display, LoadedStory& story) {
    TextGenerator layout;
    for (int32_t screen = 0; screen < 2; ++screen) {
        TextWidget* widget = engine.FindComponent<TextWidget>(GameLayout::TextPaths[screen]);
        // A screen without its text widget adds no pages, since there is no box to measure
        // against.
        if (!widget) continue;
        const TextSettings settings = widget->Settings();
        // Pages are stored screen by screen, all of screen 0 before screen 1. scenarioRows is
        // capped at DataNumMax, the number of answer lists made for each screen, which keeps the
        // answer lookup below in range.
        for (int32_t page = 0; page < story.scenarioRows; ++page) {
            const std::u16string& text = display.PageText(page, screen);
            if (text.empty()) continue;
            const auto& row = display.scenarioData[static_cast<size_t>(page)];
            ScenarioPageText facts;
            facts.page = page;
            facts.screen = screen;
            // Has to be set before readLineStarts, which looks for answer letters only on choice
            // pages.
            facts.choice = (screen == 0 ? row.dispType_Up : row.dispType_Down) ==
                           ScenarioManager::DispType::Select;
            facts.text = Utf16ToUtf8(text);
            facts.answers =
                static_cast<int32_t>(story.answers[screen][static_cast<size_t>(page)].size());
            // The measuring comes first because the line count, the height and readLineStarts all
            // read its result from `layout`.
            layout.Measure(text, settings);
            facts.lines = static_cast<int32_t>(layout.lines().size());
            // Dividing by pixelsPerUnit brings the height into the unit of the box height: at 2
            // pixels per unit, 300 becomes 150.
            facts.height = layout.contentHeight() / settings.pixelsPerUnit;
            facts.boxHeight = settings.height;
            readLineStarts(layout, text, facts);
            story.pages.push_back(std::move(facts));
        }
    }
}

static void readSoundTable(Engine& engine, bool bgm, LoadedStory& story) {
    MediaTableFacts& facts = bgm ? story.bgm : story.se;
    facts.kind = bgm ? "BGM" : "SE";
    facts.clipFolder = bgm ? BgmClipFolder : SeClipFolder;
    Result<std::optional<TextFile>> text =
        engine.resources().LoadText(bgm ? SoundManager::BgmTablePath : SoundManager::SeTablePath);
    // The table is read again here only for its file name; the rows come from the running
    // SoundManager. The first test is for a failed read, the second for a read that gave no file.
    if (text && *text) facts.file = (*text)->fileName;
    if (const SoundManager* sound = engine.FindComponent<SoundManager>("SoundManager")) {
        if (bgm)
            for (const auto& row : sound->bgmData)
                facts.names.push_back(row.fileName);
        else
            for (const auto& row : sound->seData)
                facts.names.push_back(row.fileName);
    }
    if (const AudioManager* audio = AudioManager::Instance(engine))
        for (const auto& [name, clip] : bgm ? audio->bgmDict : audio->seDict)
            facts.clips.push_back(name);
    // The ticket scene plays its sound effect by name, not through the SE table.
    if (!bgm) facts.playedByName.push_back(GamePlayManager::TicketSE);
    const std::set<std::string> clips(facts.clips.begin(), facts.clips.end());
    // Empty names stay in `names`, so positions there still match table rows, but get no reason. A
    // name used by several rows has one entry in the map.
    for (const std::string& name : facts.names)
        if (!name.empty() && !clips.count(name))
            facts.whyMissing[name] =
                WhyNoClipFile(engine.resources(), facts.clipFolder, name, false);
}

// The background table and the names of it that have a picture file.
static void readImageTable(Engine& engine, LoadedStory& story) {
    const GraphicManager* graphics = engine.FindComponent<GraphicManager>("GraphicManager");
    if (!graphics) return;
    MediaTableFacts& facts = story.bg;
    facts.kind = "image";
    facts.pictures = true;
    facts.clipFolder = "Image/bg";
    Result<std::optional<TextFile>> table =
        engine.resources().LoadText(GraphicManager::GraphicTablePath);
    if (table && *table) facts.file = (*table)->fileName;
    facts.screenWidth = static_cast<int32_t>(GameLayout::ScreenWidth);
    facts.screenHeight = static_cast<int32_t>(GameLayout::ScreenHeight);
    for (const auto& row : graphics->graphicData) {
        // Taken before the push, so it is the index of this row. `names` and `fits` grow together,
        // one entry for each row, even a row without a file name.
        const int32_t num = static_cast<int32_t>(facts.names.size());
        facts.names.push_back(row.fileName.value_or(""));
        facts.fits.push_back(PictureFitName(row.fit.value_or(graphics->pictureFit)));
        // The row has text in its fit field that gave no fit. The line above has already recorded
        // the manager's default fit for it, and the text is kept here under the row's index.
        if (!row.fitField.empty() && !row.fit) facts.unknownFits[num] = row.fitField;
        if (!row.fileName || row.fileName->empty()) continue;
        std::optional<std::filesystem::path> file =
            engine.resources().FindPicture(GraphicManager::ImageFolder + *row.fileName);
        // A name without a picture stays in `names` but is absent from `clips` and `files`.
        if (!file) continue;
        facts.clips.push_back(*row.fileName);
        facts.files[*row.fileName] = *file;
    }
}

// Called through the story input, with the LoadedStory as context. A page or screen out of range
// gives an empty list, which also covers a story whose answers were never filled.
static std::vector<std::string> answersOf(const void* context, int32_t page, int32_t screen) {
    const LoadedStory& story = *static_cast<const LoadedStory*>(context);
    if (screen < 0 || screen > 1 || page < 0) return {};
    const auto& pages = story.answers[screen];
    return static_cast<size_t>(page) < pages.size() ? pages[static_cast<size_t>(page)]
                                                    : std::vector<std::string>{};
}

Result<std::unique_ptr<LoadedStory>> LoadStory(const std::filesystem::path& gameDir,
                                               StoryLogListener onLog) {
    std::error_code ec;
    // The overload with an error code does not throw, so a folder that cannot be examined takes
    // the same way out as one that is not there.
    if (!std::filesystem::is_directory(gameDir, ec))
        return Fail("game folder " + gameDir.string() + " cannot be read");
    GameConfig config = TRY(GameConfig::Load(gameDir));

    auto story = std::make_unique<LoadedStory>();
    story->japaneseLineBreaks = config.lineBreakRule == LineBreakRule::Japanese;
    // The table reader tells each problem once a process; each load reads the folder afresh.
    TableReader::ForgetReported();
    // This state belongs to the classes, not to the engine below, so it would carry over from an
    // earlier load. Clearing it here also covers a load that returned early and never reached the
    // reset at the end.
    ScriptManager::ResetClassState();
    PlayData::ResetClassState();
    Engine engine(MakeHeadlessPlatform(GameLayout::CanvasWidth, GameLayout::CanvasHeight),
                  std::make_unique<Resources>(gameDir), PrefStore::InMemory());
    engine.log().toStandardError = false;
    // Set before the scenes are registered and started, so that what the loaders report on the way
    // reaches the caller's listener.
    engine.log().listener = std::move(onLog);
    TRY(RegisterGameScenes(engine, config));
    // Starting the scene creates the components that the FindComponent calls below look for, so
    // nothing can be gathered before it.
    if (!engine.StartScene(GameLayout::TitleScene))
        return Fail(gameDir.string() + ": the game has no title scene");

    ScenarioManager* display = engine.FindComponent<ScenarioManager>("ScenarioManager");
    // The lists are indexed by screen, then page, and filled up to DataNumMax whatever the table's
    // length. Without a display they stay empty and no pages are read.
    if (display)
        for (int32_t screen = 0; screen < 2; ++screen)
            for (int32_t page = 0; page < ScenarioManager::DataNumMax; ++page)
                story->answers[screen].push_back(ChoiceAnswers(display->PageText(page, screen)));

    {
        // The loader reported the table's problems already.
        Result<std::optional<TextFile>> text =
            engine.resources().LoadText(ScenarioManager::ScenarioTablePath);
        story->scenarioFile = std::string(ScenarioManager::ScenarioTablePath) + ".csv";
        if (text && *text) {
            story->scenarioFile = (*text)->fileName;
            // Rows beyond DataNumMax are not counted: if the limit were 100, a table of 120 rows
            // would give 100.
            story->scenarioRows = static_cast<int32_t>(
                std::min<size_t>(SplitTableRows((*text)->text).size(),
                                 static_cast<size_t>(ScenarioManager::DataNumMax)));
        }
    }
    if (display) readPages(engine, *display, *story);
    readImageTable(engine, *story);
    readSoundTable(engine, true, *story);
    readSoundTable(engine, false, *story);
    for (int32_t chapter = 0; chapter < ScriptManager::ChapterNum; ++chapter) {
        const std::string path = GameLayout::ChapterScriptPath(chapter);
        Result<std::optional<TextFile>> text = engine.resources().LoadText(path);
        // A name for messages about a chapter that does not load; the real file name replaces it
        // below. Such a chapter keeps its present flag unset and has no rows.
        story->scriptFiles[chapter] = path + ".csv";
        if (!text || !*text) continue;
        story->scriptFiles[chapter] = (*text)->fileName;
        story->input.chapterPresent[chapter] = true;
        // Each chapter is loaded into the same scriptData, so its rows have to be copied out
        // before the next pass.
        ScriptManager::LoadScriptDataCsv(path);
        // The smaller of the file's row count and the loader's limit, so the copy does not run on
        // into entries of the shared table that this file did not fill.
        size_t rows = std::min<size_t>(SplitTableRows((*text)->text).size(),
                                       static_cast<size_t>(ScriptManager::loadedRowLimit));
        for (size_t i = 0; i < rows; ++i) {
            const ScriptManager::ScriptData& data = ScriptManager::scriptData[i];
            StoryRow row;
            row.command = data.commandNum;
            row.arg1 = data.arg1;
            row.arg2 = data.arg2;
            row.arg3 = data.arg3;
            row.f_arg1 = data.f_arg1;
            row.jump[0] = data.jump1;
            row.jump[1] = data.jump2;
            row.jump[2] = data.jump3;
            row.jump[3] = data.jump4;
            story->input.chapters[chapter].push_back(row);
        }
    }
    story->input.answersOf = answersOf;
    // The pointer stays valid when the unique_ptr is moved, because the story itself does not
    // move. A copy of the LoadedStory would still point at the first one.
    story->input.context = story.get();
    // Taken after the last table is read, so that problems in the chapter scripts are included.
    story->failedTables = TableReader::FailedFiles();
    story->tableNotes = TableReader::Notes();
    ScriptManager::ResetClassState();
    return story;
}

} // namespace tsuzuri
