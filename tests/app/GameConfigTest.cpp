/*
 * Checks how game.json becomes a GameConfig: first the text alone through Parse, then a real file
 * through Load. Parse tests hand over a JSON literal and look either at the fields of the result
 * or at the exact error text, which begins with "game.json: " and, where a key is at fault, gives
 * its full path. The refusals are mostly rows of one table run by a single parameterised test.
 * Load tests write their file into a temporary folder of their own, and cover what the text cannot
 * show: a missing file, a byte order mark, file kinds, size and permissions.
 */
#include "app/GameConfig.h"
#include "tests/support/PermissionBits.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

using namespace tsuzuri;

namespace {

TEST(GameConfigTest, EmptyObjectGivesTheDefaults) {
    Result<GameConfig> config = GameConfig::Parse("{}");
    ASSERT_TRUE(config) << config.error();
    EXPECT_EQ(config->title, "Tsuzuri");
    EXPECT_EQ(config->MaxSE, 10);
    // The clip lists are optionals, so a list left out reads as false here, while a given but
    // empty list is present with no names.
    EXPECT_FALSE(config->BGMList);
    EXPECT_FALSE(config->SEList);
    EXPECT_EQ(config->SnapName, "ScreenShot");
    EXPECT_FLOAT_EQ(config->BlinkPeriod, 3.0f);
    EXPECT_FLOAT_EQ(config->BlinkDispTime, 0.25f);
    EXPECT_EQ(config->font, "");
    // A scene can be asked for although the text has no "scenes" key; it then answers with its own
    // defaults.
    EXPECT_FALSE(config->Scene("main").DebugMode);
    EXPECT_EQ(config->Scene("main").StartScriptNumber, 0);
}

TEST(GameConfigTest, EveryKeyIsRead) {
    Result<GameConfig> config = GameConfig::Parse(R"({
        "id": "spring-day.2",
        "title": "綴り",
        "scenes": { "title": { "StartScriptNumber": 0 },
                    "main": { "DebugMode": true, "StartScriptNumber": 3 } },
        "MaxSE": 4, "BGMList": ["a", "b"], "SEList": [],
        "SnapName": "Shot", "BlinkPeriod": 2, "BlinkDispTime": 0.5, "font": "Fonts/f.otf",
        "confirmQuit": false, "readerLanguage": "en"
    })");
    ASSERT_TRUE(config) << config.error();
    EXPECT_EQ(config->id, "spring-day.2");
    EXPECT_EQ(config->title, "綴り");
    EXPECT_TRUE(config->Scene("main").DebugMode);
    EXPECT_EQ(config->Scene("main").StartScriptNumber, 3);
    // The "title" scene gives only a StartScriptNumber, so its DebugMode must stay at the default
    // even though "main" sets it to true in the same object.
    EXPECT_FALSE(config->Scene("title").DebugMode);
    EXPECT_EQ(config->MaxSE, 4);
    EXPECT_EQ(config->BGMList, (std::vector<std::string>{"a", "b"}));
    ASSERT_TRUE(config->SEList);
    EXPECT_TRUE(config->SEList->empty()); // an empty list is not an absent one
    EXPECT_EQ(config->SnapName, "Shot");
    EXPECT_FLOAT_EQ(config->BlinkPeriod, 2.0f);
    EXPECT_FLOAT_EQ(config->BlinkDispTime, 0.5f);
    EXPECT_EQ(config->font, "Fonts/f.otf");
    // The value is compared as an optional, because a given false has to differ from a key that
    // was left out.
    EXPECT_EQ(config->confirmQuit, std::optional<bool>(false));
    EXPECT_EQ(config->readerLanguage, "en");
}

// The reading settings beyond the defaults: each value, and what a wrong one says.
TEST(GameConfigTest, TheLineBreakRuleIsReadByName) {
    EXPECT_EQ(GameConfig::Parse("{}")->lineBreakRule, LineBreakRule::Basic);
    const std::pair<const char*, LineBreakRule> good[] = {
        {R"({"lineBreakRule": "basic"})", LineBreakRule::Basic},
        {R"({"lineBreakRule": "japanese"})", LineBreakRule::Japanese},
    };
    for (const auto& [json, rule] : good) {
        Result<GameConfig> config = GameConfig::Parse(json);
        ASSERT_TRUE(config) << config.error();
        EXPECT_EQ(config->lineBreakRule, rule) << json;
    }
    // Three ways to miss: the wrong case, a number instead of a text, and an unknown name. All
    // give the one message that lists the names, so a wrong type has no wording of its own here,
    // unlike "pictureFit" in the table below.
    for (const char* json : {R"({"lineBreakRule": "Japanese"})", R"({"lineBreakRule": 1})",
                             R"({"lineBreakRule": "jis"})"}) {
        Result<GameConfig> config = GameConfig::Parse(json);
        ASSERT_FALSE(config) << json;
        EXPECT_EQ(config.error(), R"(game.json: "lineBreakRule" must be "basic" or "japanese")");
    }
}

TEST(GameConfigTest, PressCuesAreOffUnlessGiven) {
    EXPECT_FALSE(GameConfig::Parse("{}")->pressCues);
    EXPECT_TRUE(GameConfig::Parse(R"({"pressCues": true})")->pressCues);
    // A number is not taken for a truth value, so 1 is refused and not read as true.
    EXPECT_EQ(GameConfig::Parse(R"({"pressCues": 1})").error(),
              R"(game.json: "pressCues" must be true or false)");
}

// One row of the refusal table: the text to parse and the whole error expected. Both pointers
// refer to string literals, which live as long as the program, so gtest may keep copies of a row.
struct BadCase {
    const char* json;
    const char* error;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of BadCase. It
// makes a failing case show its JSON instead of the raw bytes of two pointers.
void PrintTo(const BadCase& c, std::ostream* out) {
    *out << c.json;
}

class GameConfigErrorTest : public ::testing::TestWithParam<BadCase> {};

// Compares the whole message, not a part of it, so a change of wording in the reader has to be
// made in the table too.
TEST_P(GameConfigErrorTest, NamesTheKey) {
    Result<GameConfig> config = GameConfig::Parse(GetParam().json);
    EXPECT_FALSE(config);
    EXPECT_EQ(config.error(), GetParam().error);
}

// Shared by the five bad ids in the table: an empty one, one that starts with a dot, one with a
// slash, one with a letter outside ASCII and one that is too long.
constexpr const char* IdError =
    R"(game.json: "id" must be 1 to 64 letters, digits, '.', '_' or '-', starting with a letter or a digit)";

// Each row breaks one rule, and nested keys are named by their path, as in "scenes.main.Debug" or
// "SEList[1]". Numbers are tried just past their bounds: StartScriptNumber at -1 and 1000 for a
// range of 0 to 999. The MaxSE of 4294967296 is 2 to the power 32, which would become 0 if it were
// cut to 32 bits before the range check. A number too large for a double, such as 1e999, has a
// message of its own that repeats it as written.
INSTANTIATE_TEST_SUITE_P(
    Cases, GameConfigErrorTest,
    ::testing::Values(
        BadCase{R"({"MaxSE": "10"})", R"(game.json: "MaxSE" must be an integer)"},
        BadCase{R"({"MaxSE": 2.5})", R"(game.json: "MaxSE" must be an integer)"},
        BadCase{R"({"MaxSE": -1})",
                R"(game.json: "MaxSE" must be an integer from 0 to 2147483647)"},
        BadCase{R"({"MaxSE": 4294967296})",
                R"(game.json: "MaxSE" must be an integer from 0 to 2147483647)"},
        BadCase{R"({"colour": 1})", R"(game.json: unknown key "colour")"},
        BadCase{R"({"title": null})", R"(game.json: "title" must be a text)"},
        BadCase{R"({"BGMList": "a"})", R"(game.json: "BGMList" must be a list of texts)"},
        BadCase{R"({"SEList": ["a", 2]})", R"(game.json: "SEList[1]" must be a text)"},
        BadCase{R"({"BlinkPeriod": "fast"})", R"(game.json: "BlinkPeriod" must be a number)"},
        BadCase{R"({"pictureFit": "squash"})",
                R"(game.json: "pictureFit" must be "stretch", "fill" or "fit")"},
        BadCase{R"({"pictureFit": 1})", R"(game.json: "pictureFit" must be a text)"},
        BadCase{R"({"BlinkDispTime": 0})",
                R"(game.json: "BlinkDispTime" must be a number greater than 0)"},
        BadCase{R"({"scenes": []})", R"(game.json: "scenes" must be an object)"},
        BadCase{R"({"scenes": {"tilte": {}}})", R"(game.json: unknown key "scenes.tilte")"},
        BadCase{R"({"scenes": {"main": {"Debug": true}}})",
                R"(game.json: unknown key "scenes.main.Debug")"},
        BadCase{R"({"scenes": {"main": {"DebugMode": 1}}})",
                R"(game.json: "scenes.main.DebugMode" must be true or false)"},
        BadCase{R"({"scenes": {"title": {"StartScriptNumber": true}}})",
                R"(game.json: "scenes.title.StartScriptNumber" must be an integer)"},
        BadCase{R"({"scenes": {"main": {"StartScriptNumber": -1}}})",
                R"(game.json: "scenes.main.StartScriptNumber" must be an integer from 0 to 999)"},
        BadCase{R"({"scenes": {"main": {"StartScriptNumber": 1000}}})",
                R"(game.json: "scenes.main.StartScriptNumber" must be an integer from 0 to 999)"},
        BadCase{R"({"BlinkPeriod": 1e999})", R"(game.json: "BlinkPeriod" is out of range (1e999))"},
        BadCase{R"({"scenes": {"main": {"StartScriptNumber": -1e999}}})",
                R"(game.json: "scenes.main.StartScriptNumber" is out of range (-1e999))"},
        BadCase{R"({"SEList": ["a", 1e999]})", R"(game.json: "SEList[1]" is out of range (1e999))"},
        BadCase{R"({"id": 7})", R"(game.json: "id" must be a text)"},
        BadCase{R"({"confirmQuit": "yes"})", R"(game.json: "confirmQuit" must be true or false)"},
        BadCase{R"({"readerLanguage": "fr"})",
                R"(game.json: "readerLanguage" must be "ja" or "en")"},
        BadCase{R"({"id": ""})", IdError}, BadCase{R"({"id": ".."})", IdError},
        BadCase{R"({"id": "a/b"})", IdError}, BadCase{R"({"id": "春"})", IdError},
        BadCase{R"({"id": "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"})",
                IdError},
        BadCase{R"([1, 2])", "game.json: the top level must be an object"},
        BadCase{R"({"textBox": 1})", R"(game.json: "textBox" must be an object)"},
        BadCase{R"({"textBox": {"pitch": 1.6}})", R"(game.json: unknown key "textBox.pitch")"},
        BadCase{R"({"textBox": {"linePitch": 0.2}})",
                R"(game.json: "textBox.linePitch" must be a number from 0.5 to 4)"},
        BadCase{R"({"textBox": {"panel": {"color": "black"}}})",
                R"(game.json: "textBox.panel.color" must be a colour "#rrggbb")"},
        BadCase{R"({"textBox": {"panel": {"color": "#12345g"}}})",
                R"(game.json: "textBox.panel.color" must be a colour "#rrggbb")"},
        BadCase{R"({"textBox": {"panel": {"opacity": 1.5}}})",
                R"(game.json: "textBox.panel.opacity" must be a number from 0 to 1)"},
        BadCase{R"({"textBox": {"panel": {"margin": [1, 2, 3]}}})",
                R"(game.json: "textBox.panel.margin" must be a number of canvas units from 0 )"
                R"(to 200, or a list of two)"},
        BadCase{R"({"textBox": {"panel": {"margin": [1, -2]}}})",
                R"(game.json: "textBox.panel.margin[1]" must be a number from 0 to 200)"},
        BadCase{R"({"textBox": {"outline": {"width": 5}}})",
                R"(game.json: "textBox.outline.width" must be a number from 0 to 4)"},
        BadCase{R"({"textBox": {"up": {"shadow": {"colour": "#000000"}}}})",
                R"(game.json: unknown key "textBox.up.shadow.colour")"},
        BadCase{R"({"textBox": {"down": {"up": {}}}})",
                R"(game.json: unknown key "textBox.down.up")"},
        BadCase{R"({"textBox": {"down": []}})", R"(game.json: "textBox.down" must be an object)"},
        // Of two equal keys nlohmann keeps the last; the reader must not have to guess.
        BadCase{R"({"MaxSE": 2, "MaxSE": 3})",
                R"(game.json: "MaxSE" is given twice (again at line 1); give each key once)"},
        BadCase{"{\n  \"scenes\": {\"main\": {\"DebugMode\": true,\n"
                "                       \"DebugMode\": false}}}",
                R"(game.json: "scenes.main.DebugMode" is given twice (again at line 3); give )"
                R"(each key once)"},
        BadCase{"{\"adverts\": {\"rewarded\": {},\n\n \"rewarded\": {}}}",
                R"(game.json: "adverts.rewarded" is given twice (again at line 3); give each )"
                R"(key once)"},
        BadCase{R"({"SEList": [{"a": 1, "a": 2}]})",
                R"(game.json: "SEList[0].a" is given twice (again at line 1); give each key once)"},
        // The same key in two objects is no repetition.
        BadCase{R"({"scenes": {"main": {"DebugMode": 1}, "title": {"DebugMode": true}}})",
                R"(game.json: "scenes.main.DebugMode" must be true or false)"}));

// A list or a file past what a game can use is refused before it is built.
TEST(GameConfigTest, TextBoxKeysSetBothScreensAndUpOrDownOneOfThem) {
    // "up" is written before the shared "linePitch" and "panel" and "down" after them, so the
    // result must not depend on the order of the keys: a screen's own value wins over the shared
    // one wherever it stands.
    Result<GameConfig> config = GameConfig::Parse(R"({"textBox": {
        "up": {"linePitch": 1.8, "panel": {"color": "#ff0000"}},
        "linePitch": 1.6,
        "panel": {"color": "#0b1020", "opacity": 0.7, "margin": [26, 14]},
        "outline": {"color": "#102030"},
        "down": {"shadow": {"width": 2}}
    }})");
    ASSERT_TRUE(config) << config.error();
    // Index 0 is the look that "up" sets and index 1 the one that "down" sets.
    const TextBoxLook& up = config->textBox[0];
    const TextBoxLook& down = config->textBox[1];
    EXPECT_FLOAT_EQ(up.linePitch, 1.8f);
    EXPECT_FLOAT_EQ(down.linePitch, 1.6f);
    // A screen's own panel replaces the shared one whole: its opacity and margins too.
    EXPECT_EQ(up.backing.panelColor.ToBytes(), (Color32{255, 0, 0, 153}));
    // The up panel gives a colour only. Its margin is therefore 0 and not the shared 26, and its
    // alpha of 153 is 0.6 of 255, the default opacity, not the shared 0.7.
    EXPECT_FLOAT_EQ(up.backing.panelMarginX, 0);
    // The down screen has no panel of its own and takes the shared one: #0b1020 is 11, 16, 32, and
    // 0.7 of 255 is 178.5, which is rounded up to 179.
    EXPECT_EQ(down.backing.panelColor.ToBytes(), (Color32{11, 16, 32, 179}));
    EXPECT_FLOAT_EQ(down.backing.panelMarginX, 26);
    EXPECT_FLOAT_EQ(down.backing.panelMarginY, 14);
    for (const TextBoxLook* look : {&up, &down}) {
        // Neither screen gives an outline, so both get the shared #102030, which is 16, 32, 48 and
        // fully opaque.
        EXPECT_EQ(look->backing.outlineColor.ToBytes(), (Color32{16, 32, 48, 255}));
        EXPECT_FLOAT_EQ(look->backing.outlineWidth, 1); // a width of 1 unless given
    }
    // The shadow is given inside "down" alone and must not reach the other screen.
    EXPECT_FLOAT_EQ(up.backing.shadowWidth, 0);
    EXPECT_FLOAT_EQ(down.backing.shadowWidth, 2);
    // Without the key nothing is drawn behind the text and the font's pitch stays.
    Result<GameConfig> plain = GameConfig::Parse("{}");
    for (const TextBoxLook& look : plain->textBox) {
        // A pitch of 0 stands for "not given". It cannot be mistaken for a setting, because a file
        // may only give values from 0.5 to 4.
        EXPECT_EQ(look.linePitch, 0);
        EXPECT_EQ(look.backing, TextBacking{});
    }
}

TEST(GameConfigTest, ListsAndFilesPastTheirBoundsAreRefused) {
    // Builds a list of that many different names, with a comma before each but the first: for 2 it
    // gives {"BGMList": ["0","1"]}.
    auto list = [](size_t names) {
        std::string json = R"({"BGMList": [)";
        for (size_t i = 0; i < names; ++i)
            json += (i ? ",\"" : "\"") + std::to_string(i) + "\"";
        return json + "]}";
    };
    // The limit is tried from both sides: a list of exactly the most names is read whole, and one
    // name more is refused.
    Result<GameConfig> most = GameConfig::Parse(list(GameConfig::MaxClipListNames));
    ASSERT_TRUE(most) << most.error();
    EXPECT_EQ(most->BGMList->size(), GameConfig::MaxClipListNames);
    EXPECT_EQ(GameConfig::Parse(list(GameConfig::MaxClipListNames + 1)).error(),
              R"(game.json: "BGMList" has 4097 names; a clip list holds at most 4096)");

    // The title alone is as long as a whole file may be, and the 13 bytes of JSON around it push
    // the text over the limit. With a limit of 1048576 the message has to say 1048589.
    std::string large = R"({"title": ")" + std::string(GameConfig::MaxFileBytes, 'a') + R"("})";
    EXPECT_EQ(GameConfig::Parse(large).error(),
              "game.json: the file has " + std::to_string(large.size()) +
                  " bytes; a game.json may have at most 1048576 (1 MiB)");
}

TEST(GameConfigTest, SyntaxErrorGivesThePosition) {
    Result<GameConfig> config = GameConfig::Parse("{\n  \"MaxSE\": 3,\n  }");
    ASSERT_FALSE(config);
    const std::string& error = config.error();
    EXPECT_TRUE(error.starts_with("game.json: ")) << error;
    EXPECT_NE(error.find("line 3, column 3"), std::string::npos) << error;
    // The JSON library puts a tag of its own in front of its messages; the reader's error must not
    // pass it on.
    EXPECT_EQ(error.find("[json.exception"), std::string::npos) << error;
}

// Gives each Load test an empty game folder and removes it afterwards.
class GameConfigLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        dir = std::filesystem::temp_directory_path() /
              ("tsuzuri-gameconfig-" + std::to_string(::getpid()));
        // Clears what a run that was cut short may have left under the same process id; a leftover
        // game.json would change the result of the missing file test.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

// A game folder without a game.json is no error: the outcome matches that of an empty object.
TEST_F(GameConfigLoadTest, MissingFileGivesTheDefaults) {
    Result<GameConfig> config = GameConfig::Load(dir);
    ASSERT_TRUE(config) << config.error();
    EXPECT_EQ(config->MaxSE, 10);
}

TEST_F(GameConfigLoadTest, FileWithByteOrderMarkIsRead) {
    // The stream is a temporary, closed at the end of this statement, so the text is on file
    // before Load opens it. The three bytes in front are the UTF-8 byte order mark, which is not
    // JSON and has to be skipped.
    std::ofstream(dir / "game.json") << "\xEF\xBB\xBF{\"MaxSE\": 2}";
    Result<GameConfig> config = GameConfig::Load(dir);
    ASSERT_TRUE(config) << config.error();
    EXPECT_EQ(config->MaxSE, 2);
}

TEST_F(GameConfigLoadTest, AFileThatIsNoRegularOneOrLinksOutIsAnError) {
    // Stands beside the game folder, not in it, so TearDown does not reach it and the test removes
    // it itself. Its content is a valid game.json: the link to it must be refused for where it
    // leads, not for what it holds.
    std::filesystem::path outside = dir.string() + "-outside.json";
    std::ofstream(outside) << "{\"MaxSE\": 2}";
    struct Case {
        std::function<void(const std::filesystem::path&)> make;
        const char* error;
    };
    // The kind of file has to be checked before it is opened for reading: a plain open of a FIFO
    // that has no writer would block, and the test would hang rather than fail.
    const Case cases[] = {
        {[](const auto& file) { std::filesystem::create_directory(file); },
         "game.json: is refused: it is a folder, not a regular file"},
        {[](const auto& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
         "game.json: is refused: it is a FIFO, not a regular file"},
        {[&](const auto& file) { std::filesystem::create_symlink(outside, file); },
         "game.json: is refused: it links to a file outside the game folder"},
    };
    for (const Case& c : cases) {
        // Makes room for the next kind of file. For a symbolic link this removes the link itself
        // and not its target.
        std::filesystem::remove_all(dir / "game.json");
        c.make(dir / "game.json");
        Result<GameConfig> config = GameConfig::Load(dir);
        EXPECT_FALSE(config) << c.error;
        EXPECT_EQ(config.error(), c.error);
    }
    std::filesystem::remove(outside);
}

TEST_F(GameConfigLoadTest, AFileOverTheLimitIsRefusedBeforeItIsRead) {
    // A sparse file: 4 GiB on its face, nothing on the disk.
    {
        // The inner block closes the stream, and so writes out its buffer, before the file is
        // resized.
        std::ofstream out(dir / "game.json", std::ios::binary);
        out << "{\"MaxSE\": 2}";
    }
    // The cast makes the shift 64 bits wide. The size of 4294967296 has 32 zero bits at its low
    // end, so a size cut to 32 bits would come out as 0 and pass the limit.
    std::filesystem::resize_file(dir / "game.json", uintmax_t{4} << 30);
    Result<GameConfig> config = GameConfig::Load(dir);
    EXPECT_EQ(config.error(),
              "game.json: the file has 4294967296 bytes; a game.json may have at most 1048576 "
              "(1 MiB)");
}

TEST_F(GameConfigLoadTest, AnUnreadableFileIsReportedAsSuch) {
    std::ofstream(dir / "game.json") << "{}";
    std::filesystem::permissions(dir / "game.json", std::filesystem::perms::none);
    std::string why;
    // The superuser may read a file whatever its permission bits say, so the load goes through
    // this helper. When it returns false the test is skipped with the reason it left in "why".
    bool ran = tsuzuri::testing::RunObeyingPermissionBits(
        [&] {
            Result<GameConfig> config = GameConfig::Load(dir);
            EXPECT_EQ(config.error(), "game.json: cannot be read (Permission denied)");
        },
        why);
    if (!ran) GTEST_SKIP() << why;
}

} // namespace
