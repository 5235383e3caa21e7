// play --watch in a window under a real X server: the game's tables are
// edited while it runs, and the window's game follows them.
#include "tests/app/PlayRunner.h"
#include "tests/app/XDesktop.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>

using namespace tsuzuri::testing;
namespace fs = std::filesystem;

namespace {

void replaceIn(const fs::path& file, const std::string& from, const std::string& to) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    size_t at = s.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    s.replace(at, from.size(), to);
    // Written whole under another name and moved into place, as editors save.
    const fs::path saved = file.string() + ".saved";
    std::ofstream(saved, std::ios::binary) << s;
    fs::rename(saved, file);
}

bool logSays(const nlohmann::json& event, const std::string& level, const std::string& text) {
    return event["event"] == "log" && event["level"] == level &&
           event["message"].get<std::string>().find(text) != std::string::npos;
}

// The `watch` fixture played to its third page; its text is changed, then a
// script row is broken. The first edit reloads the game at the same page with
// the new text; the second reloads nothing, says why on standard error, and
// the page with the new text stays.
TEST(WindowWatch, AnEditedTableReloadsThePageAndABrokenOneLeavesIt) {
    VirtualDisplay x;
    TSUZURI_NEED_DISPLAY(x);
    PlayRunner runner;
    const fs::path game = runner.Path("game");
    fs::copy(PlayRunner::FixtureGame("watch"), game, fs::copy_options::recursive);
    const fs::path input = runner.Path("input.txt");
    std::ofstream(input) << "60 key:down\n120 key:down\n180 key:down\n240 key:down\n";
    const fs::path dump = runner.Path("dump.json");
    WindowRun run(runner, x.display(),
                  {"play", game.string(), "--watch", "--renderer", "software", "--input",
                   input.string(), "--dump", dump.string(), "--reader",
                   runner.Path("reader").string()},
                  {"SDL_AUDIODRIVER=dummy"});
    auto shows = [](const std::string& text) {
        return [text](const nlohmann::json& e) {
            return e["event"] == "text" && e["screen"] == 1 && e["text"] == text;
        };
    };
    ASSERT_TRUE(run.WaitForEvent(shows("三ページ目"))) << run.Err();

    replaceIn(game / "Csv/scenario/scenario.csv", "三ページ目", "三ページ目、書き直して");
    ASSERT_TRUE(run.WaitForEvent([](const nlohmann::json& e) {
        return logSays(e, "info", "reloaded after a change of Csv/scenario/scenario.csv");
    })) << run.Err();

    replaceIn(game / "Csv/script/script1.csv", "2,1,1,2,0,0,0,0,0,0,0,0", "2,1,1,2,0,0,0,0,0,0,x");
    ASSERT_TRUE(run.WaitForEvent([](const nlohmann::json& e) {
        return logSays(e, "warning", "not reloaded after a change of Csv/script/script1.csv");
    })) << run.Err();

    ::kill(run.pid(), SIGTERM);
    EXPECT_EQ(run.Wait(), 128 + SIGTERM) << run.Err();
    EXPECT_NE(run.Err().find("Csv/script/script1.csv:3: row 2: has 11 fields"), std::string::npos)
        << run.Err();
    nlohmann::json state = nlohmann::json::parse(PlayRunner::ReadBytes(dump), nullptr, false);
    ASSERT_TRUE(state.is_object());
    EXPECT_EQ(state["screens"][1]["text"], "三ページ目、書き直して");
}

} // namespace
