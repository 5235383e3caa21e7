// Inputs the game.json fuzz target found (fuzz/regressions/game_json), kept
// as tests: each once escaped the reader as an exception.
#include "app/GameConfig.h"

#include <gtest/gtest.h>

#include <string>

using namespace tsuzuri;

TEST(GameConfigFuzzFindings, NumberThatOverflowsIsAnErrorNotAnException) {
    for (const char* text : {"1E2222", "{\"MaxSE\": 1e999}", "{\"BlinkPeriod\": -1e400}",
                             "{\"scenes\": {\"main\": {\"StartScriptNumber\": 1e309}}}"}) {
        std::optional<Result<GameConfig>> config;
        EXPECT_NO_THROW(config.emplace(GameConfig::Parse(text))) << text;
        ASSERT_TRUE(config) << text;
        EXPECT_FALSE(*config) << text;
        EXPECT_TRUE(config->error().starts_with("game.json: "))
            << text << " gave: " << config->error();
    }
}
