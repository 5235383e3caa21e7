// `cmake --install` into a staging folder (DESTDIR): every file lands where
// a desktop and `man` look for it, and the installed binary, run with no
// game folder, plays the installed demo (not the source tree's) to its
// ending, and says the version the build carries, the one the Debian
// package carries.
#include "tests/app/PlayRunner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/wait.h>

using namespace tsuzuri::testing;
namespace fs = std::filesystem;

namespace {

struct Command {
    int exitCode = -1;
    std::string out, err;
};

// Runs `command` under sh with the scratch folder's user folders.
Command run(const PlayRunner& runner, const std::string& command) {
    std::string line = "cd '" + runner.dir().string() + "' && XDG_DATA_HOME=data " +
                       "XDG_STATE_HOME=state XDG_CONFIG_HOME=config " + command + " </dev/null >'" +
                       runner.Path("out.txt").string() + "' 2>'" + runner.Path("err.txt").string() +
                       "'";
    int status = std::system(line.c_str());
    Command result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = PlayRunner::ReadBytes(runner.Path("out.txt"));
    result.err = PlayRunner::ReadBytes(runner.Path("err.txt"));
    return result;
}

TEST(Install, TheStagedBinaryPlaysTheStagedDemoToItsEnding) {
    PlayRunner runner;
    const fs::path stage = runner.Path("stage");
    Command install = run(runner, "DESTDIR='" + stage.string() +
                                      "' '" TSUZURI_CMAKE_COMMAND "' --install '" TSUZURI_BUILD_DIR
                                      "' --prefix /usr");
    ASSERT_EQ(install.exitCode, 0) << install.out << install.err;

    const fs::path usr = stage / "usr";
    const fs::path binary = usr / TSUZURI_INSTALL_BINDIR / "tsuzuri";
    const fs::path game = usr / TSUZURI_INSTALL_DATADIR / "game";
    for (const fs::path& file :
         {binary, game / "game.json", game / "autoplay.txt", usr / "share/man/man6/tsuzuri.6",
          usr / "share/applications/org.tsuzuri.Tsuzuri.desktop",
          usr / "share/metainfo/org.tsuzuri.Tsuzuri.metainfo.xml",
          usr / "share/icons/hicolor/scalable/apps/tsuzuri.svg",
          usr / "share/icons/hicolor/48x48/apps/tsuzuri.png",
          usr / "share/icons/hicolor/256x256/apps/tsuzuri.png"})
        EXPECT_TRUE(fs::is_regular_file(file)) << file;

    Command version = run(runner, "'" + binary.string() + "' --version");
    EXPECT_EQ(version.exitCode, 0) << version.err;
    EXPECT_EQ(version.out, std::string("tsuzuri ") + TSUZURI_VERSION + "\n");

    // The folder it plays without one named is the staged copy.
    Command check = run(runner, "'" + binary.string() + "' check");
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    EXPECT_EQ(check.out, game.string() + ": no problems\n");

    Command play = run(runner, "'" + binary.string() + "' --headless --input '" +
                                   (game / "autoplay.txt").string() + "' --dump dump.json");
    ASSERT_EQ(play.exitCode, 0) << play.err;
    nlohmann::json dump =
        nlohmann::json::parse(PlayRunner::ReadBytes(runner.Path("dump.json")), nullptr, false);
    // The story ended: the clear count went up and the title greets the reader again.
    EXPECT_EQ(dump["scene"], "title") << dump;
    EXPECT_EQ(dump["prefs"]["ClearCount"], 1) << dump["prefs"];
}

// The package's version comes from CMake's project(); debian/changelog
// has to say the same, and says it first.
TEST(Install, TheDebianChangelogCarriesTheVersionOfTheBuild) {
    std::string changelog =
        PlayRunner::ReadBytes(fs::path(TSUZURI_SOURCE_DIR) / "debian" / "changelog");
    EXPECT_EQ(changelog.substr(0, changelog.find(')') + 1),
              std::string("tsuzuri (") + TSUZURI_VERSION + ")");
}

} // namespace
