/*
 * Synthesizes a 440 Hz sine in memory and has libsndfile encode it into the container and codec
 * chosen by the file's extension.
 */
#include "tests/support/EncodedClips.h"

#include <sndfile.h>

#include <cmath>
#include <string>
#include <vector>

namespace tsuzuri::testing {

bool WriteEncodedClip(const std::filesystem::path& file, double seconds) {
    const std::string extension = file.extension().string();
    SF_INFO info{};
    // Opus accepts only a few sample rates; 48000 is one of them, 44100 is not.
    info.samplerate = 48000;
    info.channels = 1;
    // The comparison is case-sensitive, so ".WAV" ends at 0 and is refused before anything is
    // created.
    info.format = extension == ".wav"                          ? SF_FORMAT_WAV | SF_FORMAT_PCM_16
                  : extension == ".ogg" || extension == ".oga" ? SF_FORMAT_OGG | SF_FORMAT_VORBIS
                  : extension == ".opus"                       ? SF_FORMAT_OGG | SF_FORMAT_OPUS
                  : extension == ".flac"                       ? SF_FORMAT_FLAC | SF_FORMAT_PCM_16
                  : extension == ".mp3" ? SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III
                                        : 0;
    if (info.format == 0) return false;
    std::filesystem::create_directories(file.parent_path());
    SNDFILE* out = sf_open(file.c_str(), SFM_WRITE, &info);
    if (!out) return false;
    // One float per frame, which holds only for mono; 0.5 s gives 24000.
    std::vector<float> samples(static_cast<size_t>(seconds * info.samplerate));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.25f * static_cast<float>(std::sin(2 * M_PI * 440.0 * i / info.samplerate));
    const sf_count_t written =
        sf_writef_float(out, samples.data(), static_cast<sf_count_t>(samples.size()));
    // Closing comes first in the condition, so the file is closed even after a short write.
    return sf_close(out) == 0 && written == static_cast<sf_count_t>(samples.size());
}

} // namespace tsuzuri::testing
