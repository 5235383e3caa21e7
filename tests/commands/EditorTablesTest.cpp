// Tables and clips as other editors save them, through `check` and `play`:
// lines ended by CR LF, Shift_JIS text with and without the game's
// "encoding" setting, each clip format and one that does not play, and a
// faulty script row whose follow-on warnings check leaves out.
#include "tests/app/PlayRunner.h"
#include "tests/support/EncodedClips.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include <iconv.h>

using namespace tsuzuri::testing;
namespace fs = std::filesystem;

namespace {

// `text` in CP932, as a Japanese Windows editor saves it.
std::string cp932(const std::string& text) {
    // iconv_open reports failure as the value -1 cast to its handle type, not as null, so the
    // check on the next line compares with that.
    iconv_t cd = iconv_open("CP932", "UTF-8");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    // Twice the input's size is more than enough room: kana and kanji take three bytes in UTF-8
    // and two in CP932, and ASCII keeps its one byte.
    std::string out(text.size() * 2, '\0');
    // iconv takes a pointer to non-const input because it moves that pointer along; the bytes of
    // `text` themselves stay as they are.
    char* in = const_cast<char*>(text.data());
    char* to = out.data();
    size_t inLeft = text.size(), outLeft = out.size();
    // The result -1 also stands for a character that CP932 does not have, so a case whose text
    // cannot be written in Shift_JIS fails here. iconv lowers outLeft by what it writes, which
    // gives the true length below.
    EXPECT_NE(iconv(cd, &in, &inLeft, &to, &outLeft), static_cast<size_t>(-1));
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

// Puts a carriage return before each line feed, so the four rows of Story grow by four bytes. A
// carriage return already in `text` would be kept and doubled up with the new one.
std::string crlf(const std::string& text) {
    std::string out;
    for (char c : text)
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

// "#n" in the table is the line break that the trace shows as \n between the two answers. In CP932
// the first byte after "0,0," is 0x82, which is why NotUtf8 names that byte at column 5: changing
// the start of this row changes that message too.
const std::string Page = "0,0,はじめ,1,Ａ　はい#nＢ　いいえ\n"; // a choice on the lower screen
// Chapter 1 plays SE 0 and asks the choice, whose answers end the story.
const std::string Story = "0,18,0,0,0,1,0,0,0,0,0,0\n"
                          "1,4,1,0,0,0,0,0,2,3,0,0\n"
                          "2,22,0,0,0,0,0,0,1000,0,0,0\n"
                          "3,22,0,0,0,0,0,0,1000,0,0,0\n";

// One game and what both commands must say about it. An empty list expects nothing in particular;
// it does not require silence.
struct EditorCase {
    // Also becomes the test's name once characters other than letters and digits are replaced, so
    // names must still differ after that.
    const char* name;
    std::map<std::string, std::string> files; // over the base game
    const char* clip;                         // the SE clip's file, made in its format; "" none
    int checkExit;
    std::vector<std::string> checkLines; // lines check prints
    std::vector<std::string> checkLacks; // what no line of check says
    int playExit;
    std::vector<std::string> errHas;   // what play's standard error says
    std::vector<std::string> traceHas; // what the trace holds
    // GoogleTest finds this by argument-dependent lookup and prints the case's name in place of a
    // dump of the struct's bytes.
    friend void PrintTo(const EditorCase& c, std::ostream* os) { *os << c.name; }
};

// The line as check prints it. The play case builds its own form from it: "error: " goes in front,
// and skipping 7 characters from ": error: " drops ": error" but keeps the colon, giving "error:
// Csv/scenario/scenario.csv:1: the text is not UTF-8".
const std::string NotUtf8 =
    "Csv/scenario/scenario.csv:1: error: the text is not UTF-8 (byte 0x82, column 5, is not part "
    "of a UTF-8 character); it reads as Shift_JIS (CP932): convert it in the game folder with "
    "\"iconv -f CP932 -t UTF-8 Csv/scenario/scenario.csv > Csv/scenario/scenario.csv.utf8 && mv "
    "Csv/scenario/scenario.csv.utf8 Csv/scenario/scenario.csv\", or set \"encoding\": "
    "\"shift_jis\" in game.json; the bytes that are not show as replacement characters";
// Must match the wording and order in the messages. After "Sound/se/bell" it reads on as the list
// of files looked for. The loop at the end of cases() goes through the same formats.
const std::string Formats = ".ogg, .wav, .oga, .opus, .flac or .mp3";

std::vector<EditorCase> cases() {
    // The two exit codes are independent. Undecodable page text fails check, yet play goes on with
    // replacement characters and exits 0; a script row that did not load stops the story, so there
    // play exits 1 as well. In that last case the letter O stands where a 0 belongs, and pages 1
    // and 2 are added so that there are pages never shown for check to keep quiet about.
    std::vector<EditorCase> list = {
        {"LinesEndedByCrLf",
         {{"Csv/script/script1.csv", crlf(Story)}, {"Csv/scenario/scenario.csv", crlf(Page)}},
         "Sound/se/bell.wav",
         0,
         {"Csv/script/script1.csv: info: lines end with a carriage return and line feed (as "
          "Windows editors save them); each pair is read as one line end",
          "Csv/scenario/scenario.csv: info: lines end with a carriage return and line feed (as "
          "Windows editors save them); each pair is read as one line end"},
         {"empty row"},
         0,
         {},
         {"\"Ａ　はい\\nＢ　いいえ\""}},
        {"ShiftJisWithoutTheSetting",
         {{"Csv/scenario/scenario.csv", cp932(Page)}},
         "Sound/se/bell.wav",
         1,
         {NotUtf8,
          "game: info: 2 problems of rows, pages or sounds never reached or choices without "
          "answer letters are not shown: they follow from the tables above that did not load "
          "whole; fix "
          "their errors and check again"},
         {"no answer letters", "glyph"},
         0,
         {"error: " + NotUtf8.substr(0, NotUtf8.find(": error: ")) +
          NotUtf8.substr(NotUtf8.find(": error: ") + 7)},
         {}},
        {"ShiftJisWithTheSetting",
         {{"Csv/scenario/scenario.csv", cp932(Page)},
          {"game.json", "{\"encoding\": \"shift_jis\"}"}},
         "Sound/se/bell.wav",
         0,
         {},
         {"UTF-8", "no answer letters"},
         0,
         {},
         {"\"Ａ　はい\\nＢ　いいえ\""}},
        {"NeitherUtf8NorShiftJis",
         {{"Csv/scenario/scenario.csv", "0,0,\xff\xfe,1,x\n"},
          {"game.json", "{\"encoding\": \"shift_jis\"}"}},
         "Sound/se/bell.wav",
         1,
         {"Csv/scenario/scenario.csv:1: error: the text is neither UTF-8 nor Shift_JIS (CP932), "
          "which game.json's \"encoding\" names (byte 0xff, column 5, is not part of a Shift_JIS "
          "character); save it as UTF-8; the bytes that are not show as replacement characters"},
         {},
         0,
         {},
         {}},
        {"AClipOfAFormatThatDoesNotPlay",
         {{"Sound/se/bell.m4a", "not a clip\n"}},
         "",
         1,
         {"Sound/se/bell.m4a: warning: .m4a is not a clip format that plays (a clip is a " +
              Formats + " file); it is left out",
          "Csv/data/se.csv:1:2: error: SE 0 names clip \"bell\", which is not among the game's SE "
          "clips (Sound/se): it has the file Sound/se/bell.m4a, but .m4a is not a clip format "
          "that plays (a clip is a " +
              Formats + " file); playing it fails"},
         {},
         0,
         {"error: Csv/data/se.csv:1: SE 0 names clip \"bell\", which is not among the game's SE "
          "clips: it has the file Sound/se/bell.m4a, but .m4a is not a clip format that plays (a "
          "clip is a " +
          Formats + " file); playing it fails (bell not found)"},
         {"\"ScriptManager.Update: bell not found\""}},
        {"AClipWithoutAFile",
         {},
         "",
         1,
         {"Csv/data/se.csv:1:2: error: SE 0 names clip \"bell\", which is not among the game's SE "
          "clips (Sound/se): it has no file Sound/se/bell" +
          Formats + "; playing it fails"},
         {},
         0,
         {"error: Csv/data/se.csv:1: SE 0 names clip \"bell\", which is not among the game's SE "
          "clips: it has no file Sound/se/bell" +
          Formats + " (looked in GAME/Sound/se); playing it fails (bell not found)"},
         {"\"ScriptManager.Update: bell not found\""}},
        {"AFaultyScriptRowHidesOnlyItsFollowOnWarnings",
         {{"Csv/script/script1.csv", "0,18,0,0,0,1,0,0,0,0,0,0\n1,4,1,O,0,0,0,0,2,3,0,0\n"},
          {"Csv/scenario/scenario.csv", Page + "1,0,つぎ,0,\n2,0,おわり,0,\n"}},
         "Sound/se/bell.wav",
         1,
         {"Csv/script/script1.csv:2: error: row 1: field 4 (arg2): \"O\" is not a decimal "
          "integer; the rows before it are loaded, and the story stops when it reaches this row",
          "game: info: 3 problems of rows, pages or sounds never reached or choices without "
          "answer letters are not shown: they follow from the tables above that did not load "
          "whole; fix their errors and check again"},
         {"never shown"},
         1,
         {"tsuzuri: Csv/script/script1.csv:2: chapter 1, row 1: the story stopped at this row, "
          "which did not load (see the error above)"},
         {}},
    };
    // Each clip format plays, with the same story and trace.
    for (const char* clip : {"Sound/se/bell.ogg", "Sound/se/bell.wav", "Sound/se/bell.oga",
                             "Sound/se/bell.opus", "Sound/se/bell.flac", "Sound/se/bell.mp3"})
        list.push_back(
            {clip, {}, clip, 0, {}, {"not among", "left out"}, 0, {}, {"\"clip\":\"bell\""}});
    return list;
}

class EditorTables : public ::testing::TestWithParam<EditorCase> {};

// Returns void because ASSERT_TRUE leaves the function with a plain return. The base game's
// script0.csv leads on to chapter 1, where Story runs.
void writeGame(const fs::path& dir, const EditorCase& c) {
    std::map<std::string, std::string> files = {
        {"Csv/script/script0.csv", "0,43,0,0,0,0,0,0,0,0,0,0\n"},
        {"Csv/script/script1.csv", Story},
        {"Csv/scenario/scenario.csv", Page},
        {"Csv/data/se.csv", "0,bell\n"},
    };
    // A case's file takes the place of the base file of the same name, or is added if there is
    // none, as game.json is.
    for (const auto& [name, text] : c.files)
        files[name] = text;
    for (const auto& [name, text] : files) {
        fs::create_directories((dir / name).parent_path());
        // Binary mode keeps the CR LF pairs and CP932 bytes exactly as the case gives them. The
        // temporary stream closes at the end of the statement, so the file is complete before a
        // command reads it.
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    // An empty name makes no clip, which leaves SE 0 naming a "bell" that cannot be found.
    if (*c.clip) {
        ASSERT_TRUE(WriteEncodedClip(dir / c.clip, 0.5)) << c.clip;
    }
}

// Replaces every occurrence. Each search starts again from the front, so `to` must not contain
// `from`, or the loop would not end.
std::string replaced(std::string line, const std::string& from, const std::string& to) {
    for (size_t at; (at = line.find(from)) != std::string::npos;)
        line.replace(at, from.size(), to);
    return line;
}

} // namespace

TEST_P(EditorTables, CheckAndPlayTellTheAuthorWhatTheyRead) {
    const EditorCase& c = GetParam();
    PlayRunner runner;
    const fs::path dir = runner.Path("game");
    writeGame(dir, c);

    // check runs first, on the same folder that play reads afterwards.
    RunResult check = runner.Run({"check", dir.string()});
    EXPECT_EQ(check.exitCode, c.checkExit) << check.out;
    // The added line feed makes the match reach the end of a printed line, so extra words after
    // the expected text fail the test.
    for (const std::string& line : c.checkLines)
        EXPECT_NE(check.out.find(line + "\n"), std::string::npos) << line << "\n" << check.out;
    // These are fragments looked for in the whole output, so they must not occur in the case's own
    // checkLines either.
    for (const std::string& text : c.checkLacks)
        EXPECT_EQ(check.out.find(text), std::string::npos) << text << "\n" << check.out;

    RunResult play = runner.Play(dir, {"--frames", "120"});
    EXPECT_EQ(play.exitCode, c.playExit) << play.err;
    // Unlike check's lines, these must equal a whole line of standard error. GAME stands for the
    // scratch folder, whose path is known only at run time.
    for (const std::string& line : c.errHas) {
        const std::string expected = replaced(line, "GAME", dir.string());
        const std::vector<std::string> lines = play.ErrLines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected << "\n"
                                                                                << play.err;
    }
    // The search is over the trace's raw bytes, so the expected texts carry JSON's quotes and its
    // escaped \n.
    for (const std::string& text : c.traceHas)
        EXPECT_NE(play.traceBytes.find(text), std::string::npos) << text;
    // The trace never holds a path of this machine.
    EXPECT_EQ(play.traceBytes.find(dir.string()), std::string::npos);
}

// GoogleTest allows only letters, digits and underscores in these names: "Sound/se/bell.ogg"
// becomes "Sound_se_bell_ogg".
INSTANTIATE_TEST_SUITE_P(Cases, EditorTables, ::testing::ValuesIn(cases()), [](const auto& info) {
    std::string name = info.param.name;
    // The cast matters because isalnum is undefined for negative values, which a plain char can
    // hold.
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});
