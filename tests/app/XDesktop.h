// A desktop for the window tests: an X server of the test's own (Xvfb), a
// window manager on it (openbox, for resizing, full screen and closing as a
// reader does them), the X tools that send real key and mouse events through
// the server (xdotool, XTest) and ask the window manager to close a window
// (wmctrl), and a window run of tsuzuri going on in the background whose
// trace is followed as it is written.
#pragma once

#include "tests/app/PlayRunner.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tsuzuri::testing {

// An X server of its own for the test, on the first free display.
class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    // How long a server may take to write its display number, in seconds:
    // one that never does (a machine under heavy load) fails the test
    // instead of holding it for ever.
    static constexpr int StartSeconds = 20;

    // ":N", or empty when no server could be started.
    const std::string& display() const { return display_; }
    // Why a server that is installed did not start (it did not write its
    // display number in StartSeconds); empty when it started, or when Xvfb
    // is not installed.
    const std::string& problem() const { return problem_; }
    // Kills the server at once, as a display server that crashes goes.
    void Kill();
    // The screen's size, in pixels.
    static constexpr int Width = 1024, Height = 1024;

private:
    void start();

    pid_t pid_ = 0;
    std::string display_;
    std::string problem_;
};

// Skips a test where Xvfb is not installed, and fails it where a server
// could not be started.
#define TSUZURI_NEED_DISPLAY(x)                                                                    \
    do {                                                                                           \
        if (!(x).problem().empty()) FAIL() << (x).problem();                                       \
        if ((x).display().empty()) GTEST_SKIP() << "Xvfb could not be started";                    \
    } while (false)

// True when `program` is found on PATH.
bool ProgramInstalled(const std::string& program);

// Runs an X tool on `display` and waits at most 10 s for it; its standard
// output, and whether it exited with 0.
struct ToolResult {
    bool ok = false;
    std::string out;
};
ToolResult RunTool(const std::string& display, const std::vector<std::string>& args);

// A window manager (openbox) on a display, running until destroyed.
class WindowManager {
public:
    explicit WindowManager(const std::string& display);
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    // False when it could not be started, or did not take the screen within 10 s.
    bool running() const { return running_; }

private:
    pid_t pid_ = 0;
    bool running_ = false;
};

// A window's size inside its frame, in pixels.
struct WindowSize {
    int width = 0, height = 0;
    bool operator==(const WindowSize&) const = default;
};

// `tsuzuri ARGS...` running in a window on a display, in `runner`'s scratch
// folder, with its trace written to Path("trace.jsonl").
class WindowRun {
public:
    WindowRun(const PlayRunner& runner, std::string display, std::vector<std::string> args,
              std::vector<std::string> env = {});
    // Stops a run that is still going.
    ~WindowRun();
    WindowRun(const WindowRun&) = delete;
    WindowRun& operator=(const WindowRun&) = delete;

    // Waits at most 20 s for the window titled `title` to be shown and
    // focused; its id, or empty.
    std::string WaitForWindow(const std::string& title);
    const std::string& window() const { return window_; }
    // The trace's complete lines so far.
    std::vector<nlohmann::json> Trace() const;
    // Waits at most 20 s for a trace event that `match` accepts.
    bool WaitForEvent(const std::function<bool(const nlohmann::json&)>& match) const;
    // Waits at most 20 s for the input action `action` to be traced, `count` times in all.
    bool WaitForInput(const std::string& action, size_t count = 1) const;
    // The input actions traced so far, in order.
    std::vector<std::string> Inputs() const;
    // Sends real events through the server: xdotool ARGS...
    bool Xdo(const std::vector<std::string>& args) const;
    // The window's size, and waits at most 10 s for it to become `size`.
    WindowSize Size() const;
    bool WaitForSize(WindowSize size) const;
    // Clicks (presses and releases the left button) at a point of the window
    // (window coordinates); a drag moves the pointer to the second point
    // (outside the window too) before the release.
    bool Click(int x, int y) const;
    bool Drag(int x, int y, int releaseX, int releaseY) const;
    // Asks the window manager to close the window, as its close button does.
    bool Close() const;
    // Waits at most 30 s for the run to end; its exit code, or -1 when it
    // did not end and was stopped.
    int Wait();
    std::string Err() const;
    // The run's process, 0 once it ended.
    pid_t pid() const { return pid_; }

private:
    const PlayRunner& runner_;
    std::string display_;
    pid_t pid_ = 0;
    std::string window_;
};

} // namespace tsuzuri::testing
