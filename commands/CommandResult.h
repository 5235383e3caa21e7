// How a command of the command line ended: its exit code and, when it
// failed, the one line for standard error. Every command returns one and
// `main` prints it; a command never writes its own last line nor exits.
//
//   CommandResult RunSomething(const Options& options) {
//       Config config = TRY(Config::Load(options.dir)); // a failure: exit code 1 and its line
//       if (bad(options)) return CommandResult::BadArguments("--x must be ...");
//       return {};
//   }
#pragma once

#include "platform/base/Result.h"

#include <string>
#include <utility>

namespace tsuzuri {

// The exit codes every command shares: 0 done, 1 a fatal error (or, for
// the checks, problems found), 2 bad arguments or a folder that cannot be read.
inline constexpr int ExitFailure = 1;
inline constexpr int ExitBadArguments = 2;

struct [[nodiscard]] CommandResult {
    int exitCode = 0;
    std::string message; // the line for standard error; empty: none

    CommandResult() = default;
    explicit CommandResult(int code, std::string line = {})
        : exitCode(code), message(std::move(line)) {}
    // A failure handed on (by TRY) is a fatal error.
    CommandResult(Failure failure) : exitCode(ExitFailure), message(std::move(failure.message)) {}

    static CommandResult BadArguments(std::string line) {
        return CommandResult(ExitBadArguments, std::move(line));
    }
};

} // namespace tsuzuri
