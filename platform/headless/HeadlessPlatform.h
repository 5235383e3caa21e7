// The platform without a window: a fixed frame time, scripted input, an
// off-screen renderer, a silent audio device and the simulated advert
// network (its settings can be replaced in the bundle).
#pragma once

#include "platform/engine/Platform.h"
#include "platform/headless/HeadlessAudio.h"
#include "platform/headless/HeadlessDialog.h"
#include "platform/services/SimulatedAdNetwork.h"

namespace tsuzuri {

// An off-screen picture of a fixed size. It keeps the size and the pictures'
// sizes; it paints the clear colour only, until drawing is built.
class HeadlessRenderer : public Renderer {
public:
    HeadlessRenderer(int32_t width, int32_t height) : width_(width), height_(height) {}
    int32_t width() const override { return width_; }
    int32_t height() const override { return height_; }
    Result<PictureId> LoadPicture(const std::filesystem::path& file) override;
    PictureInfo Info(PictureId picture) const override;
    void Draw(const DrawList& list) override { clear_ = list.clear; }
    PixelImage ReadPixels() const override;

private:
    int32_t width_, height_;
    Color clear_ = {0, 0, 0, 1};
    std::vector<std::filesystem::path> pictures_;
};

// The headless bundle, drawing `width` x `height` pixels.
Platform MakeHeadlessPlatform(double frameTime = 1.0 / 60, InputScript input = {},
                              int32_t width = 540, int32_t height = 960);

} // namespace tsuzuri
