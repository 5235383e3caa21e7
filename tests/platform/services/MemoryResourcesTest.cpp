/*
 * Checks that MemoryResources lays texts held in memory over a folder on disk. A text set in
 * memory wins over the file of the same path, a hidden path reads as absent, and whatever is
 * neither set nor hidden comes from the folder.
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

    // The text of a resource, or "(none)" when it is absent.
    auto text = [&](const char* path) {
        Result<std::optional<TextFile>> file = resources.LoadText(path);
        EXPECT_TRUE(file) << file.error();
        return file && *file ? (*file)->text : std::string("(none)");
    };
    EXPECT_EQ(text("Csv/c"), "in memory\n") << "the mark is skipped";
    EXPECT_EQ((*resources.LoadText("Csv/c"))->fileName, "Csv/c.csv");
    EXPECT_EQ(text("Csv/a"), "replaced\n");
    EXPECT_EQ(text("Csv/b"), "(none)");
    EXPECT_TRUE(resources.FindPicture("Image/p"));

    // Clearing uncovers the file under Csv/a, while Csv/c had no file and so is gone.
    resources.Clear();
    EXPECT_EQ(text("Csv/a"), "from the folder\n");
    EXPECT_EQ(text("Csv/c"), "(none)");
}
