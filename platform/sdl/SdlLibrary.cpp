/*
 * Fills a table of SDL, libpng and zlib function pointers once per process and hands out a pointer
 * to it, or the error text. In a browser build the pointers are the linked functions' addresses;
 * elsewhere they are looked up in shared libraries opened at run time. The JPEG loader is kept
 * apart in its own static and needs the table to have opened first.
 */
#include "platform/sdl/SdlLibrary.h"

#if !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#endif

namespace tsuzuri {

namespace {

struct Loaded {
    SdlLibrary library;
    std::string error;
    bool ok = false;
};

#if defined(__EMSCRIPTEN__)
// The browser build links the libraries into the program.
Loaded open() {
    Loaded loaded;
#define TSUZURI_SDL_BIND(name) loaded.library.name = &::name;
    TSUZURI_SDL_FUNCTIONS(TSUZURI_SDL_BIND)
    TSUZURI_PNG_FUNCTIONS(TSUZURI_SDL_BIND)
    TSUZURI_ZLIB_FUNCTIONS(TSUZURI_SDL_BIND)
#undef TSUZURI_SDL_BIND
    loaded.ok = true;
    return loaded;
}
#else
Loaded open() {
    Loaded loaded;
    // Each open is tried only if the one before it succeeded, so `dlerror` below still describes
    // the first failure. The handles are never closed, since the table's pointers lead into these
    // libraries.
    void* sdl = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_GLOBAL);
    void* png = sdl ? dlopen("libpng16.so.16", RTLD_NOW | RTLD_GLOBAL) : nullptr;
    void* zlib = png ? dlopen("libz.so.1", RTLD_NOW | RTLD_GLOBAL) : nullptr;
    if (!sdl || !png || !zlib) {
        const char* why = dlerror();
        loaded.error = std::string("the SDL libraries cannot be loaded: ") + (why ? why : "?");
        return loaded;
    }
    bool missing = false;
// A lookup that fails leaves its pointer null and the rest go on, but only the first name is
// reported: with `SDL_Delay` and `deflate` both absent, the error names `SDL_Delay`.
#define TSUZURI_SDL_RESOLVE(handle, name)                                                          \
    loaded.library.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));               \
    if (!loaded.library.name && !missing) {                                                        \
        missing = true;                                                                            \
        loaded.error = "the SDL libraries lack " #name;                                            \
    }
#define TSUZURI_SDL_FROM_SDL(name) TSUZURI_SDL_RESOLVE(sdl, name)
#define TSUZURI_SDL_FROM_PNG(name) TSUZURI_SDL_RESOLVE(png, name)
#define TSUZURI_SDL_FROM_ZLIB(name) TSUZURI_SDL_RESOLVE(zlib, name)
    TSUZURI_SDL_FUNCTIONS(TSUZURI_SDL_FROM_SDL)
    TSUZURI_PNG_FUNCTIONS(TSUZURI_SDL_FROM_PNG)
    TSUZURI_ZLIB_FUNCTIONS(TSUZURI_SDL_FROM_ZLIB)
#undef TSUZURI_SDL_FROM_ZLIB
#undef TSUZURI_SDL_FROM_PNG
#undef TSUZURI_SDL_FROM_SDL
#undef TSUZURI_SDL_RESOLVE
    loaded.ok = !missing;
    return loaded;
}
#endif

} // namespace

Result<const SdlLibrary*> SdlLibrary::Get() {
    // The outcome is kept whether good or bad, so a failed open is not tried again in this
    // process.
    static const Loaded loaded = open();
    if (!loaded.ok) return Fail(loaded.error);
    return &loaded.library;
}

Result<SdlLibrary::LoadJpeg> SdlLibrary::JpegLoader() {
    TRY(Get()); // SDL_image stands on SDL
    struct Image {
        LoadJpeg load = nullptr;
        std::string error;
    };
    // A static's first initialisation is done once, whichever thread comes first.
    static const Image image = [] {
        Image opened;
#if defined(__EMSCRIPTEN__)
        opened.load = &::IMG_LoadJPG_RW;
#else
        void* handle = dlopen("libSDL2_image-2.0.so.0", RTLD_NOW | RTLD_GLOBAL);
        if (!handle) {
            const char* why = dlerror();
            opened.error =
                std::string("the SDL_image library cannot be loaded: ") + (why ? why : "?");
            return opened;
        }
        opened.load = reinterpret_cast<LoadJpeg>(dlsym(handle, "IMG_LoadJPG_RW"));
        if (!opened.load) opened.error = "the SDL_image library lacks IMG_LoadJPG_RW";
#endif
        return opened;
    }();
    // A null `load` is the only sign of failure; both ways of leaving it null set `error`.
    if (!image.load) return Fail(image.error);
    return image.load;
}

} // namespace tsuzuri
