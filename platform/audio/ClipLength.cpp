/*
 * Works out how many seconds a clip lasts, by a way chosen from its file extension. For WAV the
 * chunks are walked as far as "data", and the bytes found there are divided by the byte rate. The
 * other formats are opened through their decoder library, asked for their length and closed again.
 * A failure at any step comes back as an error in the Result.
 */
#include "platform/audio/ClipLength.h"

#include "platform/audio/CodecLibrary.h"
#include "platform/services/Resources.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace tsuzuri {

namespace fs = std::filesystem;

// Puts a little-endian number together byte by byte, so neither the machine's byte order nor
// alignment matters: the bytes 10 00 00 00 (hex) give 16. The caller has to make sure that four
// bytes are there.
static uint32_t readU32(std::string_view bytes, size_t at) {
    auto b = [&](size_t i) {
        // Without the step through unsigned char, a byte of 0x80 or more would be sign-extended
        // where char is signed and spoil the higher bytes.
        return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i]));
    };
    return b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
}

static uint16_t readU16(std::string_view bytes, size_t at) {
    auto b = [&](size_t i) {
        return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at + i]));
    };
    return static_cast<uint16_t>(b(0) | b(1) << 8);
}

// Takes the file size apart from the bytes because these may be just the start of the file. The
// walk returns at the first "data" chunk, so "fmt " has to come before it; chunks with other ids
// are skipped.
Result<WavLayout> ReadWavLayout(std::string_view bytes, uint64_t fileSize) {
    auto fail = [&](const std::string& what) {
        return Fail("not a WAV file that can be played (" + what + ")");
    };
    // The header is "RIFF", a 32-bit length that is not looked at, and "WAVE": 12 bytes.
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE")
        return fail("no RIFF WAVE header");
    WavLayout layout;
    bool haveFormat = false;
    // Chunks follow the header, each an id, a 32-bit length and its bytes padded to even.
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        std::string_view id = bytes.substr(at, 4);
        uint32_t size = readU32(bytes, at + 4);
        size_t body = at + 8;
        if (id == "fmt ") {
            if (size < 16 || body + 16 > bytes.size()) return fail("short \"fmt \" chunk");
            layout.encoding = readU16(bytes, body);
            layout.channels = readU16(bytes, body + 2);
            layout.rate = readU32(bytes, body + 4);
            layout.byteRate = readU32(bytes, body + 8);
            layout.frameBytes = readU16(bytes, body + 12);
            layout.bitsPerSample = readU16(bytes, body + 14);
            // An extensible format names its encoding in the first two bytes of its sub-format.
            if (layout.encoding == WavLayout::Extensible && size >= 40 && body + 26 <= bytes.size())
                layout.encoding = readU16(bytes, body + 24);
            // The byte rate is a divisor in the length calculations, so a layout that is returned
            // never has it zero.
            if (layout.channels == 0 || layout.rate == 0 || layout.frameBytes == 0 ||
                layout.byteRate == 0)
                return fail("a zero channel count, sample rate or frame size");
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) return fail("\"data\" before \"fmt \"");
            // A length beyond the end of the file (a truncated or streamed file) counts what is
            // there.
            uint64_t available = fileSize > body ? fileSize - body : 0;
            layout.dataOffset = body;
            // With the samples starting at byte 44 of a 1044-byte file, a stated length of
            // 0xFFFFFFFF becomes 1000.
            layout.dataBytes = size < available ? size : available;
            return layout;
        }
        // Added in 64 bits, since a length near 4 GiB would wrap a 32-bit size_t and send the walk
        // backwards. An odd length takes one more byte: a body at 20 with 17 bytes puts the next
        // chunk at 38.
        uint64_t next = static_cast<uint64_t>(body) + size + (size & 1u);
        if (next > bytes.size()) break;
        at = static_cast<size_t>(next);
    }
    return fail(haveFormat ? "no \"data\" chunk" : "no \"fmt \" chunk");
}

Result<double> WavLength(std::string_view bytes, uint64_t fileSize) {
    WavLayout layout = TRY(ReadWavLayout(bytes, fileSize));
    // For example, 88200 bytes at 176400 bytes a second last 0.5 seconds.
    return static_cast<double>(layout.dataBytes) / layout.byteRate;
}

Result<WavLayout> ReadWavLayout(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::error_code ec;
    // The error_code overload reports a missing file through `ec` instead of throwing.
    uint64_t size = fs::file_size(file, ec);
    if (!in || ec) return Fail("cannot be read");
    // The chunks before "data" are small; the samples themselves are never read.
    std::string head(static_cast<size_t>(size < 65536 ? size : 65536), '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // Cut to what was really read, so that the zero filling is not parsed as chunks.
    head.resize(static_cast<size_t>(in.gcount()));
    return ReadWavLayout(head, size);
}

static Result<double> wavFileLength(const fs::path& file) {
    WavLayout layout = TRY(ReadWavLayout(file));
    return static_cast<double>(layout.dataBytes) / layout.byteRate;
}

static Result<double> oggFileLength(const fs::path& file) {
    const VorbisLibrary* vorbis = TRY(VorbisLibrary::Get());
    OggVorbis_File vf;
    if (vorbis->ov_fopen(file.c_str(), &vf) != 0)
        return Fail("not an OGG Vorbis file that can be played");
    // The -1 asks for the whole file, over all its chained streams; a negative answer is an error.
    // It is tested only after ov_clear, so the file is closed on both ways out.
    double seconds = vorbis->ov_time_total(&vf, -1);
    vorbis->ov_clear(&vf);
    if (seconds < 0) return Fail("the length of the OGG Vorbis stream is unknown");
    return seconds;
}

// What libsndfile calls a format, for messages.
static const char* sndfileFormatName(const fs::path& file) {
    const std::string extension = file.extension().string();
    return extension == ".flac"   ? "a FLAC"
           : extension == ".opus" ? "an Opus"
           : extension == ".mp3"  ? "an MP3"
                                  : "an Ogg audio";
}

Result<double> SndfileLength(const fs::path& file) {
    const SndfileLibrary* sndfile = TRY(SndfileLibrary::Get());
    SF_INFO info{};
    SNDFILE* sound = sndfile->sf_open(file.c_str(), SFM_READ, &info);
    if (!sound)
        return Fail(std::string("not ") + sndfileFormatName(file) + " file that can be played (" +
                    sndfile->sf_strerror(nullptr) + ")");
    // Stays negative when the rate or channel count is unusable, which is reported once the file
    // is closed.
    double seconds = -1;
    if (info.samplerate > 0 && info.channels > 0) {
        sf_count_t frames = info.frames;
        // A stream that does not say its length (some MP3 files) is counted through.
        if (frames <= 0 || frames == SF_COUNT_MAX) {
            frames = 0;
            // Room for 4096 frames with one float for each channel, 8192 floats in stereo. The
            // read function counts frames, not floats, so the sum can be divided by the sample
            // rate directly.
            std::vector<float> buffer(4096 * static_cast<size_t>(info.channels));
            for (sf_count_t got; (got = sndfile->sf_readf_float(sound, buffer.data(), 4096)) > 0;)
                frames += got;
        }
        seconds = static_cast<double>(frames) / info.samplerate;
    }
    sndfile->sf_close(sound);
    if (seconds < 0)
        return Fail(std::string("not ") + sndfileFormatName(file) +
                    " file that can be played (no sample rate or channels)");
    return seconds;
}

Result<double> ClipLength(const fs::path& file) {
    std::string extension = file.extension().string();
    if (extension == ".wav") return wavFileLength(file);
    if (extension == ".ogg") return oggFileLength(file);
    if (extension == ".oga" || extension == ".opus" || extension == ".flac" || extension == ".mp3")
        return SndfileLength(file);
    return Fail("a clip must be a " + Resources::ClipExtensionList() + " file");
}

} // namespace tsuzuri
