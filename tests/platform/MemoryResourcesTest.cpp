/*
 * Checks that texts held in memory take precedence over files in a folder, that hidden names read
 * as missing, and that Clear brings the folder's own text back.
 */
#include "platform/services/MemoryResources.h"
#include "tests/support/TestGame.h"

#include <gtest/gtest.h>

using namespace tsuzuri;
using namespace tsuzuri::testing;

TEST(MemoryResources, ServesTextsFromMemoryAndTheRestFromTheFolder) {
    TempDir dir;
    dir.Write("Csv/a.csv", "from the folder\n");
    dir.Write("Csv/b.csv", "hidden\n");
    dir.Write("Image/p.png", "");
    MemoryResources resources(dir.path());
    resources.SetText("Csv/c", "\xEF\xBB\xBFin memory\n");
    resources.SetText("Csv/a", "replaced\n");
    resources.Hide("Csv/b");

    std::string fileName;
    EXPECT_EQ(resources.LoadText("Csv/c", &fileName), "in memory\n") << "the mark is skipped";
    // A text set in memory still reports a file name with an extension, although no such file
    // exists.
    EXPECT_EQ(fileName, "Csv/c.csv");
    EXPECT_EQ(resources.LoadText("Csv/a"), "replaced\n");
    EXPECT_EQ(resources.LoadText("Csv/b"), std::nullopt);
    EXPECT_TRUE(resources.FindPicture("Image/p"));

    resources.Clear();
    EXPECT_EQ(resources.LoadText("Csv/a"), "from the folder\n");
    EXPECT_EQ(resources.LoadText("Csv/c"), std::nullopt);
}
