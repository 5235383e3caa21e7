// A headless engine with no game folder, for tests of the engine's own
// parts: the log goes nowhere but into `errors` and `warnings`.
#pragma once

#include "core/GameLayout.h"
#include "platform/engine/Engine.h"
#include "platform/headless/HeadlessPlatform.h"

#include <memory>
#include <string>
#include <vector>

namespace tsuzuri::testing {

struct BareEngine {
    explicit BareEngine(double frameTime = 1.0 / 60, InputScript input = {})
        : engine(MakeHeadlessPlatform(GameLayout::CanvasWidth, GameLayout::CanvasHeight, frameTime,
                                      std::move(input)),
                 std::make_unique<Resources>("."), PrefStore::InMemory()) {
        engine.log().toStandardError = false;
        engine.log().listener = [this](LogLevel level, std::string_view message) {
            if (level == LogLevel::Error) errors.emplace_back(message);
            if (level == LogLevel::Warning) warnings.emplace_back(message);
        };
    }
    Engine engine;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
};

} // namespace tsuzuri::testing
