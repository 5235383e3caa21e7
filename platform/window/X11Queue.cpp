#include "platform/window/X11Queue.h"

#if !defined(__EMSCRIPTEN__)
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <poll.h>
#endif

namespace tsuzuri {

#if !defined(__EMSCRIPTEN__) && defined(SDL_VIDEO_DRIVER_X11)

X11Queue::X11Queue(SDL_Window* window) {
    // SDL and Xlib are both loaded by now (SdlLibrary, SDL's X11 driver):
    // their functions are found without loading either again.
    void* sdl = ::dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
    void* x11 = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (sdl && x11 && window) {
        using WmInfo = SDL_bool (*)(SDL_Window*, SDL_SysWMinfo*);
        using Number = int (*)(void*);
        auto info = reinterpret_cast<WmInfo>(::dlsym(sdl, "SDL_GetWindowWMInfo"));
        auto number = reinterpret_cast<Number>(::dlsym(x11, "XConnectionNumber"));
        eventsQueued_ = reinterpret_cast<int (*)(void*, int)>(::dlsym(x11, "XEventsQueued"));
        SDL_SysWMinfo wm;
        SDL_VERSION(&wm.version);
        if (info && number && eventsQueued_ && info(window, &wm) && wm.subsystem == SDL_SYSWM_X11 &&
            wm.info.x11.display) {
            display_ = wm.info.x11.display;
            fd_ = number(display_);
        }
    }
    // The loads' own holds keep both libraries loaded.
    if (x11) ::dlclose(x11);
    if (sdl) ::dlclose(sdl);
    if (fd_ < 0) display_ = nullptr;
}

bool X11Queue::Quiet() {
    if (!display_) return false;
    // Xlib's queue only, without reading: events read with a reply wait there.
    if (eventsQueued_(display_, QueuedAlready) > 0) return false;
    pollfd connection{fd_, POLLIN, 0};
    return ::poll(&connection, 1, 0) == 0;
}

bool X11Queue::QuietAfterShown() {
    // Xlib takes what the connection holds and reads what waits on it, so
    // the connection need not be asked again.
    return display_ && eventsQueued_(display_, QueuedAfterReading) == 0;
}

#else

X11Queue::X11Queue(SDL_Window*) {}
bool X11Queue::Quiet() {
    return false;
}
bool X11Queue::QuietAfterShown() {
    return false;
}

#endif

} // namespace tsuzuri
