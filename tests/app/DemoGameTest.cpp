// The bundled demo played along every path of the reader's choices (and of
// the afternoon's weather, a draw of three): each
// path ends as the story is built (the title when the reader stops for the
// day, the ticket scene when they go to watch an advert, the ending
// otherwise), and the rows the paths run use every one of the 51 commands.
#include "app/StoryLoad.h"
#include "commands/Explorer.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

using namespace tsuzuri;

TEST(DemoGame, EveryPathEndsAsDesignedAndThePathsUseEveryCommand) {
    ExploreOptions options;
    options.gameDir = std::filesystem::path(TSUZURI_SOURCE_DIR) / "game";
    options.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    ExploreReport report = Explore(options);
    ASSERT_TRUE(report.error.empty()) << report.error;
    EXPECT_FALSE(report.truncated);
    ASSERT_EQ(report.paths.size(), 82u) << "1 + 3 places x 3 weathers x (2 x 2 x 2 + 1)";

    std::set<std::pair<int32_t, int32_t>> rowsRun;
    for (const ExplorePath& path : report.paths) {
        std::string answers;
        for (int32_t a : path.answers)
            answers += std::to_string(a) + " ";
        // The answers: to begin or to watch the advert for a ticket, where to
        // go, the afternoon's weather (a draw), the notebook (read, give back,
        // stop for the day), what to say, and the extra page (a ticket, skip).
        ASSERT_GE(path.answers.size(), 1u) << answers;
        ExplorePath::Outcome expected = ExplorePath::Outcome::Ending;
        if (path.answers[0] == 1)
            expected = ExplorePath::Outcome::Ticket;
        else if (path.answers.size() >= 4 && path.answers[3] == 2)
            expected = ExplorePath::Outcome::Title;
        EXPECT_EQ(OutcomeName(path.outcome), std::string(OutcomeName(expected)))
            << "answers " << answers << path.message;
        // The ticket scene is offered only where its reset takes nothing,
        // and the story asks for no BGM fade while another runs.
        EXPECT_EQ(path.progressLost, "") << "answers " << answers;
        EXPECT_TRUE(path.droppedBgm.empty())
            << "answers " << answers << path.droppedBgm.front().what;
        rowsRun.insert(path.rowsRun.begin(), path.rowsRun.end());
    }

    Result<std::unique_ptr<LoadedStory>> story = LoadStory(options.gameDir);
    ASSERT_TRUE(story) << story.error();
    std::set<int32_t> commands;
    for (const auto& [chapter, row] : rowsRun) {
        const auto& rows = (*story)->input.chapters[chapter];
        if (row >= 0 && static_cast<size_t>(row) < rows.size())
            commands.insert(rows[static_cast<size_t>(row)].command);
    }
    for (int32_t slot = 0; slot < 51; ++slot)
        EXPECT_TRUE(commands.count(slot)) << "no path runs command slot " << slot;
}
