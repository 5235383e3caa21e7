// Runs the built `tsuzuri` binary for end-to-end tests. Each runner owns a
// scratch folder, which is also the run's working directory and XDG data folder, so no test touches
// the user's own preference stores.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace tsuzuri::testing {

// Frames of the start-up scene before "title" replaces it: none, since the
// title scene's ten tables fit the first frame's share of the load and the
// title is built at the end of frame 0.
inline constexpr int StartupFrames = 0;

struct RunResult {
    int exitCode = -1;
    long peakRssKb = 0; // the run's peak resident memory, in KiB, as last seen (every 2 ms)
    std::string out;    // standard output
    std::string err;    // standard error
    std::string traceBytes;
    std::vector<nlohmann::json> trace; // one object a line
    std::string dumpBytes;
    nlohmann::json dump; // null when no dump was written

    // The trace events named `name`, in order.
    std::vector<nlohmann::json> Events(std::string_view name) const;
    // The lines of standard error.
    std::vector<std::string> ErrLines() const;
};

class PlayRunner {
public:
    PlayRunner();
    PlayRunner(const PlayRunner&) = delete;
    PlayRunner& operator=(const PlayRunner&) = delete;
    ~PlayRunner();

    // The scratch folder and a path inside it.
    const std::filesystem::path& dir() const { return dir_; }
    std::filesystem::path Path(std::string_view name) const { return dir_ / name; }
    // Writes `bytes` to a file of the scratch folder and returns its path.
    std::filesystem::path WriteFile(std::string_view name, std::string_view bytes) const;

    // Runs `tsuzuri ARGS...`, with no standard input.
    RunResult Run(const std::vector<std::string>& args) const;
    // The same in the folder `workDir` (empty: the scratch folder), with `env`
    // ("NAME=value") added to the environment.
    RunResult RunWith(const std::vector<std::string>& args, const std::filesystem::path& workDir,
                      const std::vector<std::string>& env) const;
    // Starts `tsuzuri ARGS...` as RunWith does, without waiting for it; its
    // standard output and error go to Path("stdout.txt") and Path("stderr.txt").
    pid_t Start(const std::vector<std::string>& args, const std::filesystem::path& workDir,
                const std::vector<std::string>& env) const;
    // Runs `tsuzuri play GAME --headless ARGS... --trace T --dump D` and reads T and D.
    RunResult Play(const std::filesystem::path& gameDir,
                   const std::vector<std::string>& args) const;

    // A fixture game folder of tests/fixtures/games.
    static std::filesystem::path FixtureGame(std::string_view name);
    static std::string ReadBytes(const std::filesystem::path& file);

private:
    std::filesystem::path dir_;
};

} // namespace tsuzuri::testing
