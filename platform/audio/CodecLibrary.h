// libvorbisfile and libsndfile, opened at their first use rather than at
// program start: a run that never reads a clip loads neither (nor the half
// dozen codec libraries libsndfile pulls in), and a game whose clips are all
// OGG Vorbis or WAV never loads libsndfile. Every call of a decoder goes
// through `VorbisLibrary::Get()` or `SndfileLibrary::Get()`.
#pragma once

#include "platform/base/Result.h"

#include <sndfile.h>
#include <vorbis/vorbisfile.h>

namespace tsuzuri {

// The libvorbisfile functions the clip readers use.
#define TSUZURI_VORBISFILE_FUNCTIONS(X)                                                            \
    X(ov_fopen)                                                                                    \
    X(ov_clear)                                                                                    \
    X(ov_info)                                                                                     \
    X(ov_time_total)                                                                               \
    X(ov_read_float)                                                                               \
    X(ov_pcm_seek)

// The libsndfile functions the clip readers use.
#define TSUZURI_SNDFILE_FUNCTIONS(X)                                                               \
    X(sf_open)                                                                                     \
    X(sf_close)                                                                                    \
    X(sf_strerror)                                                                                 \
    X(sf_readf_float)                                                                              \
    X(sf_seek)

struct VorbisLibrary {
#define TSUZURI_CODEC_POINTER(name) decltype(&::name) name = nullptr;
    TSUZURI_VORBISFILE_FUNCTIONS(TSUZURI_CODEC_POINTER)
#undef TSUZURI_CODEC_POINTER

    // The library, opened on the first call, or why it cannot be (each call
    // says it again).
    static Result<const VorbisLibrary*> Get();
};

struct SndfileLibrary {
#define TSUZURI_CODEC_POINTER(name) decltype(&::name) name = nullptr;
    TSUZURI_SNDFILE_FUNCTIONS(TSUZURI_CODEC_POINTER)
#undef TSUZURI_CODEC_POINTER

    // The library, opened on the first call, or why it cannot be (each call
    // says it again).
    static Result<const SndfileLibrary*> Get();
};

} // namespace tsuzuri
