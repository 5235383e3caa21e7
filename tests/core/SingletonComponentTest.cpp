/*
 * Checks the lookup of a single component through the engine, by moving between a scene that holds
 * a Pool and one that does not.
 */
#include "core/SingletonComponent.h"

#include "platform/engine/Object.h"
#include "tests/support/BareEngine.h"

#include <gtest/gtest.h>

using namespace tsuzuri;

namespace {

class Pool : public SingletonComponent<Pool> {
    TSUZURI_COMPONENT(Pool)
};

struct Harness : tsuzuri::testing::BareEngine {
    Harness() {
        engine.RegisterScene("with",
                             [](Scene& scene) { scene.CreateObject("Pool").AddComponent<Pool>(); });
        engine.RegisterScene("without", [](Scene&) {});
    }
};

} // namespace

TEST(SingletonComponent, FindsTheLiveInstanceAndFindsItAgainAfterItWentAway) {
    Harness h;
    h.engine.StartScene("with");
    Pool* first = Pool::Instance(h.engine);
    ASSERT_TRUE(first);
    EXPECT_EQ(Pool::Instance(h.engine), first);

    h.engine.LoadScene("without");
    h.engine.RunFrame();
    EXPECT_EQ(Pool::Instance(h.engine), nullptr);
    EXPECT_EQ(Pool::Instance(h.engine), nullptr);
    // Two failed lookups leave two equal lines, so repeats are not held back.
    EXPECT_EQ(h.errors, (std::vector<std::string>{"Poolis nothing", "Poolis nothing"}));

    h.engine.LoadScene("with");
    h.engine.RunFrame();
    Pool* second = Pool::Instance(h.engine);
    ASSERT_TRUE(second);
    // Compared with the object in the scene and not with the first pointer, since a new Pool may
    // reuse the old address.
    EXPECT_EQ(second, h.engine.Find("Pool")->GetComponent<Pool>());
}
