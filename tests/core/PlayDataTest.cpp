/*
 * Checks what PlayData reads and stores in the preferences: parameters, chapter, play and clear
 * counts, tickets, language and the time of the last advert, along with the quit dialog. The
 * fixture's start() acts as one run of the program: it takes `store` as the saved preferences,
 * loads a scene holding a PlayData object and records each write and log message from then on. A
 * test fills `store` and `now` before start() and acts through `pd` afterwards. Since start()
 * leaves an empty `store` behind, a test that wants values to survive a restart copies them over
 * itself.
 */
#include "core/PlayData.h"
#include "core/GameLayout.h"
#include "platform/headless/HeadlessPlatform.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

using namespace tsuzuri;

namespace {

// Remembers the labels it was given, so a test can see them.
class RecordingDialog : public HeadlessDialog {
public:
    // Keeps a copy for the test and still passes the labels on, so the headless dialog behaves as
    // usual.
    void SetLabels(const DialogLabels& given) override {
        labels = given;
        HeadlessDialog::SetLabels(given);
    }
    // Empty until the game sets them, so the label checks cannot pass by default.
    DialogLabels labels{.decide = "", .cancel = "", .close = ""};
    int shown = 0;
    void ShowYesNo(const std::string& message, std::function<void(bool)> answered) override {
        // Counts openings, which IsOpen alone cannot show once a dialog has been closed or opened
        // twice.
        ++shown;
        HeadlessDialog::ShowYesNo(message, std::move(answered));
    }
};

// Times in these tests are whole numbers of ticks, so sums and differences are exact.
constexpr int64_t Second = WallClock::TicksPerSecond;
// 2024-01-01 00:00:00 UTC.
constexpr int64_t Jan2024 = 638'396'640'000'000'000;

// One recorded preference write. Comparison covers the key, the kind of value and the value, so an
// integer 1 and a string "1" differ.
struct Write {
    std::string key;
    PrefValue value;
    bool operator==(const Write&) const = default;
};

// Lets a failed comparison print its writes in readable form; strings are quoted to set them apart
// from integers.
std::ostream& operator<<(std::ostream& out, const Write& w) {
    out << w.key << '=';
    if (const int32_t* n = std::get_if<int32_t>(&w.value)) return out << *n;
    return out << '"' << std::get<std::string>(w.value) << '"';
}

class PlayDataTest : public ::testing::Test {
protected:
    // Class state outlives the objects, so without this a test would begin with what the test
    // before it left behind.
    void SetUp() override { PlayData::ResetClassState(); }

    // A fresh run of the program over `store`: scene "s" carries the "PlayData" object.
    void start(EngineSettings settings = {}, const char* input = "") {
        // The old engine and the objects it owns go before the class state is reset, so their
        // destruction cannot touch the state of the new run.
        engine.reset();
        PlayData::ResetClassState();
        Result<InputScript> script = InputScript::Parse(input, "input", GameLayout::InputButtons);
        ASSERT_TRUE(script) << script.error();
        Platform platform = MakeHeadlessPlatform(GameLayout::CanvasWidth, GameLayout::CanvasHeight,
                                                 1.0f / 60, std::move(*script));
        auto made = std::make_unique<RecordingDialog>();
        // The engine will own the dialog, so its address is noted before the move. It is valid
        // until the next start().
        dialog = made.get();
        platform.dialog = std::move(made);
        engine = std::make_unique<Engine>(std::move(platform), std::make_unique<Resources>("."),
                                          std::move(store), std::move(settings));
        // The engine has taken the store, which leaves this pointer null. A new empty one lets the
        // test prepare the next run and keeps the values of this run out of it.
        store = PrefStore::InMemory();
        engine->log().toStandardError = false;
        engine->log().listener = [this](LogLevel level, std::string_view message) {
            logs.emplace_back(level, std::string(message));
        };
        // The engine's own handler is kept and called after the recording, so a write is still
        // handled as it would be without the test.
        auto traced = engine->prefs().onWrite;
        engine->prefs().onWrite = [this, traced](std::string_view key, const PrefValue& value) {
            writes.push_back({std::string(key), value});
            traced(key, value);
        };
        // The clock stands still at `now`, so stored times can be compared exactly.
        engine->wallClock().SetFixedNow(now);
        engine->RegisterScene(
            "s", [](Scene& scene) { scene.CreateObject("PlayData").AddComponent<PlayData>(); });
        // Cleared right before the scene starts, so the lists hold what PlayData does in its
        // start-up and nothing from the setup or an earlier run.
        writes.clear();
        logs.clear();
        ASSERT_TRUE(engine->StartScene("s"));
        // Found after the scene has started, because the object does not exist before that.
        pd = engine->Find("PlayData")->GetComponent<PlayData>();
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine->RunFrame();
    }
    // These are the preferences of the current run; `store` belongs to the next one.
    PrefStore& prefs() { return engine->prefs(); }
    std::vector<std::string> linesAt(LogLevel level) const {
        std::vector<std::string> lines;
        for (const auto& [l, message] : logs)
            if (l == level) lines.push_back(message);
        return lines;
    }

    std::unique_ptr<PrefStore> store = PrefStore::InMemory(); // what the next run starts with
    int64_t now = Jan2024;
    std::vector<Write> writes;
    std::vector<std::pair<LogLevel, std::string>> logs;
    // Declared after what its listeners fill, so it is destroyed first.
    std::unique_ptr<Engine> engine;
    // Both pointers refer to objects inside the engine and are set again by each start().
    RecordingDialog* dialog = nullptr;
    PlayData* pd = nullptr;
};

std::string parameterKey(int slot) {
    return "Parameter" + std::to_string(slot);
}

} // namespace

// With no PlayCount stored, the run counts as the first. It writes 30 parameters, the chapter and
// the count, 32 writes in this order.
TEST_F(PlayDataTest, FirstRunStoresParametersChapterAndCountOnly) {
    start();
    std::vector<Write> expected;
    for (int i = 0; i < 30; ++i)
        expected.push_back({parameterKey(i), 0});
    expected.push_back({"StartCsv", 1});
    expected.push_back({"PlayCount", 1});
    EXPECT_EQ(writes, expected);

    EXPECT_EQ(pd->GetPlayCount(), 1);
    EXPECT_EQ(pd->GetStartCsvNumber(), 1);
    EXPECT_EQ(pd->GetClearCount(), 0);
    // Two tickets is the value for a missing key; the loop below checks that reading it stores
    // nothing.
    EXPECT_EQ(pd->GetPlayerCoin(), 2);
    EXPECT_FALSE(pd->IsLanguageEnglish());
    EXPECT_EQ(pd->accessTime, now);
    for (const char* absent : {"Coin", "Language", "PlayTime", "ClearCount"})
        EXPECT_FALSE(prefs().HasKey(absent)) << absent;
}

// A stored PlayCount marks a later run: the values are read as they are and the count alone is
// written. The parameters include a negative and a large one, and slot 1, which was never stored,
// reads as 0.
TEST_F(PlayDataTest, SecondRunReadsEverythingAndWritesOnlyTheCount) {
    store->SetInt("PlayCount", 1);
    store->SetInt("Parameter0", 5);
    store->SetInt("Parameter7", -4);
    store->SetInt("Parameter29", 70000);
    store->SetInt("StartCsv", 4);
    store->SetInt("Coin", 7);
    store->SetInt("ClearCount", 3);
    store->SetInt("Language", 1);
    store->SetString("PlayTime", PlayData::EncodePlayTime(Jan2024 - 90 * Second));
    start();

    EXPECT_EQ(writes, (std::vector<Write>{{"PlayCount", 2}}));
    EXPECT_EQ(pd->GetPlayCount(), 2);
    EXPECT_EQ(pd->GetStartCsvNumber(), 4);
    EXPECT_EQ(pd->GetParameter(0), 5);
    EXPECT_EQ(pd->GetParameter(7), -4);
    EXPECT_EQ(pd->GetParameter(29), 70000);
    EXPECT_EQ(pd->GetParameter(1), 0);
    EXPECT_EQ(pd->GetPlayerCoin(), 7);
    EXPECT_EQ(pd->GetClearCount(), 3);
    EXPECT_TRUE(pd->IsLanguageEnglish());
    EXPECT_EQ(pd->accessTime, Jan2024 - 90 * Second);
}

// The chapter is set to 1 only by a first run. Here the count says the game was played before, so
// the missing chapter reads as 0.
TEST_F(PlayDataTest, CountWithoutChapterStartsFromChapterZero) {
    store->SetInt("PlayCount", 3);
    start();
    EXPECT_EQ(pd->GetStartCsvNumber(), 0);
    EXPECT_EQ(writes, (std::vector<Write>{{"PlayCount", 4}}));
}

// Adding 1 to the largest 32-bit value would overflow, so both counts must stay where they are.
TEST_F(PlayDataTest, CountsAtTheTopOfTheRangeStayThere) {
    constexpr int32_t Top = std::numeric_limits<int32_t>::max();
    store->SetInt("PlayCount", Top);
    store->SetInt("ClearCount", Top);
    start();
    pd->AddClearCount();
    EXPECT_EQ(pd->GetPlayCount(), Top);
    EXPECT_EQ(pd->GetClearCount(), Top);
}

// The object from the first load survives the scene change, and the copy made by the second load
// gives way to it. A copy that ran its start-up would raise PlayCount to 2 and write it.
TEST_F(PlayDataTest, SceneReloadDiscardsTheNewCopyBeforeItReadsAnything) {
    start();
    PlayData* live = pd;
    live->SetParameter(5, 9);
    writes.clear();

    ASSERT_TRUE(engine->LoadScene("s"));
    // After one frame the copy is marked as discarded but still exists, which is the one moment it
    // can be examined.
    frames(1);
    PlayData* copy = nullptr;
    // Find returns the surviving object, so the copy has to be looked for among the new scene's
    // roots.
    for (const auto& root : engine->activeScene()->roots())
        if (root->name() == "PlayData") copy = root->GetComponent<PlayData>();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, live);
    EXPECT_TRUE(copy->object().discarded());
    EXPECT_EQ(copy->GetPlayCount(), 0); // it read nothing
    EXPECT_EQ(engine->Find("PlayData")->GetComponent<PlayData>(), live);

    frames(1); // the copy is gone now
    EXPECT_EQ(engine->Find("PlayData")->GetComponent<PlayData>(), live);
    EXPECT_TRUE(writes.empty());
    EXPECT_EQ(prefs().GetInt("PlayCount"), 1);
    EXPECT_EQ(live->GetPlayCount(), 1);
    EXPECT_EQ(live->GetParameter(5), 9);
}

// Adding caps the count at 99 and stores it each time. Reducing either takes the whole amount or
// refuses with -1, storing nothing and leaving the count alone. For example, 3 from the default 2
// is refused, while 2 from 2 gives 0.
TEST_F(PlayDataTest, TicketsStopAtTheCapAndRefuseToGoBelowZero) {
    enum Op { Add, Reduce };
    struct Case {
        // Empty means the key is absent, so the count starts from the default of 2.
        std::optional<int32_t> stored;
        Op op;
        int32_t coins;
        int32_t result;
        int32_t held;
        // Empty means that no write is expected.
        std::optional<int32_t> written;
    };
    constexpr int32_t Top = std::numeric_limits<int32_t>::max();
    const Case cases[] = {
        {98, Add, 1, 99, 99, 99},
        {99, Add, 1, 99, 99, 99}, // stored again although unchanged
        {99, Add, 0, 99, 99, 99},
        {150, Add, 1, 99, 99, 99}, // a stored count above the cap holds until the next add
        {Top, Add, 1, 99, 99, 99},
        {std::nullopt, Add, 1, 3, 3, 3},
        {1, Reduce, 1, 0, 0, 0},
        {0, Reduce, 1, -1, 0, std::nullopt},
        {std::nullopt, Reduce, 3, -1, 2, std::nullopt},
        {std::nullopt, Reduce, 2, 0, 0, 0},
    };
    // Each case is a fresh run, so a ticket count from one case cannot reach the next.
    for (const Case& c : cases) {
        if (c.stored) store->SetInt("Coin", *c.stored);
        start();
        writes.clear();
        int32_t result = c.op == Add ? pd->AddPlayerCoins(c.coins) : pd->ReducePlayerCoins(c.coins);
        std::string where = (c.op == Add ? "add " : "reduce ") + std::to_string(c.coins) + " at " +
                            (c.stored ? std::to_string(*c.stored) : "absent");
        EXPECT_EQ(result, c.result) << where;
        EXPECT_EQ(pd->GetPlayerCoin(), c.held) << where;
        std::vector<Write> expected;
        if (c.written) expected.push_back({"Coin", *c.written});
        EXPECT_EQ(writes, expected) << where;
    }
}

// The logged number is 600 minus the whole seconds gone by, and an advert is allowed once it
// reaches 0. With 599.9 seconds gone, 599 count and 1 is left; with 3720 gone the result is 600 -
// 3720 = -3120.
TEST_F(PlayDataTest, AdvertWaitCountsWholeSecondsSinceTheLastAdvert) {
    struct Case {
        int64_t ticksAgo;
        const char* logged;
        bool enabled;
    };
    const Case cases[] = {
        {599 * Second, "sec=1", false},
        {599 * Second + Second * 9 / 10, "sec=1", false}, // a part second does not count
        {600 * Second, "sec=0", true},
        {(3600 + 120) * Second, "sec=-3120", true},
    };
    for (const Case& c : cases) {
        start();
        pd->InitViewAdsTime();
        EXPECT_EQ(prefs().GetString("PlayTime"), PlayData::EncodePlayTime(now));
        // Moves the clock after the advert time was stored, so the difference is exactly the
        // case's ticks.
        engine->wallClock().SetFixedNow(now + c.ticksAgo);
        logs.clear();
        EXPECT_EQ(pd->IsEnableAdsDisp(), c.enabled) << c.logged;
        EXPECT_EQ(linesAt(LogLevel::Info), std::vector<std::string>{c.logged});
    }
}

TEST_F(PlayDataTest, AdvertTimeSurvivesARestart) {
    start();
    pd->InitViewAdsTime();
    // Carries the saved time over by hand, since start() begins with an empty store. The play
    // count goes with it, as it would in a real second run.
    store->SetString("PlayTime", prefs().GetString("PlayTime"));
    store->SetInt("PlayCount", 1);
    // start() sets the clock from `now`, so the second run takes place 599 seconds later, one
    // second short of the wait.
    now += 599 * Second;
    start();
    EXPECT_EQ(pd->accessTime, Jan2024);
    EXPECT_FALSE(pd->IsEnableAdsDisp());
}

// The mark is the top bit, so the number read as signed is the ticks minus 2^63; ticks of 0 become
// the lowest 64-bit value. The last case fills all 62 bits below the mark's two-bit field.
// Decoding takes the mark off again.
TEST(PlayDataPlayTime, EncodesTheLocalMarkAndTheUtcTicks) {
    struct Case {
        int64_t ticks;
        const char* text;
    };
    const Case cases[] = {
        {0, "-9223372036854775808"},
        {Jan2024, "-8584975396854775808"},
        {0x3FFFFFFFFFFFFFFF, "-4611686018427387905"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlayData::EncodePlayTime(c.ticks), c.text);
        // Starts at a value that no case expects, so a decode that reports success without storing
        // a result is noticed.
        int64_t decoded = -1;
        ASSERT_TRUE(PlayData::DecodePlayTime(c.text, decoded)) << c.text;
        EXPECT_EQ(decoded, c.ticks) << c.text;
    }
    int64_t decoded = -1;
    ASSERT_TRUE(PlayData::DecodePlayTime("12345", decoded)); // no mark: the low bits still count
    EXPECT_EQ(decoded, 12345);
}

// The whole text must be one number: blanks, trailing characters and fractions are refused. The
// last two texts lie one step outside the signed 64-bit range at either end.
TEST(PlayDataPlayTime, RejectsAnythingButOneSigned64BitInteger) {
    for (const char* text : {"", "-", "abc", "12x", " 12", "12 ", "1.5", "9223372036854775808",
                             "-9223372036854775809"}) {
        // A failed decode must leave the caller's variable alone, and 7 shows whether it did.
        int64_t decoded = 7;
        EXPECT_FALSE(PlayData::DecodePlayTime(text, decoded)) << '"' << text << '"';
        EXPECT_EQ(decoded, 7) << '"' << text << '"';
    }
}

// A bad value must not stop the game. The time falls back to the present, and the warning names
// both the key and the text found there.
TEST_F(PlayDataTest, UnparsablePlayTimeIsTakenAsNowWithOneWarning) {
    store->SetInt("PlayCount", 1);
    store->SetString("PlayTime", "yesterday");
    start();
    EXPECT_EQ(pd->accessTime, now);
    std::vector<std::string> warnings = linesAt(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("PlayTime"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("yesterday"), std::string::npos) << warnings[0];
    EXPECT_EQ(prefs().GetString("PlayTime"), "yesterday"); // reading never writes
}

TEST_F(PlayDataTest, LanguageFollowsTheSystemUntilFlipped) {
    // French counts as English here too, and following the system stores nothing, so a later
    // change of the system language still takes effect.
    for (const char* system : {"French", "English"}) {
        start(EngineSettings{.systemLanguage = system});
        EXPECT_TRUE(pd->IsLanguageEnglish()) << system;
        EXPECT_FALSE(prefs().HasKey("Language")) << system;
    }
    pd->FlipLanguageSetting();
    EXPECT_FALSE(pd->IsLanguageEnglish());
    pd->FlipLanguageSetting();
    EXPECT_TRUE(pd->IsLanguageEnglish());
    // The last start() was a first run with its 32 writes, 30 parameters plus chapter and count,
    // so the two flips are numbers 32 and 33.
    EXPECT_EQ(writes.size(), 32u + 2u);
    EXPECT_EQ(writes[32], (Write{"Language", 0}));
    EXPECT_EQ(writes[33], (Write{"Language", 1}));

    // The stored language must win over the system's, which is why the system is set to Japanese
    // here.
    store->SetInt("PlayCount", 1);
    store->SetInt("Language", 5); // any value but 0 is English
    start(EngineSettings{.systemLanguage = "Japanese"});
    EXPECT_TRUE(pd->IsLanguageEnglish());
    pd->FlipLanguageSetting();
    // A flip stores 0 for a language that counted as English, whatever number was there. The
    // default of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(prefs().GetInt("Language", -1), 0);
}

// Slots 0 and 29 are the two ends of the array. Each call gives one write, in call order, and the
// second AddClearCount builds on the first.
TEST_F(PlayDataTest, SettersStoreOneKeyEach) {
    start();
    writes.clear();
    pd->SetParameter(0, 3);
    pd->SetParameter(29, -8);
    pd->SetStartCsvNumber(5);
    pd->AddClearCount();
    pd->AddClearCount();
    EXPECT_EQ(writes, (std::vector<Write>{{"Parameter0", 3},
                                          {"Parameter29", -8},
                                          {"StartCsv", 5},
                                          {"ClearCount", 1},
                                          {"ClearCount", 2}}));
    EXPECT_EQ(pd->GetParameter(0), 3);
    EXPECT_EQ(pd->GetParameter(29), -8);
    EXPECT_EQ(pd->GetStartCsvNumber(), 5);
    EXPECT_EQ(pd->GetClearCount(), 2);
}

TEST_F(PlayDataTest, SlotOutsideTheArrayIsReportedAndIgnored) {
    start();
    writes.clear();
    // The nearest slots outside either end, one further up, and the lowest integer, which would go
    // wrong if the slot were negated.
    for (int32_t slot : {-1, 30, 31, std::numeric_limits<int32_t>::min()}) {
        logs.clear();
        pd->SetParameter(slot, 5);
        // An invalid slot reads as 0 and adds its own error, so each round leaves one message from
        // the setter and one from the getter.
        EXPECT_EQ(pd->GetParameter(slot), 0);
        std::string n = std::to_string(slot);
        EXPECT_EQ(linesAt(LogLevel::Error),
                  (std::vector<std::string>{
                      "PlayData.SetParameter: parameter slot " + n + " is outside 0 to 29",
                      "PlayData.GetParameter: parameter slot " + n + " is outside 0 to 29"}));
    }
    // The rejected values never reached the preferences.
    EXPECT_TRUE(writes.empty());
}

// Android opens the dialog on the back key and quits on "yes" alone; on Linux the same key does
// nothing. The result is logged as True or False for either answer.
TEST_F(PlayDataTest, BackKeyOpensTheQuitDialogOnAndroidOnly) {
    struct Case {
        const char* platform;
        const char* answer;
        bool opened;
        const char* result;
        bool quits;
    };
    const Case cases[] = {
        {"android", "dialog:no", true, "result:False", false},
        {"android", "dialog:yes", true, "result:True", true},
        {"linux", nullptr, false, nullptr, false},
    };
    for (const Case& c : cases) {
        // The back key comes at frame 1 and the answer at frame 3, so the dialog can be examined
        // while it waits in between.
        std::string input = "1 key:back\n";
        // Linux gets no answer line because no dialog opens there.
        if (c.answer) input += std::string("3 ") + c.answer + "\n";
        start(EngineSettings{.platform = c.platform}, input.c_str());
        // Enough frames for the back key to act, but not for the answer to arrive.
        frames(2);
        RecordingDialog& dialog = *this->dialog;
        EXPECT_EQ(dialog.shown, c.opened ? 1 : 0) << c.platform;
        EXPECT_EQ(dialog.IsOpen(), c.opened) << c.platform;
        if (c.opened) {
            EXPECT_EQ(dialog.message(), "アプリを終了しますか？");
            EXPECT_EQ(dialog.labels.decide, "Yes");
            EXPECT_EQ(dialog.labels.cancel, "No");
            EXPECT_EQ(dialog.labels.close, "Close");
        }
        // Drops messages from start-up and opening, so the comparison below sees just the logged
        // answer.
        logs.clear();
        frames(3);
        EXPECT_FALSE(dialog.IsOpen()) << c.platform;
        std::vector<std::string> expected;
        if (c.result) expected.push_back(c.result);
        EXPECT_EQ(linesAt(LogLevel::Info), expected) << c.platform;
        EXPECT_EQ(engine->quitRequested(), c.quits) << c.platform;
        // Still the same count after the answer: closing the dialog does not open another.
        EXPECT_EQ(dialog.shown, c.opened ? 1 : 0) << c.platform;
    }
}
