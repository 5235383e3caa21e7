#include "tests/app/XDesktop.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace tsuzuri::testing {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The environment as it is, with `extra` ("NAME=value") set.
std::vector<std::string> environmentWith(const std::vector<std::string>& extra) {
    std::vector<std::string> entries;
    for (char** e = environ; *e; ++e)
        entries.emplace_back(*e);
    for (const std::string& entry : extra) {
        std::string name = entry.substr(0, entry.find('=') + 1);
        std::erase_if(entries, [&](const std::string& e) { return e.starts_with(name); });
        entries.push_back(entry);
    }
    return entries;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (std::string& s : strings)
        result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

// Waits for `pid` until `deadline`; its exit code, or -1 when it was stopped at the deadline.
int waitUntil(pid_t pid, Clock::time_point deadline) {
    int status = 0;
    while (true) {
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) return -1;
        if (Clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Polls `ready` every 20 ms for at most `seconds`.
bool eventually(const std::function<bool()>& ready, double seconds) {
    auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (true) {
        if (ready()) return true;
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

} // namespace

// ---- the X server ----

VirtualDisplay::VirtualDisplay() {
    // Two servers started at once (tests of this suite or of another run on
    // the machine) may pick the same free display, and the later one then
    // exits: try again, after a pause of its own so that the two part.
    for (int attempt = 0; attempt < 10 && display_.empty() && problem_.empty(); ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(
                std::chrono::milliseconds(10 + (::getpid() * 7 + attempt * 13) % 50));
        start();
    }
}

// The server holds nothing worth a clean exit, and one busy with a client
// that just went can miss SIGTERM: it is killed outright.
VirtualDisplay::~VirtualDisplay() {
    if (!pid_) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
}

void VirtualDisplay::Kill() {
    if (!pid_) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
}

void VirtualDisplay::start() {
    int fds[2];
    if (pipe(fds) != 0) return;
    std::string fd = std::to_string(fds[1]);
    std::string screen = std::to_string(Width) + "x" + std::to_string(Height) + "x24";
    // -noreset: by default the server resets when its last client leaves, and
    // a window opened in that moment fails to connect or loses its connection
    // (a test that opens one window after another has no client in between).
    std::vector<std::string> args = {"Xvfb", "-displayfd", fd,    "-screen", "0",
                                     screen, "-nolisten",  "tcp", "-noreset"};
    std::vector<char*> argv = pointers(args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // Not the test's own output: a test that dies without its destructor would
    // leave the server holding that pipe, and ctest would wait on it for ever.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        pid_ = 0;
        close(fds[0]);
        return;
    }
    // The server writes its display number and a line feed once it accepts
    // clients; one that has not within StartSeconds is given up.
    const auto deadline = Clock::now() + std::chrono::seconds(StartSeconds);
    std::string written;
    bool ended = false; // the server closed the pipe (it exited)
    while (written.find('\n') == std::string::npos && !ended) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) break;
        pollfd ready{fds[0], POLLIN, 0};
        int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) break;
        char buffer[32];
        ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            ended = true;
        else
            written.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (size_t end = written.find('\n'); end != std::string::npos && end > 0) {
        display_ = ":" + written.substr(0, end);
        return;
    }
    if (!ended) {
        // Still running, but not serving: it is stopped, and the test fails.
        kill(pid_, SIGKILL);
        problem_ =
            "Xvfb did not write its display number within " + std::to_string(StartSeconds) + " s";
    }
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
}

// ---- tools ----

bool ProgramInstalled(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && ::access((fs::path(folder) / program).c_str(), X_OK) == 0)
            return true;
    return false;
}

ToolResult RunTool(const std::string& display, const std::vector<std::string>& args) {
    ToolResult result;
    int fds[2];
    if (pipe(fds) != 0) return result;
    std::vector<std::string> argStrings = args;
    std::vector<char*> argv = pointers(argStrings);
    std::vector<std::string> envStrings = environmentWith({"DISPLAY=" + display});
    std::vector<char*> envp = pointers(envStrings);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return result;
    }
    auto deadline = Clock::now() + std::chrono::seconds(10);
    char buffer[4096];
    while (Clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break; // the tool closed its output: it ended
        result.out.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    result.ok = waitUntil(pid, deadline) == 0;
    return result;
}

// ---- the window manager ----

WindowManager::WindowManager(const std::string& display) {
    // The configuration of the system's, not of the user running the tests.
    std::vector<std::string> args = {"openbox", "--sm-disable"};
    std::vector<char*> argv = pointers(args);
    std::vector<std::string> envStrings = environmentWith(
        {"DISPLAY=" + display, "XDG_CONFIG_HOME=" + (fs::temp_directory_path() / "none").string()});
    std::vector<char*> envp = pointers(envStrings);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    int spawned = posix_spawnp(&pid_, "openbox", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        pid_ = 0;
        return;
    }
    running_ = eventually([&] { return RunTool(display, {"wmctrl", "-m"}).ok; }, 10);
}

WindowManager::~WindowManager() {
    if (!pid_) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
}

// ---- a window run ----

WindowRun::WindowRun(const PlayRunner& runner, std::string display, std::vector<std::string> args,
                     std::vector<std::string> env)
    : runner_(runner), display_(std::move(display)) {
    fs::remove(runner_.Path("trace.jsonl"));
    args.insert(args.end(), {"--trace", runner_.Path("trace.jsonl").string()});
    env.push_back("DISPLAY=" + display_);
    pid_ = runner_.Start(args, {}, env);
}

WindowRun::~WindowRun() {
    if (pid_) waitUntil(pid_, Clock::now());
}

std::string WindowRun::WaitForWindow(const std::string& title) {
    // xdotool matches names by regular expression: the title as it stands.
    std::string pattern = "^";
    for (char c : title) {
        if (std::string_view(R"(\^$.|?*+()[]{})").find(c) != std::string_view::npos)
            pattern += '\\';
        pattern += c;
    }
    pattern += '$';
    eventually(
        [&] {
            ToolResult found =
                RunTool(display_, {"xdotool", "search", "--onlyvisible", "--name", pattern});
            window_ = firstLine(found.out);
            return found.ok && !window_.empty();
        },
        20);
    if (window_.empty()) return {};
    // The window manager gives a new window the focus; keys go where the focus is.
    if (!Xdo({"windowactivate", "--sync", window_})) return {};
    return window_;
}

std::vector<nlohmann::json> WindowRun::Trace() const {
    std::vector<nlohmann::json> events;
    std::string bytes = PlayRunner::ReadBytes(runner_.Path("trace.jsonl"));
    size_t start = 0;
    // A line the run is writing has no line feed yet.
    for (size_t end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1) {
        nlohmann::json event =
            nlohmann::json::parse(bytes.substr(start, end - start), nullptr, false);
        if (!event.is_discarded()) events.push_back(std::move(event));
    }
    return events;
}

bool WindowRun::WaitForEvent(const std::function<bool(const nlohmann::json&)>& match) const {
    return eventually(
        [&] {
            for (const nlohmann::json& event : Trace())
                if (match(event)) return true;
            return false;
        },
        20);
}

bool WindowRun::WaitForInput(const std::string& action, size_t count) const {
    return eventually(
        [&] {
            std::vector<std::string> inputs = Inputs();
            return static_cast<size_t>(std::count(inputs.begin(), inputs.end(), action)) >= count;
        },
        20);
}

std::vector<std::string> WindowRun::Inputs() const {
    std::vector<std::string> inputs;
    for (const nlohmann::json& event : Trace())
        if (event.value("event", "") == "input") inputs.push_back(event.value("action", ""));
    return inputs;
}

bool WindowRun::Xdo(const std::vector<std::string>& args) const {
    std::vector<std::string> all = {"xdotool"};
    all.insert(all.end(), args.begin(), args.end());
    return RunTool(display_, all).ok;
}

WindowSize WindowRun::Size() const {
    WindowSize size;
    ToolResult geometry = RunTool(display_, {"xdotool", "getwindowgeometry", window_});
    size_t at = geometry.out.find("Geometry: ");
    if (at != std::string::npos)
        std::sscanf(geometry.out.c_str() + at, "Geometry: %dx%d", &size.width, &size.height);
    return size;
}

bool WindowRun::WaitForSize(WindowSize size) const {
    return eventually([&] { return Size() == size; }, 10);
}

bool WindowRun::Click(int x, int y) const {
    return Xdo(
        {"mousemove", "--window", window_, std::to_string(x), std::to_string(y), "click", "1"});
}

bool WindowRun::Drag(int x, int y, int releaseX, int releaseY) const {
    return Xdo({"mousemove", "--window", window_, std::to_string(x), std::to_string(y), "mousedown",
                "1", "mousemove", "--window", window_, std::to_string(releaseX),
                std::to_string(releaseY), "mouseup", "1"});
}

bool WindowRun::Close() const {
    return RunTool(display_, {"wmctrl", "-i", "-c", window_}).ok;
}

int WindowRun::Wait() {
    int code = waitUntil(pid_, Clock::now() + std::chrono::seconds(30));
    pid_ = 0;
    return code;
}

std::string WindowRun::Err() const {
    return PlayRunner::ReadBytes(runner_.Path("stderr.txt"));
}

} // namespace tsuzuri::testing
