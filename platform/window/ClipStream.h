// A clip file decoded as it plays, in the mixer's sample format (signed
// 16-bit samples in the machine's byte order): OGG Vorbis through
// libvorbisfile, Ogg audio (.oga), Opus, FLAC and MP3 through libsndfile, WAV of integer (8, 16, 24
// or 32-bit) or 32-bit float samples read from its "data" chunk. Only what the next mixing pass
// needs is decoded, so a long clip costs a decoder and a few kilobytes rather than its decoded
// length.
//
// The samples are taken to the mixer's rate by cubic interpolation with an
// exact frame position (the rate ratio as a fraction), so a long clip keeps
// its pitch and length; at the mixer's own rate they pass unchanged. A
// looping stream runs on from the clip's last frame to its first with no gap
// (the interpolation spans the seam); a one-shot stream gives silence after
// its end. Channels: mono goes to both sides, more than two give their front
// left and right; a mono mixer hears their mean.
//
// Threads: the mixer's audio thread calls `Fill` while the stream plays on a
// channel; the main thread calls `Rewind` only while it does not (its channel
// halted). `SetLoop` may come from either at any time.
#pragma once

#include "platform/base/Result.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace tsuzuri {

// The mixer's output: frames a second and channels.
struct PcmFormat {
    int rate = 44100;
    int channels = 2;
};

class ClipStream {
public:
    // Whether `file` can be read as a stream: OGG Vorbis, Ogg audio, Opus,
    // FLAC, MP3, or WAV whose
    // samples are integer PCM of 8, 16, 24 or 32 bits or 32-bit float. Other
    // WAV encodings are decoded whole by the mixer.
    static bool CanStream(const std::filesystem::path& file);

    // Opens `file` for playing at `out`; an error says why (the caller names
    // the file).
    static Result<std::unique_ptr<ClipStream>> Open(const std::filesystem::path& file,
                                                    PcmFormat out);

    class Source; // a decoder of one file kind, giving stereo frames

    ClipStream(std::unique_ptr<Source> source, PcmFormat out);
    ClipStream(const ClipStream&) = delete;
    ClipStream& operator=(const ClipStream&) = delete;
    ~ClipStream();

    void SetLoop(bool loop) { loop_.store(loop, std::memory_order_relaxed); }
    // Back to the clip's first frame, as a new play.
    void Rewind();

    // Writes the next `bytes` bytes of samples (whole frames of the output;
    // a part frame is silence); silence once a one-shot clip is over.
    void Fill(uint8_t* out, int bytes);
    // True once a one-shot clip has given its last frame.
    bool ended() const { return ended_.load(std::memory_order_relaxed); }

private:
    static constexpr size_t NoEnd = SIZE_MAX;

    // Decodes more of the clip onto `frames_`; false at the clip's end
    // (for a looping clip, only when a pass after the rewind is empty) or on
    // a decoding error.
    bool feed();
    // The clip is over after the frames decoded so far.
    void markEnd();
    size_t decodedFrames() const { return frames_.size() / 2; }

    std::unique_ptr<Source> source_;
    PcmFormat out_;
    int inRate_;
    std::atomic<bool> loop_{false};
    std::atomic<bool> ended_{false};
    bool readSinceRewind_ = false;

    // Decoded stereo frames, from at least one before the position on; the
    // position is frame `whole_` plus `fraction_` / `out_.rate` of a frame.
    std::vector<float> frames_;
    size_t whole_ = 1;
    uint64_t fraction_ = 0;
    size_t endFrame_ = NoEnd; // the first frame after a one-shot clip's last
};

} // namespace tsuzuri
