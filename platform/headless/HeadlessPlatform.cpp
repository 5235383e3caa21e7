#include "platform/headless/HeadlessPlatform.h"

namespace tsuzuri {

Result<PictureId> HeadlessRenderer::LoadPicture(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        return Fail(file.string() + ": no such picture");
    pictures_.push_back(file);
    return static_cast<PictureId>(pictures_.size());
}

PictureInfo HeadlessRenderer::Info(PictureId picture) const {
    (void)picture;
    return {};
}

PixelImage HeadlessRenderer::ReadPixels() const {
    PixelImage image{width_, height_, {}};
    Color32 c = clear_.ToBytes();
    image.rgba.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        image.rgba[i] = c.r;
        image.rgba[i + 1] = c.g;
        image.rgba[i + 2] = c.b;
        image.rgba[i + 3] = c.a;
    }
    return image;
}

Platform MakeHeadlessPlatform(double frameTime, InputScript input, int32_t width, int32_t height) {
    Platform platform;
    platform.clock = std::make_unique<FixedFrameClock>(frameTime);
    platform.input = std::make_unique<ScriptedInputSource>(std::move(input));
    platform.renderer = std::make_unique<HeadlessRenderer>(width, height);
    platform.audio = std::make_unique<HeadlessAudioDevice>();
    platform.dialog = std::make_unique<HeadlessDialog>();
    platform.ads = std::make_unique<SimulatedAdNetwork>();
    return platform;
}

} // namespace tsuzuri
