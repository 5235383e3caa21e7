// The platform with a window: the game drawn into a resizable, letterboxed
// window on an accelerated renderer (the software renderer where none is
// available, or when asked), frames paced by the display (vsync, or a timer
// where it is missing), input from the keyboard, the mouse, touch and
// gamepads, and the quit dialog as a system message box. Scripted input and
// a fixed frame time work as headless, so a window run can be deterministic.
#pragma once

#include "platform/base/Result.h"
#include "platform/engine/Platform.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tsuzuri {

struct WindowOptions {
    std::string title = "Tsuzuri";
    int32_t canvasWidth = 0, canvasHeight = 0; // the picture drawn, before scaling: the game's
    int32_t width = 0, height = 0;             // the window's first size; 0: the canvas's
    bool fullscreen = false;
    bool softwareRenderer = false;
    bool android = false; // --platform android: Escape is the back key, not the reader's menu
    // The text of the canvas: a click or tap above this line (canvas units
    // from its centre, y up) and off every on-screen button goes on.
    float textAreaBottom = 0;
    std::optional<double> fixedFrameTime; // --dt: game time steps by this each frame
    // --unpaced: each frame starts as soon as the last is shown, with no
    // wait for its turn at 60 a second (a present with vsync still waits).
    bool unpaced = false;
    InputScript script; // --input: actions by frame, as headless
    // Frames run first at once, a 60th of a second of game time each, with
    // nothing drawn (play --to): the window opens where they end.
    uint64_t fastFrames = 0;
};

// What the window tells the game's runner: its size as a window (while full
// screen, the size it had before) and its full-screen state, to keep them for
// the next run.
struct WindowState {
    int32_t width = 0, height = 0;
    bool fullscreen = false;
};

// How the window's frames were shown: drawn whole, drawn only where they
// changed, or not drawn at all (the same picture as the last one).
struct WindowFrameCounts {
    uint64_t whole = 0, partial = 0, skipped = 0;
};

// The parts of the bundle that the runner reaches besides the interfaces.
class WindowControl {
public:
    virtual ~WindowControl() = default;
    // Finds the on-screen control under a point of the canvas (x, y from its
    // centre, y up); set once the engine exists.
    virtual void SetPointerLookup(std::function<std::string(float x, float y)> lookup) = 0;
    virtual WindowState State() const = 0;
    // Full screen on and off, as F11 does.
    virtual void ToggleFullscreen() = 0;
    // True once the reader closed the window.
    virtual bool Closed() const = 0;
    // The next frame is due at once and counts as a first frame (its time
    // is a frame period, not the real time since the last): the runner held
    // the window up between two frames (play --watch reloading its game).
    virtual void RestartPacing() = 0;
    virtual WindowFrameCounts FrameCounts() const = 0;
    // Called when the connection to the display breaks (the X server went
    // away), with one line that says so: the run cannot go on, and when the
    // handler returns the process ends with exit code 1, so the handler ends
    // the run in order (its last trace line, its files). Set once the engine
    // exists; cleared (null) before the engine goes.
    virtual void SetDisplayLostHandler(std::function<void(const std::string& line)> handler) = 0;
    // The process ends with the run: the window is then left for the end of
    // the process to close (the display server takes it away with the
    // connection) instead of being taken down call by call while the
    // reader waits for the program to end.
    virtual void LeaveToProcessEnd() = 0;
};

struct WindowPlatform {
    Platform platform;
    WindowControl* control = nullptr; // owned by the platform's parts
    std::string audioWarning;         // set when the window plays without sound, and why
    std::string rendererLine;         // which renderer draws, and why: one line for the log
};

// True for an OpenGL renderer string (GL_RENDERER) of a driver that draws
// on the CPU: Mesa's llvmpipe, softpipe and software rasterizer, SwiftShader.
bool IsSoftwareOpenGl(std::string glRenderer);

// Environment variables set while SDL's video subsystem starts, each put
// back as it was (unset where it was unset) when this goes: where no
// session bus can be found, a bus address that fails at once instead of
// D-Bus's fork of dbus-launch (only where that program is missing, so that
// a bus it would find is still found); and an empty table of compose
// sequences for Xlib's input method, as the player reads no typed text.
// Variables the user set are kept.
class VideoStartEnvironment {
public:
    static constexpr const char* NoSessionBus = "unix:path=/nonexistent/no-session-bus";
    VideoStartEnvironment();
    ~VideoStartEnvironment();
    VideoStartEnvironment(const VideoStartEnvironment&) = delete;
    VideoStartEnvironment& operator=(const VideoStartEnvironment&) = delete;

private:
    void set(const char* name, const char* value);
    std::vector<std::pair<std::string, std::optional<std::string>>> kept_;
};

// Opens the window; an error says why no display can be used. `--renderer
// auto` takes SDL's software renderer where OpenGL would be drawn in software.
Result<WindowPlatform> OpenWindowPlatform(const WindowOptions& options);

} // namespace tsuzuri
