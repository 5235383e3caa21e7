#include "core/ScreenShot.h"

#include "platform/engine/Engine.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tsuzuri {

void ScreenShot::Update() {
    if (engine().input().GetKeyDown(Key::F12)) (void)StartRoutine(capture());
}

// Writes `bytes` to `name`; false with `error` set when it cannot.
static bool writeFile(const std::string& name, const std::vector<uint8_t>& bytes,
                      std::string& error) {
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (!file) {
        error = std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (!ok) error = std::strerror(errno);
    if (std::fclose(file) != 0 && ok) {
        error = std::strerror(errno);
        ok = false;
    }
    return ok;
}

Routine ScreenShot::capture() {
    // The frame of the press: its picture is drawn after every step of the frame.
    Engine& e = engine();
    e.RequestPicture();
    co_await WaitForEndOfFrame{};

    Renderer& renderer = e.renderer();
    PixelImage pixels = renderer.ReadPixels();
    Result<std::vector<uint8_t>> png = renderer.EncodePng(pixels);
    date = e.wallClock().LocalTimeText(DateFormat);
    std::string name = SnapName + date + ".png";
    if (!png) {
        e.log().Error("screenshot " + name + " was not written: " + png.error());
        co_return;
    }
    std::string error;
    if (!writeFile(name, *png, error)) {
        e.log().Error("screenshot " + name +
                      " cannot be written in the working directory: " + error);
        co_return;
    }
    e.TraceEvent("screenshot").Field("file", name);
}

} // namespace tsuzuri
