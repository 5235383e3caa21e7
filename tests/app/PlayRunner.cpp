/*
 * Runs the program under test as a child process and gathers what it left behind into one result.
 * Play adds the trace and dump options and goes through Run and RunWith to Start, which spawns the
 * child; RunWith then polls until it ends, and Play parses the two files afterwards. Runs of one
 * runner share file names in its scratch folder, so they must follow one another, never overlap.
 * Results are held in memory and outlive the folder, which goes with the runner.
 */
#include "tests/app/PlayRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace tsuzuri::testing {

namespace fs = std::filesystem;

// A final line feed adds no empty line: "a\nb\n" gives two lines, and empty text gives none.
static std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// An object without an "event" key counts as having the empty name.
std::vector<nlohmann::json> RunResult::Events(std::string_view name) const {
    std::vector<nlohmann::json> found;
    for (const nlohmann::json& line : trace)
        if (line.value("event", "") == name) found.push_back(line);
    return found;
}

std::vector<std::string> RunResult::ErrLines() const {
    return splitLines(err);
}

// The process id keeps test processes running side by side apart, and the counter keeps the
// runners within one process apart. A folder left by an earlier process with the same id is
// cleared first.
PlayRunner::PlayRunner() {
    static std::atomic<int> counter = 0;
    dir_ = fs::temp_directory_path() /
           ("tsuzuri-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
}

PlayRunner::~PlayRunner() {
    // With an error code, remove_all reports a failure there instead of throwing out of the
    // destructor.
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

fs::path PlayRunner::WriteFile(std::string_view name, std::string_view bytes) const {
    fs::path file = dir_ / name;
    // The stream is a temporary, so the file is flushed and closed by the end of this statement,
    // before a run can read it. Folders named in `name` must already exist.
    std::ofstream(file, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file;
}

// A file that cannot be opened reads as an empty string; Play relies on this when a run wrote no
// dump.
std::string PlayRunner::ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

fs::path PlayRunner::FixtureGame(std::string_view name) {
    return fs::path(TSUZURI_FIXTURES_DIR) / "games" / name;
}

RunResult PlayRunner::Run(const std::vector<std::string>& args) const {
    return RunWith(args, {}, {});
}

pid_t PlayRunner::Start(const std::vector<std::string>& args, const fs::path& workDir,
                        const std::vector<std::string>& env) const {
    fs::path outFile = dir_ / "stdout.txt", errFile = dir_ / "stderr.txt";
    std::vector<std::string> argStrings = {TSUZURI_BINARY};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    // These pointers lead into argStrings, which must not change from here until the spawn.
    std::vector<char*> argv;
    for (std::string& arg : argStrings)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    // The environment as it is, but with the user's data, state, config and
    // cache folders inside the scratch folder.
    std::vector<std::string> envStrings;
    static constexpr std::string_view own[] = {
        "XDG_DATA_HOME=", "XDG_STATE_HOME=", "XDG_CONFIG_HOME=", "XDG_CACHE_HOME="};
    for (char** e = environ; *e; ++e)
        if (std::none_of(std::begin(own), std::end(own), [&](std::string_view name) {
                return std::string_view(*e).starts_with(name);
            }))
            envStrings.emplace_back(*e);
    envStrings.push_back("XDG_DATA_HOME=" + (dir_ / "data").string());
    envStrings.push_back("XDG_STATE_HOME=" + (dir_ / "state").string());
    envStrings.push_back("XDG_CONFIG_HOME=" + (dir_ / "config").string());
    envStrings.push_back("XDG_CACHE_HOME=" + (dir_ / "cache").string());
    for (const std::string& entry : env) {
        // The name keeps its '=', so "A=1" replaces "A=0" but leaves "AB=0". Coming after the four
        // folders above, an entry can override those too.
        std::string name = entry.substr(0, entry.find('=') + 1);
        std::erase_if(envStrings, [&](const std::string& e) { return e.starts_with(name); });
        envStrings.push_back(entry);
    }
    // Taken only now that envStrings is complete, as a push_back could move the strings.
    std::vector<char*> envp;
    for (std::string& entry : envStrings)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Both output files are truncated at each start, so they hold the latest run only.
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // Screenshots land in the working directory: `workDir`, or else the scratch folder.
    posix_spawn_file_actions_addchdir_np(&actions,
                                         workDir.empty() ? dir_.c_str() : workDir.c_str());
    pid_t pid = 0;
    // posix_spawn returns its error number rather than setting errno.
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error(std::string("cannot run ") + argv[0] + ": " +
                                 std::strerror(spawned));
    return pid;
}

// The peak resident memory of the running process `pid` so far, in KiB (its
// VmHWM), or 0 once it has ended. The rusage of a reaped child would not
// do: it counts the memory of the test process that spawned it.
static long peakRssKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    // strtol starts after the six characters of "VmHWM:", skips the blanks and stops at the unit.
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:")) return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

RunResult PlayRunner::RunWith(const std::vector<std::string>& args, const fs::path& workDir,
                              const std::vector<std::string>& env) const {
    pid_t pid = Start(args, workDir, env);
    // A run that hangs fails its test instead of stalling the suite.
    int status = 0;
    long peak = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (true) {
        // Read before each look for the end, so that the last reading is of
        // the process as it ended.
        peak = std::max(peak, peakRssKb(pid));
        // WNOHANG makes this return 0 while the child still runs.
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) break;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            ADD_FAILURE() << "tsuzuri did not end within 120 s and was stopped";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    RunResult result;
    // A child ended by a signal gets 128 plus its number, as in a shell: SIGKILL, 9, gives 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.peakRssKb = peak;
    result.out = ReadBytes(Path("stdout.txt"));
    result.err = ReadBytes(Path("stderr.txt"));
    return result;
}

RunResult PlayRunner::Play(const fs::path& gameDir, const std::vector<std::string>& args) const {
    fs::path traceFile = dir_ / "trace.jsonl", dumpFile = dir_ / "dump.json";
    // Without these removals, a run that writes no trace or dump would be credited with those of
    // the runner's previous run.
    fs::remove(traceFile);
    fs::remove(dumpFile);
    std::vector<std::string> all = {"play", gameDir.string(), "--headless"};
    all.insert(all.end(), args.begin(), args.end());
    all.insert(all.end(), {"--trace", traceFile.string(), "--dump", dumpFile.string()});
    RunResult result = Run(all);
    result.traceBytes = ReadBytes(traceFile);
    for (const std::string& line : splitLines(result.traceBytes)) {
        // The last argument turns exceptions off: a malformed line becomes a discarded value,
        // which fails the test but still takes its place in the trace.
        nlohmann::json event = nlohmann::json::parse(line, nullptr, false);
        EXPECT_FALSE(event.is_discarded()) << "trace line is not JSON: " << line;
        result.trace.push_back(std::move(event));
    }
    result.dumpBytes = ReadBytes(dumpFile);
    if (!result.dumpBytes.empty()) {
        result.dump = nlohmann::json::parse(result.dumpBytes, nullptr, false);
        EXPECT_FALSE(result.dump.is_discarded()) << "dump is not JSON: " << result.dumpBytes;
    }
    return result;
}

} // namespace tsuzuri::testing
