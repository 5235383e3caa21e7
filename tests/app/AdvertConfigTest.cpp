// The advert settings of game.json: spot ids and API keys of the right form,
// the simulation's settings, and a key that never shows in a message.
#include "app/GameConfig.h"

#include <gtest/gtest.h>

using namespace tsuzuri;

namespace {

// Exactly 40 lowercase hexadecimal digits, the form the parser accepts. The failing cases below
// are built by changing one property of it.
const std::string Key = "0123456789abcdef0123456789abcdef01234567";

// Puts `body` inside the "adverts" object, so a test writes only the members it is about.
std::string adverts(const std::string& body) {
    return R"({"adverts": {)" + body + "}}";
}

} // namespace

TEST(AdvertConfig, KeysAndSimulationAreRead) {
    auto config =
        GameConfig::Parse(adverts(R"("rewarded": {"spotId": "123456", "apiKey": ")" + Key + R"("},
                   "interstitial": {"spotId": "1234567", "apiKey": ")" +
                                  Key + R"("},
                   "simulation": {"loadSeconds": 0.5, "videoSeconds": 2, "failLoad": true,
                                  "currencyName": "Coin", "currencyAmount": 3})"));
    ASSERT_TRUE(config) << config.error();
    // The two spot ids differ in length: 6 digits for the rewarded advert, 7 for the interstitial
    // one.
    EXPECT_EQ(config->adverts.rewarded.spotId, "123456");
    EXPECT_EQ(config->adverts.interstitial.apiKey, Key);
    EXPECT_EQ(config->adverts.simulation.loadSeconds, 0.5);
    EXPECT_EQ(config->adverts.simulation.videoSeconds, 2.0);
    EXPECT_TRUE(config->adverts.simulation.failLoad);
    EXPECT_EQ(config->adverts.simulation.currencyName, "Coin");
    EXPECT_EQ(config->adverts.simulation.currencyAmount, 3);
}

TEST(AdvertConfig, AKeyOfTheWrongFormIsAnErrorThatNamesTheKeyButNotItsValue) {
    struct Case {
        std::string body, message;
    };
    // Has the right length and differs from `Key` only in its capital letters, so the letter case
    // alone must cause the error.
    const std::string upper = "0123456789ABCDEF0123456789abcdef01234567";
    // Each case breaks a single rule. Appending "0" to `Key` makes 41 digits, and the interstitial
    // id has 6 digits, which would be right for the rewarded advert.
    const Case cases[] = {
        {R"("rewarded": {"spotId": "12345"})",
         R"(game.json: "adverts.rewarded.spotId" must be a text of 6 decimal digits)"},
        {R"("interstitial": {"spotId": "123456"})",
         R"(game.json: "adverts.interstitial.spotId" must be a text of 7 decimal digits)"},
        {R"("rewarded": {"apiKey": ")" + upper + R"("})",
         R"(game.json: "adverts.rewarded.apiKey" must be a text of 40 lowercase hexadecimal digits)"},
        {R"("rewarded": {"apiKey": ")" + Key + R"(0"})",
         R"(game.json: "adverts.rewarded.apiKey" must be a text of 40 lowercase hexadecimal digits)"},
        {R"("simulation": {"videoSeconds": -1})",
         R"(game.json: "adverts.simulation.videoSeconds" must be a number of seconds from 0 to 3600)"},
        {R"("banner": {})", R"(game.json: unknown key "adverts.banner")"},
    };
    for (const Case& c : cases) {
        Result<GameConfig> config = GameConfig::Parse(adverts(c.body));
        EXPECT_FALSE(config) << c.body;
        const std::string& error = config.error();
        EXPECT_EQ(error, c.message);
        // Both keys used here begin with these ten digits, so finding them would mean that a
        // message quotes the value. The shorter spot ids cannot match.
        EXPECT_EQ(error.find("0123456789"), std::string::npos) << "a key in a message";
    }
}

TEST(AdvertConfig, TheTicketSceneIsAScene) {
    // An empty object is enough: the parser has to know the scene's name and ask for no settings.
    Result<GameConfig> config = GameConfig::Parse(R"({"scenes": {"ticket": {}}})");
    EXPECT_TRUE(config) << config.error();
}
