// Inputs the game.json fuzz target found (fuzz/regressions/game_json), kept
// as tests: each once escaped the reader as an exception.
#include "app/GameConfig.h"

#include <gtest/gtest.h>

#include <string>

using namespace tsuzuri;

TEST(GameConfigFuzzFindings, NumberThatOverflowsIsAnErrorNotAnException) {
    for (const char* text : {"1E2222", "{\"MaxSE\": 1e999}", "{\"BlinkPeriod\": -1e400}",
                             "{\"scenes\": {\"main\": {\"StartScriptNumber\": 1e309}}}"}) {
        std::string error;
        std::optional<GameConfig> config;
        EXPECT_NO_THROW(config = GameConfig::Parse(text, error)) << text;
        EXPECT_FALSE(config) << text;
        EXPECT_TRUE(error.starts_with("game.json: ")) << text << " gave: " << error;
    }
}
