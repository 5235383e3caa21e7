/*
 * Looks up game files by paths without an extension, using real files, links and FIFOs in
 * temporary folders. Tests start from a Fixture, whose second folder stands for what lies outside
 * the game. Two ways of failing are kept apart: LoadText hands a refusal or read error back to its
 * caller, while the Find calls and ListFiles give an empty answer and log the refusal, which the
 * fixture's listener gathers in errors. Messages are matched as text, so rewording one in the
 * resource code means changing it here too.
 */
#include "platform/services/Resources.h"

#include "platform/services/Log.h"
#include "tests/support/PermissionBits.h"
#include "tests/support/TestGame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

using namespace tsuzuri;
using tsuzuri::testing::TempDir;

namespace {

// Member order matters: resources is built from dir and log, so both come before it, and on
// destruction it goes first and the folders last.
struct Fixture {
    TempDir dir;
    TempDir outside;
    Log log;
    std::vector<std::string> errors;
    Resources resources{dir.path(), &log};
    Fixture() {
        log.toStandardError = false;
        // The listener holds this, so a Fixture has to stay where it was built. It ignores the
        // level: a harmless notice would also count in the tests that expect an empty list or
        // exactly one entry.
        log.listener = [this](LogLevel, std::string_view m) { errors.emplace_back(m); };
    }
};

} // namespace

// The text of a resource, "(missing)", or the failure's message.
std::string textOf(const Result<std::optional<TextFile>>& loaded) {
    // The failure is tested before the optional, because a failed Result holds no optional to look
    // into. Folding the three outcomes into one string lets a failed comparison print what really
    // came back.
    if (!loaded) return loaded.error();
    return *loaded ? (*loaded)->text : "(missing)";
}

TEST(Resources, TextTriesCsvThenTxtAndSkipsAByteOrderMark) {
    Fixture f;
    f.dir.Write("Csv/a.txt", "from txt");
    // The literal is split because a hex escape takes in every hex digit that follows: joined up,
    // \xBF1 would be read as one escape too large for a char.
    f.dir.Write("Csv/b.csv", "\xEF\xBB\xBF"
                             "1,2\r\n");
    f.dir.Write("Csv/b.txt", "not this one");
    Result<std::optional<TextFile>> a = f.resources.LoadText("Csv/a");
    EXPECT_EQ(textOf(a), "from txt");
    EXPECT_EQ((*a)->fileName, "Csv/a.txt");
    EXPECT_EQ(textOf(f.resources.LoadText("Csv/b")), "1,2\r\n")
        << "byte for byte, no newline translation";
    EXPECT_EQ(textOf(f.resources.LoadText("Csv/none")), "(missing)");
    EXPECT_TRUE(f.errors.empty()) << "a plain missing resource is the caller's to report";
}

TEST(Resources, AFileThatCannotBeReadIsReportedAsSuchNotAsMissing) {
    Fixture f;
    // The folder's name matches the first extension tried, so something is there, and the answer
    // has to be a refusal rather than "(missing)".
    std::filesystem::create_directories(f.dir.path() / "Csv/folder.csv");
    ASSERT_EQ(::mkfifo((f.dir.path() / "Csv/fifo.csv").c_str(), 0600), 0);
    f.dir.Write("Csv/fifo.txt", "not this one: the FIFO is found first");
    EXPECT_EQ(textOf(f.resources.LoadText("Csv/folder")),
              "Csv/folder.csv: is refused: it is a folder, not a regular file");
    // Although fifo.txt is readable, the unusable .csv ends the search instead of being passed
    // over. Opening a FIFO for reading waits for a writer, so code that opened it would hang this
    // test, not fail it.
    EXPECT_EQ(textOf(f.resources.LoadText("Csv/fifo")),
              "Csv/fifo.csv: is refused: it is a FIFO, not a regular file")
        << "never opened, so a FIFO cannot stall the run";
    EXPECT_TRUE(f.errors.empty()) << "LoadText passes its problems back";
}

TEST(Resources, AnUnreadableFileIsReportedAsSuch) {
    Fixture f;
    f.dir.Write("Csv/secret.csv", "locked");
    std::filesystem::permissions(f.dir.path() / "Csv/secret.csv", std::filesystem::perms::none);
    std::string why;
    // The superuser can read a file whatever its mode, so the check goes through a helper that may
    // decline. A false result skips the test with the text in why, so it does not count as passed.
    bool ran = tsuzuri::testing::RunObeyingPermissionBits(
        [&] {
            EXPECT_EQ(textOf(f.resources.LoadText("Csv/secret")),
                      "Csv/secret.csv: cannot be read (Permission denied)");
        },
        why);
    if (!ran) GTEST_SKIP() << why;
}

TEST(Resources, PicturesAndClipsTakeTheirExtensionsInOrder) {
    Fixture f;
    f.dir.Write("Image/bg/sky.jpg", "j");
    f.dir.Write("Image/bg/sea.png", "p");
    f.dir.Write("Image/bg/sea.jpg", "j");
    f.dir.Write("Sound/se/bell.wav", "w");
    EXPECT_EQ(f.resources.FindPicture("Image/bg/sky")->filename(), "sky.jpg");
    // Both sea.png and sea.jpg exist, so .png has to be tried before .jpg; sky, with only a .jpg,
    // shows the fallback.
    EXPECT_EQ(f.resources.FindPicture("Image/bg/sea")->filename(), "sea.png");
    EXPECT_EQ(f.resources.FindClip("Sound/se/bell")->filename(), "bell.wav");
}

TEST(Resources, PathsNeverLeaveTheGameFolder) {
    Fixture f;
    f.outside.Write("secret.csv", "secret");
    f.dir.Write("Csv/inside.csv", "fine");
    std::filesystem::create_symlink(f.outside.path() / "secret.csv", f.dir.path() / "Csv/link.csv");
    std::filesystem::create_symlink(f.dir.path() / "Csv/inside.csv", f.dir.path() / "Csv/ok.csv");
    // Folders that are links: a plain file in one that leads outside is outside too.
    f.outside.Write("away/plain.csv", "secret");
    std::filesystem::create_directory_symlink(f.outside.path() / "away", f.dir.path() / "Csv/away");
    // This link points at the folder that holds it, so Csv/alias/alias/... has no end. A lookup
    // follows just the names it is given, so Csv/alias/inside still resolves to Csv/inside.csv.
    std::filesystem::create_directory_symlink(f.dir.path() / "Csv", f.dir.path() / "Csv/alias");
    const std::string absolute = (f.outside.path() / "secret").string();
    struct Case {
        std::string path;
        const char* why;
    };
    // Where it can, a case names something that exists, so that only the rule can stop it: the
    // absolute path plus .csv is a real file, and "Csv\inside" would be Csv/inside.csv if the
    // backslash were taken as a separator. The second string is a fragment the message must
    // contain, which ties each refusal to its own reason.
    const Case refused[] = {
        {absolute, "an absolute path"},
        {"Csv/../../secret", "'..'"},
        {"Csv\\inside", "a backslash"},
        {"Csv/link", "outside the game folder"},
        {"Csv/away/plain", "outside the game folder"},
    };
    for (const Case& c : refused) {
        std::string error = textOf(f.resources.LoadText(c.path));
        EXPECT_TRUE(error.starts_with(c.path)) << error;
        EXPECT_NE(error.find(": is refused: "), std::string::npos) << error;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        // Emptied so that the count below covers this one Find and nothing left by LoadText or an
        // earlier case.
        f.errors.clear();
        static constexpr std::string_view csv[] = {".csv"};
        EXPECT_EQ(f.resources.Find(c.path, csv), std::nullopt) << c.path;
        // An ASSERT, because the next lines read errors[0], which must exist.
        ASSERT_EQ(f.errors.size(), 1u) << "a lookup logs the refusal: " << c.path;
        EXPECT_NE(f.errors[0].find(c.path), std::string::npos) << f.errors[0];
        EXPECT_NE(f.errors[0].find(c.why), std::string::npos) << f.errors[0];
    }
    EXPECT_EQ(textOf(f.resources.LoadText("Csv/ok")), "fine") << "a link inside the folder is fine";
    EXPECT_EQ(textOf(f.resources.LoadText("Csv/alias/inside")), "fine")
        << "so is a file in a folder linked inside";
}

// A game folder named through a link: the folders below it are found from
// its real path, and a link among them still leads where it leads.
TEST(Resources, AGameFolderNamedThroughALinkKeepsItsFilesInAndLinksOutOut) {
    Fixture f;
    f.dir.Write("Csv/deep/inside.csv", "fine");
    f.outside.Write("away/plain.csv", "secret");
    std::filesystem::create_directory_symlink(f.outside.path() / "away",
                                              f.dir.path() / "Csv/deep/away");
    // The link to the game folder sits in the outside folder, right beside away. Files resolve to
    // paths under dir, not under outside/game, so comparing them with the root as it was spelled
    // would refuse them all; taking the link's parent as the root would let away/plain.csv in.
    std::filesystem::create_directory_symlink(f.dir.path(), f.outside.path() / "game");
    Resources linked(f.outside.path() / "game", &f.log);
    EXPECT_EQ(textOf(linked.LoadText("Csv/deep/inside")), "fine");
    EXPECT_NE(textOf(linked.LoadText("Csv/deep/away/plain")).find("outside the game folder"),
              std::string::npos);
    EXPECT_EQ(textOf(linked.LoadText("Csv/deep/missing")), "(missing)");
}

TEST(Resources, APathIsResolvedOnceButAFileThatComesOrGoesIsSeen) {
    Fixture f;
    f.outside.Write("secret.png", "secret");
    f.dir.Write("Image/bg/sky.png", "p");
    const std::filesystem::path link = f.dir.path() / "Image/bg/sea.png";
    std::filesystem::create_symlink(f.dir.path() / "Image/bg/sky.png", link);
    EXPECT_TRUE(f.resources.FindPicture("Image/bg/sea"));
    // This miss must not be remembered, or the file written next would stay unseen.
    EXPECT_FALSE(f.resources.FindPicture("Image/bg/new"));
    f.dir.Write("Image/bg/new.png", "p");
    EXPECT_TRUE(f.resources.FindPicture("Image/bg/new")) << "a file added since is found";
    std::filesystem::remove(f.dir.path() / "Image/bg/new.png");
    EXPECT_FALSE(f.resources.FindPicture("Image/bg/new")) << "a file removed since is missing";
    // Removed first, since create_symlink fails when the name is already taken.
    std::filesystem::remove(link);
    std::filesystem::create_symlink(f.outside.path() / "secret.png", link);
    // The first lookup of sea resolved it to sky.png, and that result may be kept. The new target
    // is therefore only expected to be noticed after this call.
    f.resources.ForgetResolvedPaths();
    EXPECT_FALSE(f.resources.FindPicture("Image/bg/sea")) << "a link retargeted outside";
    // One entry in the whole test: the lookups of new that found nothing logged nothing, and only
    // the refused link did.
    ASSERT_EQ(f.errors.size(), 1u);
    EXPECT_NE(f.errors[0].find("outside the game folder"), std::string::npos) << f.errors[0];
}

TEST(Resources, AFolderListsItsClipsInByteOrderWithoutLinksOutside) {
    Fixture f;
    f.outside.Write("secret.ogg", "secret");
    for (const char* name : {"b.wav", "a.ogg", "B.ogg", "notes.txt"})
        f.dir.Write(std::string("Sound/se/") + name, "x");
    std::filesystem::create_symlink(f.outside.path() / "secret.ogg",
                                    f.dir.path() / "Sound/se/link.ogg");
    static constexpr std::string_view clips[] = {".ogg", ".wav"};
    // Bytes are compared, not letters: B is 0x42, a is 0x61 and b is 0x62, so B.ogg comes first,
    // where an order that ignores case would start with a.ogg. notes.txt drops out by its
    // extension, and the refused link does not end the listing.
    EXPECT_EQ(f.resources.ListFiles("Sound/se", clips),
              (std::vector<std::string>{"B.ogg", "a.ogg", "b.wav"}));
    ASSERT_EQ(f.errors.size(), 1u);
    EXPECT_NE(f.errors[0].find("Sound/se/link.ogg' is refused"), std::string::npos) << f.errors[0];
    EXPECT_TRUE(f.resources.ListFiles("Sound/bgm", clips).empty()) << "a missing folder is empty";
    // A path with '..' gives the same empty list as a missing folder, so the list alone does not
    // tell a caller which it was.
    EXPECT_TRUE(f.resources.ListFiles("../outside", clips).empty());
}
