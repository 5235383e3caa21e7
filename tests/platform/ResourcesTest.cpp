/*
 * Checks how Resources turns a name without an extension into a file under one game folder, and
 * which names it refuses. Every test builds its own Fixture, writes files into its temporary
 * folder after Resources was made on it, and reads failures back from the list that the log's
 * listener fills. A plain miss leaves that list empty, while a refused load adds one message with
 * the path and the reason.
 */
#include "platform/services/Resources.h"

#include "platform/services/Log.h"
#include "tests/support/TestGame.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tsuzuri;
using tsuzuri::testing::TempDir;

namespace {

struct Fixture {
    TempDir dir;
    TempDir outside;
    Log log;
    std::vector<std::string> errors;
    // Members are made in declaration order, so this one must stay below dir and log, whose path
    // and address it takes.
    Resources resources{dir.path(), &log};
    Fixture() {
        log.toStandardError = false;
        // The listener captures this, so a Fixture must stay where it was built. It ignores the
        // level: a message of any level counts in errors.
        log.listener = [this](LogLevel, std::string_view m) { errors.emplace_back(m); };
    }
};

} // namespace

TEST(Resources, TextTriesCsvThenTxtAndSkipsAByteOrderMark) {
    Fixture f;
    f.dir.Write("Csv/a.txt", "from txt");
    // The literal is split after \xBF because a hex escape takes every hex digit that follows, and
    // would swallow the 1.
    f.dir.Write("Csv/b.csv", "\xEF\xBB\xBF"
                             "1,2\r\n");
    f.dir.Write("Csv/b.txt", "not this one");
    std::string name;
    EXPECT_EQ(f.resources.LoadText("Csv/a", &name), "from txt");
    EXPECT_EQ(name, "Csv/a.txt");
    EXPECT_EQ(f.resources.LoadText("Csv/b"), "1,2\r\n") << "byte for byte, no newline translation";
    EXPECT_EQ(f.resources.LoadText("Csv/none"), std::nullopt);
    EXPECT_TRUE(f.errors.empty()) << "a plain missing resource is the caller's to report";
}

TEST(Resources, PicturesAndClipsTakeTheirExtensionsInOrder) {
    Fixture f;
    f.dir.Write("Image/bg/sky.jpg", "j");
    // With both files present .png wins; sky, which has only a .jpg, shows the fall through to the
    // next extension.
    f.dir.Write("Image/bg/sea.png", "p");
    f.dir.Write("Image/bg/sea.jpg", "j");
    f.dir.Write("Sound/se/bell.wav", "w");
    EXPECT_EQ(f.resources.FindPicture("Image/bg/sky")->filename(), "sky.jpg");
    EXPECT_EQ(f.resources.FindPicture("Image/bg/sea")->filename(), "sea.png");
    EXPECT_EQ(f.resources.FindClip("Sound/se/bell")->filename(), "bell.wav");
}

TEST(Resources, PathsNeverLeaveTheGameFolder) {
    Fixture f;
    f.outside.Write("secret.csv", "secret");
    f.dir.Write("Csv/inside.csv", "fine");
    std::filesystem::create_symlink(f.outside.path() / "secret.csv", f.dir.path() / "Csv/link.csv");
    std::filesystem::create_symlink(f.dir.path() / "Csv/inside.csv", f.dir.path() / "Csv/ok.csv");
    // The extension is left off, so adding .csv would name a file that exists: a nullopt here
    // comes from the refusal, not from a miss.
    const std::string absolute = (f.outside.path() / "secret").string();
    struct Case {
        std::string path;
        const char* why;
    };
    const Case refused[] = {
        {absolute, "an absolute path"},
        {"Csv/../../secret", "'..'"},
        {"Csv\\inside", "a backslash"},
        {"Csv/link", "outside the game folder"},
    };
    for (const Case& c : refused) {
        // Cleared for each case, so that the count of one below belongs to this path alone.
        f.errors.clear();
        EXPECT_EQ(f.resources.LoadText(c.path), std::nullopt) << c.path;
        ASSERT_EQ(f.errors.size(), 1u) << c.path;
        EXPECT_NE(f.errors[0].find(c.path), std::string::npos) << f.errors[0];
        EXPECT_NE(f.errors[0].find(c.why), std::string::npos) << f.errors[0];
    }
    EXPECT_EQ(f.resources.LoadText("Csv/ok"), "fine") << "a link inside the folder is fine";
}

TEST(Resources, AFolderListsItsClipsInByteOrderWithoutLinksOutside) {
    Fixture f;
    f.outside.Write("secret.ogg", "secret");
    for (const char* name : {"b.wav", "a.ogg", "B.ogg", "notes.txt"})
        f.dir.Write(std::string("Sound/se/") + name, "x");
    std::filesystem::create_symlink(f.outside.path() / "secret.ogg",
                                    f.dir.path() / "Sound/se/link.ogg");
    static constexpr std::string_view clips[] = {".ogg", ".wav"};
    // Byte order puts capitals first: 'B' is 0x42 and 'a' is 0x61. The names are sorted together,
    // not grouped by extension, and notes.txt matches neither extension.
    EXPECT_EQ(f.resources.ListFiles("Sound/se", clips),
              (std::vector<std::string>{"B.ogg", "a.ogg", "b.wav"}));
    ASSERT_EQ(f.errors.size(), 1u);
    EXPECT_NE(f.errors[0].find("Sound/se/link.ogg' is refused"), std::string::npos) << f.errors[0];
    EXPECT_TRUE(f.resources.ListFiles("Sound/bgm", clips).empty()) << "a missing folder is empty";
    EXPECT_TRUE(f.resources.ListFiles("../outside", clips).empty());
}
