#include "platform/window/ClipStream.h"

#include "platform/audio/ClipLength.h"
#include "platform/audio/CodecLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace tsuzuri {

// ---- sources ----

// Decoded frames of one file from its start, as interleaved left and right.
class ClipStream::Source {
public:
    virtual ~Source() = default;
    // Up to `capacity` frames; 0 at the end of the clip, -1 on a decoding
    // error.
    virtual int Read(float* stereo, int capacity) = 0;
    virtual bool Rewind() = 0;

    int rate = 0;
};

namespace {

// The most frames a source gives at a time.
constexpr int ReadFrames = 1024;

// A WAV layout whose samples a stream reads: integer PCM of 8 to 32 bits or
// 32-bit float, packed, one or more channels.
bool streamableWav(const WavLayout& wav) {
    if (wav.bitsPerSample % 8 != 0 || wav.frameBytes != wav.channels * (wav.bitsPerSample / 8))
        return false;
    if (wav.encoding == WavLayout::Float) return wav.bitsPerSample == 32;
    return wav.encoding == WavLayout::IntegerPcm && wav.bitsPerSample >= 8 &&
           wav.bitsPerSample <= 32;
}

bool isOgg(const std::filesystem::path& file) {
    return file.extension() == ".ogg";
}

class VorbisSource : public ClipStream::Source {
public:
    ~VorbisSource() override {
        if (open_) vorbis_->ov_clear(&file_);
    }
    Result<void> Open(const std::filesystem::path& path) {
        vorbis_ = TRY(VorbisLibrary::Get());
        if (vorbis_->ov_fopen(path.c_str(), &file_) != 0)
            return Fail("not an OGG Vorbis file that can be played");
        open_ = true;
        const vorbis_info* info = vorbis_->ov_info(&file_, -1);
        if (!info || info->channels < 1 || info->rate <= 0)
            return Fail("an OGG Vorbis stream without channels or rate");
        channels_ = info->channels;
        rate = static_cast<int>(info->rate);
        return {};
    }
    int Read(float* stereo, int capacity) override {
        for (;;) {
            float** pcm = nullptr;
            int section = 0;
            long got = vorbis_->ov_read_float(&file_, &pcm, capacity, &section);
            if (got == OV_HOLE) continue; // a gap in the data: go on after it
            if (got <= 0) return got == 0 ? 0 : -1;
            if (section != section_) {
                // A chained stream: a later part in another layout ends the clip here.
                const vorbis_info* info = vorbis_->ov_info(&file_, section);
                if (!info || info->channels != channels_ || info->rate != rate) return 0;
                section_ = section;
            }
            // Vorbis puts the centre between the front left and right from
            // three channels on, except in its four-channel layout.
            int right = channels_ == 1 ? 0 : channels_ == 2 || channels_ == 4 ? 1 : 2;
            for (long i = 0; i < got; ++i) {
                stereo[2 * i] = pcm[0][i];
                stereo[2 * i + 1] = pcm[right][i];
            }
            return static_cast<int>(got);
        }
    }
    bool Rewind() override {
        section_ = 0;
        return vorbis_->ov_pcm_seek(&file_, 0) == 0;
    }

private:
    const VorbisLibrary* vorbis_ = nullptr;
    OggVorbis_File file_{};
    bool open_ = false;
    int channels_ = 0;
    int section_ = 0;
};

// The formats libsndfile decodes for us: Ogg audio, Opus, FLAC and MP3.
bool isSndfile(const std::filesystem::path& file) {
    const std::filesystem::path extension = file.extension();
    return extension == ".oga" || extension == ".opus" || extension == ".flac" ||
           extension == ".mp3";
}

class SndfileSource : public ClipStream::Source {
public:
    ~SndfileSource() override {
        if (file_) sndfile_->sf_close(file_);
    }
    Result<void> Open(const std::filesystem::path& path) {
        sndfile_ = TRY(SndfileLibrary::Get());
        SF_INFO info{};
        file_ = sndfile_->sf_open(path.c_str(), SFM_READ, &info);
        if (!file_)
            return Fail(std::string("cannot be decoded (") + sndfile_->sf_strerror(nullptr) + ")");
        if (info.channels < 1 || info.samplerate <= 0)
            return Fail("a stream without channels or rate");
        channels_ = info.channels;
        rate = info.samplerate;
        raw_.resize(static_cast<size_t>(ReadFrames) * static_cast<size_t>(channels_));
        return {};
    }
    int Read(float* stereo, int capacity) override {
        const sf_count_t got =
            sndfile_->sf_readf_float(file_, raw_.data(), std::min(capacity, ReadFrames));
        if (got < 0) return -1;
        const int right = channels_ > 1 ? 1 : 0;
        for (sf_count_t i = 0; i < got; ++i) {
            stereo[2 * i] = raw_[static_cast<size_t>(i * channels_)];
            stereo[2 * i + 1] = raw_[static_cast<size_t>(i * channels_ + right)];
        }
        return static_cast<int>(got);
    }
    bool Rewind() override { return sndfile_->sf_seek(file_, 0, SEEK_SET) == 0; }

private:
    const SndfileLibrary* sndfile_ = nullptr;
    SNDFILE* file_ = nullptr;
    int channels_ = 0;
    std::vector<float> raw_;
};

class WavSource : public ClipStream::Source {
public:
    ~WavSource() override {
        if (file_) std::fclose(file_);
    }
    Result<void> Open(const std::filesystem::path& path) {
        wav_ = TRY(ReadWavLayout(path));
        if (!streamableWav(wav_)) return Fail("a WAV encoding that is not streamed");
        rate = static_cast<int>(wav_.rate);
        file_ = std::fopen(path.c_str(), "rb");
        if (!file_ || !Rewind()) return Fail("cannot be read");
        raw_.resize(static_cast<size_t>(ReadFrames) * wav_.frameBytes);
        return {};
    }
    int Read(float* stereo, int capacity) override {
        uint64_t frames = std::min<uint64_t>(static_cast<uint64_t>(std::min(capacity, ReadFrames)),
                                             left_ / wav_.frameBytes);
        if (frames == 0) return 0;
        size_t got = std::fread(raw_.data(), wav_.frameBytes, frames, file_);
        left_ = got < frames ? 0 : left_ - got * wav_.frameBytes; // a short read ends the clip
        const size_t sampleBytes = wav_.bitsPerSample / 8;
        const size_t right = wav_.channels > 1 ? sampleBytes : 0;
        for (size_t i = 0; i < got; ++i) {
            const uint8_t* frame = raw_.data() + i * wav_.frameBytes;
            stereo[2 * i] = sample(frame);
            stereo[2 * i + 1] = sample(frame + right);
        }
        return static_cast<int>(got);
    }
    bool Rewind() override {
        left_ = wav_.dataBytes;
        return std::fseek(file_, static_cast<long>(wav_.dataOffset), SEEK_SET) == 0;
    }

private:
    // One little-endian sample as -1 to 1.
    float sample(const uint8_t* at) const {
        if (wav_.encoding == WavLayout::Float) {
            uint32_t bits = at[0] | at[1] << 8 | at[2] << 16 | static_cast<uint32_t>(at[3]) << 24;
            float value;
            std::memcpy(&value, &bits, sizeof value);
            return value;
        }
        if (wav_.bitsPerSample == 8) return (at[0] - 128) / 128.0f; // unsigned
        // Signed: the sample's bytes at the top of 32 bits.
        uint32_t bits = 0;
        for (size_t b = 0; b < wav_.bitsPerSample / 8u; ++b)
            bits |= static_cast<uint32_t>(at[b]) << (32 - wav_.bitsPerSample + 8 * b);
        return static_cast<float>(static_cast<int32_t>(bits) / 2147483648.0);
    }

    WavLayout wav_;
    std::FILE* file_ = nullptr;
    uint64_t left_ = 0; // bytes of samples not yet read
    std::vector<uint8_t> raw_;
};

// Catmull-Rom interpolation between `p1` (t = 0) and `p2` (t = 1).
float interpolate(float p0, float p1, float p2, float p3, float t) {
    return p1 + 0.5f * t *
                    (p2 - p0 + t * (2 * p0 - 5 * p1 + 4 * p2 - p3 + t * (3 * (p1 - p2) + p3 - p0)));
}

int16_t toSample(float value) {
    float scaled = std::round(value * 32768.0f);
    return static_cast<int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
}

} // namespace

// ---- construction ----

bool ClipStream::CanStream(const std::filesystem::path& file) {
    if (isOgg(file) || isSndfile(file)) return true;
    Result<WavLayout> layout = ReadWavLayout(file);
    return layout && streamableWav(*layout);
}

Result<std::unique_ptr<ClipStream>> ClipStream::Open(const std::filesystem::path& file,
                                                     PcmFormat out) {
    if (out.rate <= 0 || out.channels <= 0) return Fail("the mixer has no output format");
    std::unique_ptr<Source> source;
    if (isOgg(file)) {
        auto vorbis = std::make_unique<VorbisSource>();
        TRY(vorbis->Open(file));
        source = std::move(vorbis);
    } else if (isSndfile(file)) {
        auto decoded = std::make_unique<SndfileSource>();
        TRY(decoded->Open(file));
        source = std::move(decoded);
    } else {
        auto wav = std::make_unique<WavSource>();
        TRY(wav->Open(file));
        source = std::move(wav);
    }
    return std::make_unique<ClipStream>(std::move(source), out);
}

ClipStream::ClipStream(std::unique_ptr<Source> source, PcmFormat out)
    : source_(std::move(source)), out_(out), inRate_(source_->rate) {
    Rewind();
}

ClipStream::~ClipStream() = default;

// ---- playing ----

void ClipStream::Rewind() {
    bool rewound = source_->Rewind();
    readSinceRewind_ = false;
    // Silence before the first frame, for the interpolation.
    frames_.assign(2, 0.0f);
    whole_ = 1;
    fraction_ = 0;
    endFrame_ = NoEnd;
    ended_.store(false, std::memory_order_relaxed);
    if (!rewound) markEnd(); // a file that cannot seek gives nothing more
}

void ClipStream::Fill(uint8_t* out, int bytes) {
    const int channels = out_.channels;
    const int frameBytes = 2 * channels;
    const int count = bytes > 0 ? bytes / frameBytes : 0;
    int done = 0;
    int16_t frame[2]; // copied out: `out` need not be aligned
    for (; done < count; ++done) {
        // Frames up to two after the position, for the interpolation.
        while (endFrame_ == NoEnd && decodedFrames() < whole_ + 3)
            if (!feed()) markEnd();
        if (whole_ >= endFrame_) {
            ended_.store(true, std::memory_order_relaxed);
            break;
        }
        const float* p = frames_.data() + 2 * (whole_ - 1);
        float t = static_cast<float>(fraction_) / static_cast<float>(out_.rate);
        float left = interpolate(p[0], p[2], p[4], p[6], t);
        float right = interpolate(p[1], p[3], p[5], p[7], t);
        if (channels == 1) {
            frame[0] = toSample((left + right) * 0.5f);
        } else {
            frame[0] = toSample(left);
            frame[1] = toSample(right);
        }
        uint8_t* to = out + static_cast<size_t>(done) * frameBytes;
        std::memcpy(to, frame, static_cast<size_t>(std::min(channels, 2)) * 2);
        if (channels > 2) std::memset(to + 4, 0, static_cast<size_t>(frameBytes - 4));
        // One output frame on: the rate ratio, exactly.
        fraction_ += static_cast<uint64_t>(inRate_);
        whole_ += fraction_ / static_cast<uint64_t>(out_.rate);
        fraction_ %= static_cast<uint64_t>(out_.rate);
    }
    // Frames behind the position are dropped now and then, keeping the one
    // before it.
    if (whole_ > 4 * ReadFrames) {
        size_t drop = whole_ - 1;
        frames_.erase(frames_.begin(), frames_.begin() + static_cast<std::ptrdiff_t>(2 * drop));
        whole_ -= drop;
        if (endFrame_ != NoEnd) endFrame_ -= drop;
    }
    std::memset(out + static_cast<size_t>(done) * frameBytes, 0,
                static_cast<size_t>(bytes - done * frameBytes));
}

bool ClipStream::feed() {
    float stereo[2 * ReadFrames];
    // At most one rewind: a clip that gives nothing after it is empty.
    for (int pass = 0; pass < 2; ++pass) {
        int got = source_->Read(stereo, ReadFrames);
        if (got > 0) {
            readSinceRewind_ = true;
            frames_.insert(frames_.end(), stereo, stereo + 2 * got);
            return true;
        }
        if (got < 0 || !loop_.load(std::memory_order_relaxed) || !readSinceRewind_) return false;
        if (!source_->Rewind()) return false;
        readSinceRewind_ = false;
    }
    return false;
}

void ClipStream::markEnd() {
    endFrame_ = decodedFrames();
    // Silence after the last frame, for the interpolation.
    frames_.insert(frames_.end(), 4, 0.0f);
}

} // namespace tsuzuri
