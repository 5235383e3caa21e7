// The story source on the command line: `build` compiles a source into a
// game folder's tables, `unbuild` writes a game's tables back as a source,
// `new` writes a small playable starter game, and `commands` prints the
// command reference. Each returns the exit code: 0 done, 1 a source with
// errors or a folder that cannot be written, 2 a file that cannot be read.
#pragma once

#include "commands/CommandResult.h"

#include <filesystem>
#include <string>

namespace tsuzuri {

struct BuildOptions {
    std::filesystem::path source;
    std::filesystem::path gameDir;
};

struct UnbuildOptions {
    std::filesystem::path gameDir;
    std::filesystem::path out; // empty or "-": standard output
};

struct NewOptions {
    std::filesystem::path gameDir;
};

CommandResult RunBuild(const BuildOptions& options);
CommandResult RunUnbuild(const UnbuildOptions& options);
CommandResult RunNew(const NewOptions& options);
CommandResult RunCommandReference();

// Writes `bytes` to `file` through a temporary file beside it and a rename,
// so that a failed write leaves the old file (or none), never a cut one.
Result<void> WriteFileWhole(const std::filesystem::path& file, std::string_view bytes);

} // namespace tsuzuri
