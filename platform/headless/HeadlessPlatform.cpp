#include "platform/headless/HeadlessPlatform.h"

namespace tsuzuri {

PictureId HeadlessRenderer::LoadPicture(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = file.string() + ": no such picture";
        return 0;
    }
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

namespace {

class SilentPlayer : public AudioPlayer {
public:
    void SetClip(const std::filesystem::path& file) override { clip_ = file; }
    const std::filesystem::path& clip() const override { return clip_; }
    void SetLoop(bool loop) override { loop_ = loop; }
    bool loop() const override { return loop_; }
    void SetVolume(float volume) override { volume_ = volume; }
    float volume() const override { return volume_; }
    void Play() override { playing_ = !clip_.empty(); }
    void Stop() override { playing_ = false; }
    bool IsPlaying() const override { return playing_; }

private:
    std::filesystem::path clip_;
    bool loop_ = false;
    float volume_ = 1;
    bool playing_ = false;
};

class OfflineVideo : public AdVideo {
public:
    void Load() override {}
    bool IsLoaded() const override { return false; }
    void Show() override {}
    void Release() override {}
};

} // namespace

std::unique_ptr<AudioPlayer> HeadlessAudioDevice::CreatePlayer() {
    return std::make_unique<SilentPlayer>();
}

std::unique_ptr<AdVideo> OfflineAdService::CreateVideo(AdKind kind, const std::string& spotId,
                                                       const std::string& apiKey) {
    (void)kind;
    (void)spotId;
    (void)apiKey;
    return std::make_unique<OfflineVideo>();
}

Platform MakeHeadlessPlatform(double frameTime, InputScript input, int32_t width, int32_t height) {
    Platform platform;
    platform.clock = std::make_unique<FixedFrameClock>(frameTime);
    platform.input = std::make_unique<ScriptedInputSource>(std::move(input));
    platform.renderer = std::make_unique<HeadlessRenderer>(width, height);
    platform.audio = std::make_unique<HeadlessAudioDevice>();
    platform.dialog = std::make_unique<HeadlessDialog>();
    platform.ads = std::make_unique<OfflineAdService>();
    return platform;
}

} // namespace tsuzuri
