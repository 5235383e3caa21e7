#include "core/ScreenShot.h"

#include "platform/engine/Engine.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace tsuzuri {

void ScreenShot::Update() {
    if (engine().input().GetKeyDown(Key::F12)) (void)StartRoutine(capture());
}

// Writes `bytes` to `name` through a temporary file beside it, renamed to
// `name` once every byte is on the disk: a full disk or a failed write leaves
// neither a cut nor an empty file, and a file of that name from before stays
// as it was. False with `error` set when it cannot; the temporary file is
// gone then.
static bool writeFile(const std::string& name, const std::vector<uint8_t>& bytes,
                      std::string& error) {
    std::string temporary;
    int fd = -1;
    // A name left by a run that was killed while writing is passed over.
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary =
            "." + name + "." + std::to_string(getpid()) + "-" + std::to_string(attempt) + ".part";
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    auto fail = [&](int code, bool open) {
        error = std::strerror(code);
        if (open) close(fd);
        unlink(temporary.c_str());
        return false;
    };
    for (size_t written = 0; written < bytes.size();) {
        ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail(n < 0 ? errno : ENOSPC, true);
        written += static_cast<size_t>(n);
    }
    // Some file systems report a full disk only when the data is flushed.
    if (fsync(fd) != 0) return fail(errno, true);
    if (close(fd) != 0) return fail(errno, false);
    if (std::rename(temporary.c_str(), name.c_str()) != 0) return fail(errno, false);
    return true;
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
