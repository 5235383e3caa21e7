// A game's files outside its folder: its id, the places of its store,
// window size and reader settings, and the one-time move of an earlier
// version's files.
#include "app/GamePaths.h"

#include "tests/support/TestGame.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace tsuzuri {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(GameIdTest, FoldersOfTheSameNameGetIdsOfTheirOwn) {
    TempDir dir;
    fs::create_directories(dir.path() / "a" / "game");
    fs::create_directories(dir.path() / "b" / "game");
    fs::create_directories(dir.path() / "c" / "春 の日");
    fs::create_directory_symlink(dir.path() / "a" / "game", dir.path() / "link");
    const fs::path a = dir.path() / "a" / "game";

    // "NAME-" and eight lowercase hexadecimal digits.
    auto named = [](const std::string& id, const std::string& name) {
        return id.size() == name.size() + 9 && id.starts_with(name + "-") &&
               id.find_first_not_of("0123456789abcdef", name.size() + 1) == std::string::npos;
    };
    EXPECT_TRUE(named(GameId(a, ""), "game")) << GameId(a, "");
    // Every byte outside [A-Za-z0-9._-] becomes _: "春 の日" is ten bytes.
    EXPECT_TRUE(named(GameId(dir.path() / "c" / "春 の日", ""), std::string(10, '_')));
    EXPECT_EQ(GameId(a, "spring-day"), "spring-day");

    // The hash is of the real path: the same folder by any name is one game.
    std::string id = GameId(a, "");
    EXPECT_NE(GameId(dir.path() / "b" / "game", ""), id);
    EXPECT_EQ(GameId(dir.path() / "link", ""), id);
    EXPECT_EQ(GameId(a.string() + "/", ""), id);
    EXPECT_EQ(GameId(dir.path() / "b" / ".." / "a" / "game", ""), id);
    // Two games that name the same id share their files, as they asked.
    EXPECT_EQ(GameId(dir.path() / "b" / "game", "same"), GameId(a, "same"));
}

TEST(GameFilesTest, EachKindOfFileHasItsOwnBaseFolder) {
    UserFolders folders{"/d", "/s", "/c"};
    GameFiles files = GameFiles::For(folders, "demo");
    EXPECT_EQ(files.store, "/d/tsuzuri/demo/prefs.sqlite");
    EXPECT_EQ(files.windowSettings, "/s/tsuzuri/demo/window.json");
    EXPECT_EQ(files.readerSettings, "/c/tsuzuri/demo/reader.json");
}

// An earlier version kept the store and window.json of a game in folder
// ".../game" in dataHome/tsuzuri/game/.
struct MoveCase {
    const char* what;
    std::string declaredId;
    std::vector<std::string> oldFiles; // in the old folder, each holding "old NAME"
    std::vector<std::string> newFiles; // already in the new places ("store", "window"): "new"
    bool blockNewData;                 // the new data folder cannot be made
    bool storeAtNew, windowAtNew;      // where each is used afterwards
    const char* storeText;             // what the store used holds ("" none)
    size_t moved, problems;            // log lines
};

void PrintTo(const MoveCase& c, std::ostream* out) {
    *out << c.what;
}

class GameFilesMove : public ::testing::TestWithParam<MoveCase> {};

TEST_P(GameFilesMove, MovesOnceAndLosesNothing) {
    const MoveCase& c = GetParam();
    TempDir dir;
    const fs::path gameDir = dir.path() / "games" / "game";
    fs::create_directories(gameDir);
    UserFolders folders{dir.path() / "data", dir.path() / "state", dir.path() / "config"};
    const fs::path oldDir = folders.dataHome / "tsuzuri" / "game";
    auto write = [&](const fs::path& file, const std::string& text) {
        dir.Write(fs::relative(file, dir.path()).string(), text);
    };
    for (const std::string& name : c.oldFiles)
        write(oldDir / name, "old " + name);
    GameFiles wanted = GameFiles::For(folders, GameId(gameDir, c.declaredId));
    for (const std::string& which : c.newFiles)
        write(which == "store" ? wanted.store : wanted.windowSettings, "new");
    if (c.blockNewData) write(wanted.store.parent_path(), "a file");

    PlacedFiles placed = PlaceGameFiles(folders, gameDir, c.declaredId);
    EXPECT_EQ(placed.moved.size(), c.moved) << ::testing::PrintToString(placed.moved);
    EXPECT_EQ(placed.problems.size(), c.problems) << ::testing::PrintToString(placed.problems);
    EXPECT_EQ(placed.files.store, c.storeAtNew ? wanted.store : oldDir / "prefs.sqlite");
    EXPECT_EQ(placed.files.windowSettings,
              c.windowAtNew ? wanted.windowSettings : oldDir / "window.json");
    EXPECT_EQ(placed.files.readerSettings, wanted.readerSettings);
    EXPECT_EQ(fs::exists(placed.files.store) ? read(placed.files.store) : "", c.storeText);

    // Nothing is lost: every old file is in its old place or, with its
    // journal beside the store, in its new one.
    for (const std::string& name : c.oldFiles) {
        fs::path moved = name == "window.json" ? placed.files.windowSettings
                                               : placed.files.store.parent_path() / name;
        EXPECT_TRUE(read(oldDir / name) == "old " + name || read(moved) == "old " + name) << name;
    }

    // Once: a second placing finds nothing more to move.
    PlacedFiles again = PlaceGameFiles(folders, gameDir, c.declaredId);
    EXPECT_TRUE(again.moved.empty()) << ::testing::PrintToString(again.moved);
    EXPECT_EQ(again.files.store, placed.files.store);
    EXPECT_EQ(again.files.windowSettings, placed.files.windowSettings);
}

const std::vector<std::string> Everything = {"prefs.sqlite", "prefs.sqlite-wal", "prefs.sqlite-shm",
                                             "window.json"};

INSTANTIATE_TEST_SUITE_P(
    Cases, GameFilesMove,
    ::testing::Values(
        MoveCase{"nothing old", "", {}, {}, false, true, true, "", 0, 0},
        MoveCase{
            "an old store", "", {"prefs.sqlite"}, {}, false, true, true, "old prefs.sqlite", 1, 0},
        MoveCase{"an old store with its journal, and window.json",
                 "",
                 Everything,
                 {},
                 false,
                 true,
                 true,
                 "old prefs.sqlite",
                 2,
                 0},
        MoveCase{"an old store, to game.json's id",
                 "demo",
                 {"prefs.sqlite"},
                 {},
                 false,
                 true,
                 true,
                 "old prefs.sqlite",
                 1,
                 0},
        MoveCase{"game.json's id is the old folder's name: only window.json moves",
                 "game",
                 Everything,
                 {},
                 false,
                 true,
                 true,
                 "old prefs.sqlite",
                 1,
                 0},
        MoveCase{"the new places are taken: the old files stay",
                 "",
                 Everything,
                 {"store", "window"},
                 false,
                 true,
                 true,
                 "new",
                 0,
                 0},
        MoveCase{"the new place cannot be made: the old store is used where it is",
                 "",
                 Everything,
                 {},
                 true,
                 false,
                 true,
                 "old prefs.sqlite",
                 1,
                 1}));

TEST(GameFilesTest, TheOldFolderGoesOnceEmptyAndOnlyThen) {
    TempDir dir;
    const fs::path gameDir = dir.path() / "game";
    fs::create_directories(gameDir);
    UserFolders folders{dir.path() / "data", dir.path() / "state", dir.path() / "config"};
    dir.Write("data/tsuzuri/game/prefs.sqlite", "old");
    dir.Write("data/tsuzuri/game/notes.txt", "the reader's own");
    PlacedFiles placed = PlaceGameFiles(folders, gameDir, "");
    ASSERT_EQ(placed.moved.size(), 1u);
    EXPECT_EQ(placed.moved[0], "moved the preference store from " +
                                   (dir.path() / "data/tsuzuri/game/prefs.sqlite").string() +
                                   " to " + placed.files.store.string());
    EXPECT_TRUE(fs::exists(dir.path() / "data/tsuzuri/game/notes.txt"));

    fs::remove(dir.path() / "data/tsuzuri/game/notes.txt");
    dir.Write("data/tsuzuri/game/window.json", "{}");
    (void)PlaceGameFiles(folders, gameDir, "");
    EXPECT_FALSE(fs::exists(dir.path() / "data/tsuzuri/game"));
}

} // namespace
} // namespace tsuzuri
