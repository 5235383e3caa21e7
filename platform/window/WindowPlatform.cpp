#include "platform/window/WindowPlatform.h"

#include "platform/audio/SilentAudio.h"
#include "platform/sdl/PictureCache.h"
#include "platform/sdl/PngEncoder.h"
#include "platform/sdl/SdlDrawing.h"
#include "platform/sdl/SdlLibrary.h"
#include "platform/services/Log.h"
#include "platform/services/SimulatedAdNetwork.h"
#include "platform/window/MixerAudio.h"
#include "platform/window/X11Queue.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <optional>
#include <string_view>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tsuzuri {

namespace {

// The frame time of a window run: real time, clamped so that a stall of the
// process (a dragged window, a debugger) does not make a fade jump ahead.
constexpr double MaxFrameTime = 0.1;
// The pace of frames where the display gives none (no vsync, or nothing shown).
constexpr double FramePeriod = 1.0 / 60;
// With no gamepad open, gamepads plugged in are looked for every this many
// frames (half a second) rather than every frame: the search costs about
// 0.1 % of a core at 60 frames a second.
constexpr uint64_t PadSearchFrames = 30;
// Where the X server sent nothing, SDL's event pump is run only every this
// many frames (see WindowInput::PollInput).
constexpr uint64_t PumpFrames = 8;

bool sameGlyphs(const GlyphRun& a, const GlyphRun& b) {
    if (a.fontFile != b.fontFile || a.faceIndex != b.faceIndex || a.pixelSize != b.pixelSize ||
        !(a.color == b.color) || a.glyphs.size() != b.glyphs.size())
        return false;
    for (size_t i = 0; i < a.glyphs.size(); ++i) {
        const GlyphRun::Glyph &g = a.glyphs[i], &h = b.glyphs[i];
        if (g.codepoint != h.codepoint || g.x != h.x || g.y != h.y) return false;
    }
    return true;
}

// Colours are compared as drawn: the last frames of a fade to full opacity
// (0.998 and 1, say) are one picture.
bool sameSprite(const Sprite& a, const Sprite& b) {
    return a.picture == b.picture && a.x == b.x && a.y == b.y && a.width == b.width &&
           a.height == b.height && SdlDrawing::SameColorBytes(a.color, b.color) && a.part == b.part;
}

// True when two draw lists show the same picture.
bool samePicture(const DrawList& a, const DrawList& b) {
    if (a.width != b.width || a.height != b.height || !(a.clear == b.clear) ||
        a.items.size() != b.items.size())
        return false;
    for (size_t i = 0; i < a.items.size(); ++i) {
        const DrawList::Item &x = a.items[i], &y = b.items[i];
        if (x.stamp != 0 && x.stamp == y.stamp) continue;
        if (x.kind != y.kind) return false;
        if (x.kind == DrawList::Item::Kind::Sprite ? !sameSprite(x.sprite, y.sprite)
                                                   : !sameGlyphs(x.glyphs, y.glyphs))
            return false;
    }
    return true;
}

// ---- a lost display ----

// Xlib ends the process when the connection to the X server breaks: it calls
// its I/O error handler and exits when that returns. Its own prints two lines
// of its own and exits at once, so the run would end without its last trace
// line or window.json. Ours hands one line to the runner's handler, which ends
// the run in order, and ends the process itself (the connection cannot be
// used again, and no cleanup may reach for it).
std::function<void(const std::string&)> displayLost;

int onDisplayLost(void* /* Display* */) {
    static bool ending = false; // a handler that reaches the display again comes back here
    if (!ending) {
        ending = true;
        const char* display = std::getenv("DISPLAY");
        std::string line = std::string("the connection to the display ") +
                           (display ? display : "") +
                           " was lost (the X server went away); the run ends";
        if (displayLost)
            displayLost(line);
        else
            WriteStandardErrorLine("tsuzuri", line);
    }
    ::_exit(1);
}

// SDL opens Xlib itself, at run time: its I/O error handler is set through
// the library SDL loaded, found without loading another.
void catchDisplayLoss() {
    void* x11 = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!x11) return;
    using Handler = int (*)(void*);
    using SetHandler = Handler (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(::dlsym(x11, "XSetIOErrorHandler")))
        set(onDisplayLost);
    ::dlclose(x11); // SDL's own hold keeps the library loaded
}

// True when the machine has no GPU device a hardware OpenGL driver could
// use (a container, a virtual machine without one): OpenGL there is drawn
// in software, and loading such a driver only to find that out costs a
// tenth of a second and tens of megabytes.
bool noGpuDevice() {
    std::error_code error;
    for (const char* device : {"/dev/dri", "/dev/nvidia0", "/dev/nvidiactl"})
        if (std::filesystem::exists(device, error)) return false;
    return true;
}

// The OpenGL renderer string of an SDL renderer on OpenGL (its context is
// current once it is made), or empty for one on anything else.
std::string glRendererName(const SdlLibrary& sdl, SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (sdl.SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return {};
    if (std::string_view(info.name).substr(0, 6) != "opengl") return {};
    using GetString = const unsigned char* (*)(unsigned int);
    auto get = reinterpret_cast<GetString>(sdl.SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int GlRenderer = 0x1F01;
    const unsigned char* name = get ? get(GlRenderer) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : "";
}

} // namespace

bool IsSoftwareOpenGl(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* word : {"llvmpipe", "softpipe", "swiftshader", "software rasterizer"})
        if (name.find(word) != std::string::npos) return true;
    return false;
}

namespace {

// True when `program` is a file on the PATH that may be run.
bool onPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        if (folder.empty()) continue;
        const std::string file = std::string(folder) + "/" + program;
        if (::access(file.c_str(), X_OK) == 0) return true;
    }
    return false;
}

bool givenVariable(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// The per-user bus of a systemd session, which the D-Bus library finds by
// itself when no address is announced.
bool userBusSocket() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return false;
    std::error_code error;
    return std::filesystem::exists(std::filesystem::path(runtime) / "bus", error);
}

} // namespace

VideoStartEnvironment::VideoStartEnvironment() {
    // SDL's video start asks for the session bus (for the screen saver's
    // inhibition and input methods). Where none is announced, the D-Bus
    // library forks and runs dbus-launch to find one; with no dbus-launch
    // installed that child can only fail, and costs the start a fork and an
    // exec attempt in every folder of the PATH. There the address is one
    // that fails at once, with nothing lost; SDL does not ask again. A bus
    // that exists (announced, or the user's bus socket) is used as before.
    if (!givenVariable("DBUS_SESSION_BUS_ADDRESS") && !userBusSocket() && !onPath("dbus-launch"))
        set("DBUS_SESSION_BUS_ADDRESS", NoSessionBus);
    // Xlib's input method parses the locale's table of compose sequences
    // (half a megabyte of text, a fifth of the window's start-up) for SDL's
    // text input, which the player never reads: its keys are key presses. A
    // table the user names is kept.
    if (!givenVariable("XCOMPOSEFILE")) set("XCOMPOSEFILE", "/dev/null");
}

VideoStartEnvironment::~VideoStartEnvironment() {
    for (const auto& [name, was] : kept_)
        if (was)
            ::setenv(name.c_str(), was->c_str(), 1);
        else
            ::unsetenv(name.c_str());
}

void VideoStartEnvironment::set(const char* name, const char* value) {
    const char* was = std::getenv(name);
    kept_.emplace_back(name, was ? std::optional<std::string>(was) : std::nullopt);
    ::setenv(name, value, 1);
}

namespace {

// The window and what every part of the bundle shares of it.
class SdlWindow : public WindowControl {
public:
    uint64_t fastFramesLeft = 0; // frames still to run at once, undrawn
    bool restartPacing = false;  // the next frame is due at once, as the first is
    const SdlLibrary* sdl = nullptr;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    PictureCache pictures;
    std::unique_ptr<SdlDrawing> drawing;
    int32_t canvasWidth = 1, canvasHeight = 1;
    bool vsync = false;
    bool software = false; // drawing into the window's surface, which keeps the last frame
    bool dirty = true;     // the window needs drawing whatever the list says
    // The software renderer's surface is the window's, which a new size
    // replaces: the renderer is made again for the new one before drawing.
    bool surfaceRenderer = false; // the renderer is OpenSurfaceRenderer's
    bool surfaceStale = false;
    bool closed = false;
    int32_t windowedWidth = 0, windowedHeight = 0; // the size as a window, before full screen
    std::function<std::string(float, float)> lookup;
    std::string pressed; // the on-screen button the pointer holds
    std::vector<SDL_GameController*> pads;
    bool padsStarted = false;      // the game-controller subsystem was started
    bool padsFailed = false;       // and could not be
    bool leftToProcessEnd = false; // the window goes with the process, not before
    WindowFrameCounts counts;
    // Frames shown so far. Showing one waits for the display's answer, and
    // what else the display sent meanwhile is then read and held by Xlib's
    // connection, where nothing says it is there but the event pump.
    uint64_t presents = 0;

    ~SdlWindow() override {
        displayLost = nullptr;
        drawing.reset();
        pictures.Clear();
        if (!sdl) return;
        for (SDL_GameController* pad : pads)
            sdl->SDL_GameControllerClose(pad);
        if (renderer) sdl->SDL_DestroyRenderer(renderer);
        if (padsStarted && !padsFailed) sdl->SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        if (leftToProcessEnd) return;
        if (window) sdl->SDL_DestroyWindow(window);
        sdl->SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void SetPointerLookup(std::function<std::string(float x, float y)> f) override {
        lookup = std::move(f);
    }
    WindowState State() const override {
        WindowState state;
        state.fullscreen = Fullscreen();
        state.width = windowedWidth;
        state.height = windowedHeight;
        if (!state.fullscreen) sdl->SDL_GetWindowSize(window, &state.width, &state.height);
        return state;
    }
    bool Closed() const override { return closed; }
    void RestartPacing() override { restartPacing = true; }
    WindowFrameCounts FrameCounts() const override { return counts; }
    void SetDisplayLostHandler(std::function<void(const std::string&)> handler) override {
        displayLost = std::move(handler);
    }
    void LeaveToProcessEnd() override { leftToProcessEnd = true; }

    bool Fullscreen() const {
        return (sdl->SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    }

    // The software renderer, drawing into the window's own surface. Made by
    // hand rather than by SDL_CreateRenderer so that a frame can show just
    // the rectangle it changed (SDL_UpdateWindowSurfaceRects): the renderer
    // SDL makes for a window sends the whole surface to the display every
    // frame. Made again whenever the window's size replaces its surface,
    // with the drawing and its textures, which belong to the renderer.
    bool OpenSurfaceRenderer() {
        drawing.reset();
        if (renderer) sdl->SDL_DestroyRenderer(renderer);
        renderer = nullptr;
        surfaceStale = false;
        dirty = true;
        SDL_Surface* surface = sdl->SDL_GetWindowSurface(window);
        if (surface) renderer = sdl->SDL_CreateSoftwareRenderer(surface);
        if (!renderer) return false;
        software = true;
        drawing = std::make_unique<SdlDrawing>(*sdl, renderer, pictures, surface);
        return true;
    }

    // Shows the drawn frame: all of it, or only `regions` (the surface's
    // pixels: a partial frame's list is at the output's size) where the
    // window's surface is drawn into directly.
    void Present(const SDL_Rect* regions, int count) {
        ++presents;
        if (!surfaceRenderer) {
            sdl->SDL_RenderPresent(renderer);
            return;
        }
        if (count > 0)
            sdl->SDL_UpdateWindowSurfaceRects(window, regions, count);
        else
            sdl->SDL_UpdateWindowSurface(window);
    }

    void ToggleFullscreen() override {
        bool full = Fullscreen();
        // The size to come back to, and to keep for the next run while full screen.
        if (!full) sdl->SDL_GetWindowSize(window, &windowedWidth, &windowedHeight);
        sdl->SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        dirty = true;
    }

    // The window's drawable pixels (a high-DPI display's own pixels).
    void OutputSize(int32_t& width, int32_t& height) const {
        int w = 0, h = 0;
        sdl->SDL_GetRendererOutputSize(renderer, &w, &h);
        width = std::max(w, 1);
        height = std::max(h, 1);
    }

    // The canvas rectangle inside the drawable pixels (letterboxed), where
    // the draw list puts it.
    SDL_Rect Viewport() const {
        int32_t w = 0, h = 0;
        OutputSize(w, h);
        CanvasPlacement p = CanvasPlacement::Fit(canvasWidth, canvasHeight, w, h);
        return {p.x, p.y, p.width, p.height};
    }

    // Where SDL's renderer has a logical size (the drawing sets one to show a
    // list built for another size), SDL brings mouse events into it before
    // they are polled, and touch points into fractions of it. This gives such
    // a point back in drawable pixels, through the uniform, centred scaling
    // SDL draws it with; false when there is no logical size.
    bool LogicalToOutput(float lx, float ly, float& px, float& py) const {
        int lw = 0, lh = 0;
        sdl->SDL_RenderGetLogicalSize(renderer, &lw, &lh);
        if (lw <= 0 || lh <= 0) return false;
        int32_t ow = 0, oh = 0;
        OutputSize(ow, oh);
        float scale = std::min(static_cast<float>(ow) / static_cast<float>(lw),
                               static_cast<float>(oh) / static_cast<float>(lh));
        px = (static_cast<float>(ow) - static_cast<float>(lw) * scale) / 2 + lx * scale;
        py = (static_cast<float>(oh) - static_cast<float>(lh) * scale) / 2 + ly * scale;
        return true;
    }

    // A point of the drawable pixels on the canvas, from its centre with y
    // up; false when it falls in the bands.
    bool FromOutput(float px, float py, float& x, float& y) const {
        SDL_Rect v = Viewport();
        if (px < v.x || py < v.y || px >= v.x + v.w || py >= v.y + v.h) return false;
        x = (px - static_cast<float>(v.x)) * static_cast<float>(canvasWidth) /
                static_cast<float>(v.w) -
            static_cast<float>(canvasWidth) / 2;
        y = static_cast<float>(canvasHeight) / 2 - (py - static_cast<float>(v.y)) *
                                                       static_cast<float>(canvasHeight) /
                                                       static_cast<float>(v.h);
        return true;
    }

    // A mouse event's point on the canvas; false when it falls in the bands.
    bool MousePoint(float ex, float ey, float& x, float& y) const {
        float px = 0, py = 0;
        // The software renderer on the window's surface belongs to no window,
        // so SDL leaves the event in window coordinates.
        if (surfaceRenderer || !LogicalToOutput(ex, ey, px, py)) {
            // Window coordinates: points, where the renderer counts pixels (high DPI).
            int ww = 0, wh = 0;
            int32_t pw = 0, ph = 0;
            sdl->SDL_GetWindowSize(window, &ww, &wh);
            OutputSize(pw, ph);
            px = ww > 0 ? ex * static_cast<float>(pw) / static_cast<float>(ww) : ex;
            py = wh > 0 ? ey * static_cast<float>(ph) / static_cast<float>(wh) : ey;
        }
        return FromOutput(px, py, x, y);
    }

    // A touch's point on the canvas. SDL's renderer gives a finger's place as
    // a fraction (0 to 1, clamped to its edges) of its viewport: the logical
    // size's where there is one, else the viewport in drawable pixels.
    // The software renderer on the window's surface belongs to no window: the
    // fraction is then of the window, as SDL's touch driver gives it.
    bool TouchPoint(float fx, float fy, float& x, float& y) const {
        if (surfaceRenderer) {
            int32_t pw = 0, ph = 0;
            OutputSize(pw, ph);
            return FromOutput(fx * static_cast<float>(pw), fy * static_cast<float>(ph), x, y);
        }
        int lw = 0, lh = 0;
        sdl->SDL_RenderGetLogicalSize(renderer, &lw, &lh);
        float px = 0, py = 0;
        if (!LogicalToOutput(fx * static_cast<float>(lw), fy * static_cast<float>(lh), px, py)) {
            SDL_Rect v{};
            sdl->SDL_RenderGetViewport(renderer, &v);
            px = static_cast<float>(v.x) + fx * static_cast<float>(v.w);
            py = static_cast<float>(v.y) + fy * static_cast<float>(v.h);
        }
        return FromOutput(px, py, x, y);
    }

    // The on-screen button under a mouse event's or a touch's point, or none.
    // The on-screen button under a point: its input name, empty on the
    // canvas off every button, none in the bands beside the canvas.
    std::optional<std::string> TargetUnderMouse(float ex, float ey) const {
        float x = 0, y = 0;
        if (!MousePoint(ex, ey, x, y)) return std::nullopt;
        return target(x, y);
    }
    std::optional<std::string> TargetUnderTouch(float fx, float fy) const {
        float x = 0, y = 0;
        if (!TouchPoint(fx, fy, x, y)) return std::nullopt;
        return target(x, y);
    }
    // The button at a canvas point; empty on the text off every button, none elsewhere.
    std::optional<std::string> target(float x, float y) const {
        std::string button = lookup ? lookup(x, y) : std::string();
        if (button.empty() && y < textAreaBottom) return std::nullopt;
        return button;
    }
    float textAreaBottom = 0;
};

class WindowRenderer : public Renderer {
public:
    explicit WindowRenderer(std::shared_ptr<SdlWindow> window) : w_(std::move(window)) {}

    // The drawable pixels: the draw list is built at them, so the text is
    // rasterised at the size it is shown at, at any window size and density.
    int32_t width() const override {
        int32_t w = 0, h = 0;
        w_->OutputSize(w, h);
        return w;
    }
    int32_t height() const override {
        int32_t w = 0, h = 0;
        w_->OutputSize(w, h);
        return h;
    }
    bool DrawsEveryFrame() const override { return true; }
    WithWarning<PictureId> LoadPicture(const std::filesystem::path& file) override {
        return w_->pictures.Load(file);
    }
    PictureInfo Info(PictureId picture) const override { return w_->pictures.Info(picture); }
    WithWarning<PictureState> PreparePicture(PictureId picture, const PictureView& view) override {
        return w_->pictures.Prepare(picture, view);
    }
    // The pictures a list names may now be other ones under the same ids:
    // the next frame is drawn whole.
    void ReleasePictures() override {
        w_->pictures.Clear();
        w_->dirty = true;
    }

    // Draws and shows the frame, but only when its picture changed: a frame's
    // logic is cheap, its picture is what costs. Where the same items changed
    // place, colour or glyphs (a blinking icon, a typed character), only the
    // rectangles they changed are drawn again and shown.
    void Draw(const DrawList& list) override {
        if (w_->fastFramesLeft > 0) return; // still hurrying to where the window opens
        if (w_->surfaceStale && !w_->OpenSurfaceRenderer()) presented_ = false;
        if (!w_->drawing) return; // no surface to draw into; a new size tries again
        // A picture made in the background since shows in a list like the
        // last, where its sprites are.
        arrivals_ = w_->pictures.TakeArrivals();
        if (!w_->dirty && arrivals_.empty() && samePicture(list, last_)) {
            ++w_->counts.skipped;
            return;
        }
        const bool partial = !w_->dirty && changedRegions(list);
        w_->dirty = false;
        if (partial) {
            for (const SDL_Rect& region : regions_)
                w_->drawing->Draw(list, &region);
            // Only the items that changed are kept anew: copying the glyph
            // runs kept (their font paths and glyph vectors) every frame
            // would cost more than the rest of a blinking icon's frame.
            if (spliced_) {
                const auto from = static_cast<std::ptrdiff_t>(splice_.from);
                last_.items.erase(last_.items.begin() + from,
                                  last_.items.begin() +
                                      static_cast<std::ptrdiff_t>(splice_.wasEnd));
                last_.items.insert(last_.items.begin() + from, list.items.begin() + from,
                                   list.items.begin() +
                                       static_cast<std::ptrdiff_t>(splice_.nowEnd));
            }
            for (size_t i : changed_)
                last_.items[i] = list.items[i];
            w_->Present(regions_.data(), static_cast<int>(regions_.size()));
            ++w_->counts.partial;
        } else {
            w_->drawing->Draw(list, nullptr);
            last_ = list;
            w_->Present(nullptr, 0);
            ++w_->counts.whole;
        }
        presented_ = true;
    }

    // The canvas as last shown, at its size in the window.
    PixelImage ReadPixels() const override {
        SDL_Rect v = w_->Viewport();
        PixelImage image{v.w, v.h, {}};
        image.rgba.assign(static_cast<size_t>(v.w) * static_cast<size_t>(v.h) * 4, 0);
        if (presented_ && w_->renderer)
            w_->sdl->SDL_RenderReadPixels(w_->renderer, &v, SDL_PIXELFORMAT_RGBA32,
                                          image.rgba.data(), v.w * 4);
        return image;
    }
    Result<std::vector<uint8_t>> EncodePng(const PixelImage& image) const override {
        return EncodePngRgb(image);
    }

private:
    // The rectangles, in the list's pixels (the drawable pixels: the list is
    // built at them), that hold every pixel that differs from the last frame
    // (`regions_`, with the items that changed in `changed_`), when drawing
    // just those gives the same pixels as drawing all: the surface keeps the
    // last frame (the software renderer), the drawing draws regions exactly,
    // and the list is drawn one pixel to one. Items that moved, changed
    // colour or changed glyphs cover where they were and are (a glyph run
    // only the glyphs from the first that changed); where items came or went,
    // those between the ones both lists begin and end with cover all of theirs,
    // unless the ones of that stretch pair up, kind for kind, with the others
    // come or gone at its start or its end: then each pair covers what it
    // changed and those come or gone all of theirs.
    bool changedRegions(const DrawList& list) {
        regions_.clear();
        changed_.clear();
        spliced_ = false;
        if (!w_->software || !w_->drawing->ExactRegions() || list.width != last_.width ||
            list.height != last_.height || !(list.clear == last_.clear))
            return false;
        int32_t outputWidth = 0, outputHeight = 0;
        w_->OutputSize(outputWidth, outputHeight);
        if (list.width != outputWidth || list.height != outputHeight) return false;
        damage_.clear();
        const size_t n = list.items.size(), m = last_.items.size();
        if (n != m) {
            // Items came or went (a text's first glyph on a line, a panel
            // shown): the items both lists begin and end with are the same,
            // in the same order, so only those between can change a pixel.
            size_t p = 0, q = 0;
            while (p < n && p < m && sameItem(list.items[p], last_.items[p]))
                ++p;
            while (q < n - p && q < m - p &&
                   sameItem(list.items[n - 1 - q], last_.items[m - 1 - q]))
                ++q;
            // A stretch's items paired from its start (others came or went
            // at its end) or to its end: how many pairs are the same, or
            // -1 where a pair's kinds differ.
            const size_t was = m - q - p, now = n - q - p, common = std::min(was, now);
            auto sameIn = [&](bool atEnd) {
                const size_t w = p + (atEnd ? was - common : 0);
                const size_t v = p + (atEnd ? now - common : 0);
                long same = 0;
                for (size_t i = 0; i < common; ++i) {
                    const DrawList::Item &a = list.items[v + i], &b = last_.items[w + i];
                    if (a.kind != b.kind) return -1L;
                    same += sameItem(a, b) ? 1 : 0;
                }
                return same;
            };
            const long fromStart = sameIn(false), toEnd = sameIn(true);
            if (fromStart < 0 && toEnd < 0) {
                for (size_t i = p; i < m - q; ++i)
                    itemDamage(last_.items[i]);
                for (size_t i = p; i < n - q; ++i)
                    itemDamage(list.items[i]);
            } else {
                const bool atEnd = toEnd > fromStart;
                const size_t w = p + (atEnd ? was - common : 0);
                const size_t v = p + (atEnd ? now - common : 0);
                for (size_t i = 0; i < common; ++i)
                    pairDamage(list.items[v + i], last_.items[w + i]);
                for (size_t i = p; i < m - q; ++i)
                    if (i < w || i >= w + common) itemDamage(last_.items[i]);
                for (size_t i = p; i < n - q; ++i)
                    if (i < v || i >= v + common) itemDamage(list.items[i]);
            }
            spliced_ = true;
            splice_ = {p, m - q, n - q};
        }
        // Sprites of pictures whose views arrived draw them now.
        for (const DrawList::Item& item : list.items)
            if (item.kind == DrawList::Item::Kind::Sprite && item.sprite.picture != 0 &&
                std::find(arrivals_.begin(), arrivals_.end(), item.sprite.picture) !=
                    arrivals_.end())
                itemDamage(item);
        for (size_t i = 0; i < n && n == m; ++i) {
            const DrawList::Item &now = list.items[i], &was = last_.items[i];
            if (sameItem(now, was)) continue;
            changed_.push_back(i);
            pairDamage(now, was);
        }
        if (damage_.empty()) return false;
        // Rectangles that overlap or nearly touch are drawn as one; past a
        // handful, all are.
        for (bool merged = true; merged;) {
            merged = false;
            for (size_t i = 0; i < damage_.size() && !merged; ++i)
                for (size_t j = i + 1; j < damage_.size() && !merged; ++j)
                    if (damage_[i].near(damage_[j])) {
                        damage_[i].add(damage_[j]);
                        damage_.erase(damage_.begin() + static_cast<std::ptrdiff_t>(j));
                        merged = true;
                    }
        }
        if (damage_.size() > MaxRegions) {
            for (size_t i = 1; i < damage_.size(); ++i)
                damage_[0].add(damage_[i]);
            damage_.resize(1);
        }
        for (const Damage& d : damage_) {
            // A pixel's margin for the rounding of fractional positions.
            int left = std::max(0, static_cast<int>(std::floor(d.x0)) - 1);
            int top = std::max(0, static_cast<int>(std::floor(d.y0)) - 1);
            int right = std::min(list.width, static_cast<int>(std::ceil(d.x1)) + 1);
            int bottom = std::min(list.height, static_cast<int>(std::ceil(d.y1)) + 1);
            if (right > left && bottom > top)
                regions_.push_back({left, top, right - left, bottom - top});
        }
        return !regions_.empty();
    }

    // A rectangle that changed, as its edges.
    struct Damage {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        bool empty() const { return x1 <= x0 || y1 <= y0; }
        void add(float x, float y, float w, float h) {
            if (!(w > 0) || !(h > 0)) return;
            x0 = std::min(x0, std::max(x, -1e8f));
            y0 = std::min(y0, std::max(y, -1e8f));
            x1 = std::max(x1, std::min(x + w, 1e8f));
            y1 = std::max(y1, std::min(y + h, 1e8f));
        }
        void add(const Damage& d) {
            if (!d.empty()) add(d.x0, d.y0, d.x1 - d.x0, d.y1 - d.y0);
        }
        // Overlapping, or apart by less than the cost of a second rectangle.
        bool near(const Damage& d) const {
            constexpr float gap = 16;
            return x0 < d.x1 + gap && d.x0 < x1 + gap && y0 < d.y1 + gap && d.y0 < y1 + gap;
        }
    };
    static constexpr size_t MaxRegions = 8;

    // What an item that took the place of another changed: where both are,
    // or for a glyph run of the same font, size and colour from its first
    // glyph that changed on.
    void pairDamage(const DrawList::Item& now, const DrawList::Item& was) {
        if (sameItem(now, was)) return;
        if (now.kind != was.kind) {
            itemDamage(now);
            itemDamage(was);
            return;
        }
        Damage d;
        if (now.kind == DrawList::Item::Kind::Glyphs) {
            glyphDamage(now.glyphs, was.glyphs, d);
        } else {
            d.add(now.sprite.x, now.sprite.y, now.sprite.width, now.sprite.height);
            d.add(was.sprite.x, was.sprite.y, was.sprite.width, was.sprite.height);
        }
        if (!d.empty()) damage_.push_back(d);
    }

    // All an item covers, as a rectangle of the frame's damage.
    void itemDamage(const DrawList::Item& item) {
        Damage d;
        if (item.kind == DrawList::Item::Kind::Sprite) {
            d.add(item.sprite.x, item.sprite.y, item.sprite.width, item.sprite.height);
        } else {
            for (const GlyphRun::Glyph& g : item.glyphs.glyphs)
                d.add(static_cast<float>(g.x), static_cast<float>(g.y),
                      static_cast<float>(g.image.width), static_cast<float>(g.image.height));
        }
        if (!d.empty()) damage_.push_back(d);
    }

    static bool sameItem(const DrawList::Item& a, const DrawList::Item& b) {
        if (a.stamp != 0 && a.stamp == b.stamp) return true;
        if (a.kind != b.kind) return false;
        return a.kind == DrawList::Item::Kind::Sprite ? sameSprite(a.sprite, b.sprite)
                                                      : sameGlyphs(a.glyphs, b.glyphs);
    }

    // What a glyph run's change covers: with the same font, size and colour,
    // the glyphs from the first one that differs on (typing adds glyphs at
    // the end); otherwise every glyph of both.
    static void glyphDamage(const GlyphRun& now, const GlyphRun& was, Damage& d) {
        size_t first = 0;
        if (now.fontFile == was.fontFile && now.faceIndex == was.faceIndex &&
            now.pixelSize == was.pixelSize && now.color == was.color)
            while (first < now.glyphs.size() && first < was.glyphs.size() &&
                   now.glyphs[first].codepoint == was.glyphs[first].codepoint &&
                   now.glyphs[first].x == was.glyphs[first].x &&
                   now.glyphs[first].y == was.glyphs[first].y)
                ++first;
        for (const GlyphRun* run : {&now, &was})
            for (size_t i = first; i < run->glyphs.size(); ++i) {
                const GlyphRun::Glyph& g = run->glyphs[i];
                d.add(static_cast<float>(g.x), static_cast<float>(g.y),
                      static_cast<float>(g.image.width), static_cast<float>(g.image.height));
            }
    }

    std::shared_ptr<SdlWindow> w_;
    DrawList last_;
    std::vector<SDL_Rect> regions_; // this frame's changed rectangles
    std::vector<size_t> changed_;   // the items that changed in them
    std::vector<Damage> damage_;    // kept between frames for its storage
    // Where items came or went: the last list's items [from, wasEnd) became
    // this one's [from, nowEnd).
    struct Splice {
        size_t from = 0, wasEnd = 0, nowEnd = 0;
    } splice_;
    bool spliced_ = false;
    std::vector<PictureId> arrivals_; // this frame's pictures made in the background
    bool presented_ = false;
};

InputAction readerAction(const char* name) {
    InputAction action;
    action.kind = InputActionKind::Reader;
    action.reader = name;
    action.text = name;
    return action;
}

InputAction keyAction(Key key, const char* text) {
    InputAction action;
    action.kind = InputActionKind::KeyDown;
    action.key = key;
    action.text = text;
    return action;
}

// A press, a release (a click) or a cancel (released off the button) of an on-screen button.
InputAction buttonAction(InputActionKind kind, const std::string& button) {
    InputAction action;
    action.kind = kind;
    action.button = button;
    const char* verb = kind == InputActionKind::Press     ? "press:"
                       : kind == InputActionKind::Release ? "release:"
                                                          : "cancel:";
    action.text = verb + button;
    return action;
}

class WindowDialog : public NativeDialog {
public:
    explicit WindowDialog(std::shared_ptr<SdlWindow> window) : w_(std::move(window)) {}
    void ShowYesNo(const std::string& message, std::function<void(bool)> answered) override {
        message_ = message;
        answered_ = std::move(answered);
        due_ = true;
    }
    bool IsOpen() const override { return static_cast<bool>(answered_); }
    bool Answer(bool yes) override {
        if (!answered_) return false;
        auto answered = std::move(answered_);
        answered_ = nullptr;
        due_ = false;
        answered(yes);
        return true;
    }

    // Shows a dialog asked for in the last frame; the system's box blocks
    // until it is answered, and the answer comes as this frame's input.
    void Poll(std::vector<InputAction>& out) {
        if (!due_) return;
        due_ = false;
        const SDL_MessageBoxButtonData buttons[] = {
            {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, shownLabels().cancel.c_str()},
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, shownLabels().decide.c_str()},
        };
        SDL_MessageBoxData data{};
        data.flags = SDL_MESSAGEBOX_INFORMATION;
        data.window = w_->window;
        data.title = "";
        data.message = message_.c_str();
        data.numbuttons = 2;
        data.buttons = buttons;
        int chosen = 0;
        if (w_->sdl->SDL_ShowMessageBox(&data, &chosen) != 0) chosen = 0;
        InputAction action;
        action.kind = chosen == 1 ? InputActionKind::DialogYes : InputActionKind::DialogNo;
        action.text = chosen == 1 ? "dialog:yes" : "dialog:no";
        out.push_back(std::move(action));
        w_->dirty = true;
    }

private:
    std::shared_ptr<SdlWindow> w_;
    std::string message_;
    std::function<void(bool)> answered_;
    bool due_ = false;
};

class WindowInput : public InputSource {
public:
    WindowInput(std::shared_ptr<SdlWindow> window, InputScript script, WindowDialog& dialog,
                bool android)
        : w_(std::move(window)), script_(std::move(script)), dialog_(dialog), android_(android),
          x11_(w_->window) {}

    void PollInput(uint64_t frame, std::vector<InputAction>& out) override {
        script_.ActionsFor(frame, out);
        dialog_.Poll(out);
        // The game-controller subsystem starts once the first frame is
        // shown: its search of the input devices (a sixth of the window's
        // start-up) need not delay that frame. Gamepads plugged in already
        // come as "added" events then, and work from the next frame on.
        if (!w_->padsStarted && w_->presents > 0) {
            w_->padsStarted = true;
            if (w_->sdl->SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) w_->padsFailed = true;
        }
        // Gamepads are read here, not by every event poll: every frame while
        // one is open, otherwise now and then to see one plugged in.
        const bool padsDue = !w_->pads.empty() || polls_++ % PadSearchFrames == 0;
        if (padsDue && w_->padsStarted && !w_->padsFailed) w_->sdl->SDL_GameControllerUpdate();
        SDL_Event event;
        // SDL's pump reads the display's connection; where the X server
        // sent nothing since the last pump, the events SDL already holds (a
        // gamepad's) are all there is. A key pressed shows on the connection,
        // or was read with the answer to a frame shown since (and is moved
        // to Xlib's queue to be seen), so it still acts in this frame. The
        // pump runs every few frames regardless, for what SDL does there on
        // its own clock (the screen saver, focus changes).
        const bool shown = std::exchange(presentsSeen_, w_->presents) != w_->presents;
        if (polls_ % PumpFrames != 0 && (shown ? x11_.QuietAfterShown() : x11_.Quiet())) {
            while (w_->sdl->SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) >
                   0)
                handle(event, out);
            return;
        }
        while (w_->sdl->SDL_PollEvent(&event))
            handle(event, out);
    }

private:
    void handle(const SDL_Event& event, std::vector<InputAction>& out) {
        const SdlLibrary& sdl = *w_->sdl;
        switch (event.type) {
        case SDL_QUIT: {
            // The reader's layer asks for confirmation where the game wants
            // it, and ends the run otherwise.
            w_->closed = true;
            out.push_back(readerAction("close"));
            break;
        }
        case SDL_WINDOWEVENT:
            w_->dirty = true;
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && w_->surfaceRenderer)
                w_->surfaceStale = true;
            break;
        case SDL_KEYDOWN: {
            if (event.key.repeat) break;
            SDL_Keycode key = event.key.keysym.sym;
            // The modifiers as they were when the key went down, not when the event is read.
            bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
            if (key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER))) {
                w_->ToggleFullscreen();
            } else if (key == SDLK_UP) {
                out.push_back(keyAction(Key::UpArrow, "key:up"));
            } else if (key == SDLK_DOWN) {
                out.push_back(keyAction(Key::DownArrow, "key:down"));
                hold(HoldDownKey, true, out);
            } else if (key == SDLK_SPACE) {
                out.push_back(keyAction(Key::Space, "key:space"));
                hold(HoldSpaceKey, true, out);
            } else if (key == SDLK_F12) {
                out.push_back(keyAction(Key::F12, "key:f12"));
            } else if (key == SDLK_AC_BACK || (key == SDLK_ESCAPE && android_)) {
                out.push_back(keyAction(Key::Back, "key:back"));
            } else if (const char* reader = readerKey(key)) {
                out.push_back(readerAction(reader));
            }
            break;
        }
        case SDL_KEYUP: {
            SDL_Keycode key = event.key.keysym.sym;
            if (key == SDLK_DOWN) hold(HoldDownKey, false, out);
            if (key == SDLK_SPACE) hold(HoldSpaceKey, false, out);
            if ((key == SDLK_LCTRL || key == SDLK_RCTRL) && skipping_) {
                skipping_ = false;
                out.push_back(readerAction("skip:off"));
            }
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Touch comes as finger events; SDL's mouse events made from them are left out.
            if (event.button.which == SDL_TOUCH_MOUSEID) break;
            bool down = event.type == SDL_MOUSEBUTTONDOWN;
            if (event.button.button == SDL_BUTTON_RIGHT) {
                if (down) out.push_back(readerAction("menu"));
                break;
            }
            if (event.button.button == SDL_BUTTON_MIDDLE) {
                if (down) out.push_back(readerAction("hide"));
                break;
            }
            if (event.button.button != SDL_BUTTON_LEFT) break;
            pointer(down,
                    w_->TargetUnderMouse(static_cast<float>(event.button.x),
                                         static_cast<float>(event.button.y)),
                    out);
            break;
        }
        case SDL_MOUSEWHEEL: {
            int32_t y = event.wheel.y;
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
            if (y != 0) out.push_back(readerAction(y < 0 ? "wheel:down" : "wheel:up"));
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
            pointer(event.type == SDL_FINGERDOWN,
                    w_->TargetUnderTouch(event.tfinger.x, event.tfinger.y), out);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_GameController* pad = sdl.SDL_GameControllerOpen(event.cdevice.which))
                w_->pads.push_back(pad);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            switch (event.cbutton.button) {
            case SDL_CONTROLLER_BUTTON_DPAD_UP:
                out.push_back(keyAction(Key::UpArrow, "key:up"));
                break;
            case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
                out.push_back(keyAction(Key::DownArrow, "key:down"));
                break;
            case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
                out.push_back(readerAction("left"));
                break;
            case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
                out.push_back(readerAction("right"));
                break;
            case SDL_CONTROLLER_BUTTON_A:
                out.push_back(keyAction(Key::Space, "key:space"));
                hold(HoldPadSouth, true, out);
                break;
            case SDL_CONTROLLER_BUTTON_B:
                out.push_back(keyAction(Key::Back, "key:back"));
                break;
            case SDL_CONTROLLER_BUTTON_START:
                out.push_back(readerAction("menu"));
                break;
            default:
                break;
            }
            break;
        case SDL_CONTROLLERBUTTONUP:
            if (event.cbutton.button == SDL_CONTROLLER_BUTTON_A) hold(HoldPadSouth, false, out);
            break;
        default:
            break;
        }
    }

    // The pointer went down or up over `target`: an on-screen button, the
    // text off every button (empty), or elsewhere (none).
    // Released over the button it pressed, it is a click; elsewhere the hold
    // just ends. Pressed and released on the canvas off the buttons (the
    // text), it is the reader's "go on".
    void pointer(bool down, const std::optional<std::string>& target,
                 std::vector<InputAction>& out) {
        const std::string button = target.value_or(std::string());
        if (down) {
            onText_ = target && target->empty();
            if (button.empty()) return;
            w_->pressed = button;
            out.push_back(buttonAction(InputActionKind::Press, button));
            return;
        }
        if (std::exchange(onText_, false) && target && target->empty() && w_->pressed.empty()) {
            out.push_back(readerAction("go"));
            return;
        }
        if (w_->pressed.empty()) return;
        std::string held = std::exchange(w_->pressed, {});
        out.push_back(buttonAction(
            held == button ? InputActionKind::Release : InputActionKind::Cancel, held));
    }

    // The keys held for the story's hold-to-speed: Down, Space and the
    // gamepad's south button hold the on-screen button while any is down.
    enum HoldSource : uint32_t { HoldDownKey = 1, HoldSpaceKey = 2, HoldPadSouth = 4 };
    void hold(HoldSource source, bool down, std::vector<InputAction>& out) {
        uint32_t before = holding_;
        holding_ = down ? holding_ | source : holding_ & ~static_cast<uint32_t>(source);
        if ((before == 0) != (holding_ == 0))
            out.push_back(readerAction(holding_ ? "hold:on" : "hold:off"));
    }

    // The reader's keys: Enter and Page Down go on, Escape opens the menu
    // (back on a phone), Ctrl held skips, A auto-forward, H hides the text,
    // Left and Right change a menu value.
    const char* readerKey(SDL_Keycode key) {
        switch (key) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
        case SDLK_PAGEDOWN:
            return "go";
        case SDLK_ESCAPE:
            return "menu";
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            if (skipping_) return nullptr;
            skipping_ = true;
            return "skip:on";
        case SDLK_a:
            return "auto";
        case SDLK_h:
            return "hide";
        case SDLK_LEFT:
            return "left";
        case SDLK_RIGHT:
            return "right";
        default:
            return nullptr;
        }
    }

    std::shared_ptr<SdlWindow> w_;
    InputScript script_;
    WindowDialog& dialog_;
    uint64_t polls_ = 0;
    uint32_t holding_ = 0;  // HoldSource bits of the keys held
    bool skipping_ = false; // Ctrl is held
    bool onText_ = false;   // the pointer went down on the canvas off the buttons
    bool android_;          // Escape is the phone's back key
    X11Queue x11_;
    uint64_t presentsSeen_ = 0; // the window's presents at the last poll
};

class WindowClock : public FrameClock {
public:
    WindowClock(std::shared_ptr<SdlWindow> window, std::optional<double> fixed, bool unpaced)
        : w_(std::move(window)), fixed_(fixed), unpaced_(unpaced) {
        last_ = now();
    }

    // Waits for the frame's turn, then says how long it was. With vsync the
    // present already waited for the display; a timer paces the rest. Never a
    // busy loop. The first frame is due at once: nothing was shown before it,
    // so the start-up of the window and the game is not its frame time.
    double FrameDelta() override {
        if (w_->fastFramesLeft > 0) {
            // Hurrying on: no wait, the step a headless run takes.
            --w_->fastFramesLeft;
            first_ = true; // the first frame shown is due at once
            return 1.0 / 60;
        }
        if (std::exchange(w_->restartPacing, false)) first_ = true;
        if (first_) {
            first_ = false;
            last_ = due_ = now();
            return fixed_ ? *fixed_ : FramePeriod;
        }
        // Each frame is due a period after the last was due, not after it
        // began: the timer's whole milliseconds then wake it a little early
        // or late but never pile up, and the frames come 60 times a second
        // rather than 62 (the truncated wait of each frame made it early).
        // Where a frame ran late by more than a period, the pace starts
        // again from now instead of hurrying to catch up.
        due_ += FramePeriod;
        double t = now();
        if (due_ < t - FramePeriod) due_ = t;
        if (t < due_ && !unpaced_) {
            w_->sdl->SDL_Delay(static_cast<uint32_t>(std::lround((due_ - t) * 1000)));
            t = now();
        }
        double elapsed = t - last_;
        last_ = t;
        if (fixed_) return *fixed_;
        return std::clamp(elapsed, 0.0, MaxFrameTime);
    }

private:
    double now() const {
        return static_cast<double>(w_->sdl->SDL_GetPerformanceCounter()) /
               static_cast<double>(w_->sdl->SDL_GetPerformanceFrequency());
    }

    std::shared_ptr<SdlWindow> w_;
    std::optional<double> fixed_;
    bool unpaced_;    // no wait for a frame's turn
    double last_ = 0; // when the last frame began
    double due_ = 0;  // when the last frame was due
    bool first_ = true;
};

// The sound card through the mixer or, when there is none, silent players
// that keep the same timing, with the line that says the story plays on unheard.
WithWarning<std::unique_ptr<AudioDevice>> openAudio(const SdlLibrary& sdl) {
    // Whether SDL has an audio device at all is asked before the sound mixer
    // is loaded: the mixer and the codecs it links (about a sixth of the
    // window's start-up and 3 MB) serve no run without sound. The mixer
    // holds the audio subsystem for itself; this first hold is given back.
    if (sdl.SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return {std::make_unique<SilentAudioDevice>(),
                std::string("no audio device can be opened (") + sdl.SDL_GetError() +
                    "); playing without sound"};
    Result<std::unique_ptr<AudioDevice>> mixer = OpenMixerAudio();
    sdl.SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (!mixer)
        return {std::make_unique<SilentAudioDevice>(), mixer.error() + "; playing without sound"};
    return {std::move(*mixer), {}};
}

} // namespace

Result<WindowPlatform> OpenWindowPlatform(const WindowOptions& options) {
    const SdlLibrary* sdl = TRY(SdlLibrary::Get());
    auto given = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    if (!given("SDL_VIDEODRIVER") && !given("DISPLAY") && !given("WAYLAND_DISPLAY"))
        return Fail("no display can be opened (neither DISPLAY nor WAYLAND_DISPLAY is set)");
    auto w = std::make_shared<SdlWindow>();
    sdl->SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
    // Gamepads are updated by the input source (WindowInput::PollInput).
    sdl->SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
    // SIGINT and SIGTERM are the runner's (platform/services/StopSignals.h):
    // they end a window run as they end a headless one, not as a closed window.
    sdl->SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    {
        VideoStartEnvironment environment;
        if (sdl->SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return Fail(std::string("no display can be opened (") + sdl->SDL_GetError() + ")");
    }
    w->sdl = sdl;
    // A driver that shows nothing is no display for a reader.
    const char* driver = sdl->SDL_GetCurrentVideoDriver();
    std::string name = driver ? driver : "";
    if (name == "offscreen" || name == "dummy" || name == "evdev")
        return Fail("no display can be opened (only the \"" + name + "\" video driver is there)");
    if (name == "x11") catchDisplayLoss();
    // Pictures are decoded off the frame where game time follows the clock;
    // with a fixed frame time a run is deterministic, and its frames wait
    // for them as headless ones do.
    w->pictures.SetBackground(!options.fixedFrameTime);
    w->canvasWidth = std::max(options.canvasWidth, 1);
    w->canvasHeight = std::max(options.canvasHeight, 1);
    w->textAreaBottom = options.textAreaBottom;
    uint32_t flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w->windowedWidth = std::max(options.width > 0 ? options.width : w->canvasWidth, 64);
    w->windowedHeight = std::max(options.height > 0 ? options.height : w->canvasHeight, 64);
    w->window =
        sdl->SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              w->windowedWidth, w->windowedHeight, flags);
    if (!w->window)
        return Fail(std::string("no window can be opened (") + sdl->SDL_GetError() + ")");
    sdl->SDL_SetWindowMinimumSize(w->window, 120, 200);
    // An accelerated renderer, unless asked for software or the GPU is the
    // CPU: a software OpenGL driver costs several times the CPU, memory and
    // threads of SDL's software renderer for the same picture. A renderer
    // named in SDL_RENDER_DRIVER is the user's choice and is kept.
    std::string rendererLine;
    const bool driverGiven = given("SDL_RENDER_DRIVER");
    if (options.softwareRenderer) {
        rendererLine = "software, as --renderer software asks";
    } else if (!driverGiven && given("LIBGL_ALWAYS_SOFTWARE")) {
        rendererLine = "software, as LIBGL_ALWAYS_SOFTWARE says OpenGL is drawn in software";
    } else if (!driverGiven && noGpuDevice()) {
        rendererLine = "software, as this machine has no GPU device (no /dev/dri)";
    } else {
        w->renderer = sdl->SDL_CreateRenderer(w->window, -1,
                                              SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        const std::string gl = w->renderer ? glRendererName(*sdl, w->renderer) : "";
        if (w->renderer && !driverGiven && IsSoftwareOpenGl(gl)) {
            sdl->SDL_DestroyRenderer(w->renderer);
            w->renderer = nullptr;
            rendererLine = "software, as OpenGL here is drawn in software (" + gl + ")";
        } else if (!w->renderer) {
            rendererLine = std::string("software, as no accelerated renderer can be made (") +
                           sdl->SDL_GetError() + ")";
        } else {
            SDL_RendererInfo info{};
            sdl->SDL_GetRendererInfo(w->renderer, &info);
            rendererLine = std::string(info.name ? info.name : "accelerated") +
                           (gl.empty() ? std::string() : " (" + gl + ")");
        }
    }
    if (!w->renderer) {
        // The software renderer draws into the window's surface. Left to
        // itself, SDL backs that surface with an OpenGL texture where it finds
        // OpenGL, and to decide it opens a hidden test window with a GL
        // context: on a machine without a GPU that loads a software GL driver
        // (about 90 MB and half a second) for a plain copy to the screen. The
        // X server's shared-memory image does that copy without it.
        sdl->SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        w->surfaceRenderer = true;
        if (!w->OpenSurfaceRenderer())
            return Fail(std::string("no renderer can draw into the window (") +
                        sdl->SDL_GetError() + ")");
    } else {
        SDL_RendererInfo info{};
        if (sdl->SDL_GetRendererInfo(w->renderer, &info) == 0) {
            w->vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
            w->software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        }
        w->drawing = std::make_unique<SdlDrawing>(*sdl, w->renderer, w->pictures);
    }

    WindowPlatform result;
    result.control = w.get();
    auto dialog = std::make_unique<WindowDialog>(w);
    result.platform.input =
        std::make_unique<WindowInput>(w, options.script, *dialog, options.android);
    result.platform.dialog = std::move(dialog);
    w->fastFramesLeft = options.fastFrames;
    result.platform.clock =
        std::make_unique<WindowClock>(w, options.fixedFrameTime, options.unpaced);
    result.platform.renderer = std::make_unique<WindowRenderer>(w);
    WithWarning<std::unique_ptr<AudioDevice>> audio = openAudio(*sdl);
    result.platform.audio = std::move(audio.value);
    result.audioWarning = std::move(audio.warning);
    result.rendererLine = "the window draws with the renderer " + rendererLine;
    result.platform.ads = std::make_unique<SimulatedAdNetwork>();
    return result;
}

} // namespace tsuzuri
