/*
 * Fills a table of function pointers for each of the two decoder libraries. The browser build
 * takes the addresses of linked functions, while other builds open the shared library and look up
 * each name. Both expand the function lists of the header, so a name added there is bound here
 * without further change. Each Get does this once and keeps the outcome, be it the table or the
 * error.
 */
#include "platform/audio/CodecLibrary.h"

#include <string>

#if !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#endif

namespace tsuzuri {

namespace {

template <typename Library> struct Loaded {
    Library library;
    std::string error;
    bool ok = false;
};

#if defined(__EMSCRIPTEN__)
// The browser build links the libraries into the program.
Loaded<VorbisLibrary> openVorbis() {
    Loaded<VorbisLibrary> loaded;
#define TSUZURI_CODEC_BIND(name) loaded.library.name = &::name;
    TSUZURI_VORBISFILE_FUNCTIONS(TSUZURI_CODEC_BIND)
#undef TSUZURI_CODEC_BIND
    loaded.ok = true;
    return loaded;
}

Loaded<SndfileLibrary> openSndfile() {
    Loaded<SndfileLibrary> loaded;
#define TSUZURI_CODEC_BIND(name) loaded.library.name = &::name;
    TSUZURI_SNDFILE_FUNCTIONS(TSUZURI_CODEC_BIND)
#undef TSUZURI_CODEC_BIND
    loaded.ok = true;
    return loaded;
}
#else
// Opens `soname`, or keeps in `loaded` why it cannot be opened.
template <typename Library> void* openLibrary(Loaded<Library>& loaded, const char* soname) {
    // RTLD_NOW makes unresolved symbols fail here instead of at a later call. The handle is never
    // closed, so the function pointers stay valid.
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        loaded.error = std::string(soname) + " cannot be loaded: " + (why ? why : "?");
    }
    return handle;
}

// Expects `loaded`, `handle` and `soname` where it is expanded. Only the first missing name is
// recorded, because `ok` is false from then on.
#define TSUZURI_CODEC_RESOLVE(name)                                                                \
    loaded.library.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));               \
    if (!loaded.library.name && loaded.ok) {                                                       \
        loaded.ok = false;                                                                         \
        loaded.error = std::string(soname) + " lacks " #name;                                      \
    }

Loaded<VorbisLibrary> openVorbis() {
    Loaded<VorbisLibrary> loaded;
    const char* soname = "libvorbisfile.so.3";
    void* handle = openLibrary(loaded, soname);
    if (!handle) return loaded;
    // Has to be true before the names are resolved, since the macro reports a missing one only
    // while it is.
    loaded.ok = true;
    TSUZURI_VORBISFILE_FUNCTIONS(TSUZURI_CODEC_RESOLVE)
    return loaded;
}

Loaded<SndfileLibrary> openSndfile() {
    Loaded<SndfileLibrary> loaded;
    const char* soname = "libsndfile.so.1";
    void* handle = openLibrary(loaded, soname);
    if (!handle) return loaded;
    loaded.ok = true;
    TSUZURI_SNDFILE_FUNCTIONS(TSUZURI_CODEC_RESOLVE)
    return loaded;
}
#undef TSUZURI_CODEC_RESOLVE
#endif

} // namespace

Result<const VorbisLibrary*> VorbisLibrary::Get() {
    // Initialised once even when several threads call at the same time; the pointer returned leads
    // into this object, so the caller does not own it.
    static const Loaded<VorbisLibrary> loaded = openVorbis();
    if (!loaded.ok) return Fail(loaded.error);
    return &loaded.library;
}

Result<const SndfileLibrary*> SndfileLibrary::Get() {
    static const Loaded<SndfileLibrary> loaded = openSndfile();
    if (!loaded.ok) return Fail(loaded.error);
    return &loaded.library;
}

} // namespace tsuzuri
