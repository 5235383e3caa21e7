/*
 * Checks the two ways to get a component by its object's path. FindComponent answers null in
 * silence, while RequireComponent also logs an error naming who asked, the scene, the path and the
 * type.
 */
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/ui/ImageWidget.h"
#include "platform/ui/TextWidget.h"
#include "tests/support/BareEngine.h"

#include <gtest/gtest.h>

using namespace tsuzuri;

TEST(FindComponent, FindsTheComponentOfTheObjectAtAPathAndNamesWhatIsMissing) {
    tsuzuri::testing::BareEngine bare;
    ImageWidget* image = nullptr;
    bare.engine.RegisterScene("s", [&](Scene& scene) {
        Object& box = scene.CreateObject("Box");
        image = &box.CreateChild("Picture").AddComponent<ImageWidget>();
    });
    bare.engine.StartScene("s");

    // Compared by address: the look-up must return the very component the scene builder made.
    EXPECT_EQ(bare.engine.FindComponent<ImageWidget>("Box/Picture"), image);
    EXPECT_EQ(bare.engine.FindComponent<TextWidget>("Box/Picture"), nullptr);
    EXPECT_EQ(bare.engine.FindComponent<ImageWidget>("Box/None"), nullptr);
    EXPECT_TRUE(bare.errors.empty()) << "a plain look-up reports nothing";

    EXPECT_EQ(bare.engine.RequireComponent<ImageWidget>("Tester", "Box/Picture"), image);
    EXPECT_EQ(bare.engine.RequireComponent<ImageWidget>("Tester", "Box/None"), nullptr);
    EXPECT_EQ(bare.engine.RequireComponent<TextWidget>("Tester", "Box/Picture"), nullptr);
    // A missing object and an object without the component give the same wording. The two silent
    // misses above add nothing to this list.
    EXPECT_EQ(bare.errors, (std::vector<std::string>{
                               "Tester: scene 's' has no object 'Box/None' with an ImageWidget",
                               "Tester: scene 's' has no object 'Box/Picture' with a TextWidget"}));
}
