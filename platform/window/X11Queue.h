// Whether the X server sent anything since SDL last read its connection,
// asked without reading it. SDL's event pump reads the connection four
// times (Xlib looks for events and for replies, twice) even in a frame in
// which nothing came, and on a page that waits for the reader those reads
// are a good part of the frame's own CPU time.
#pragma once

#include <cstdint>

struct SDL_Window;

namespace tsuzuri {

class X11Queue {
public:
    // For the display of `window`; where it is not on X11, Quiet() is always false.
    explicit X11Queue(SDL_Window* window);
    // True when nothing waits: no event in Xlib's queue, nothing to read on
    // the connection. It sends nothing: SDL flushes what it asks of the
    // server, and the pump that still runs every few frames flushes too
    // (Xlib's flush reads the connection as the pump does).
    bool Quiet();
    // The same after a frame was shown: the display's answer to it may have
    // come with events, which the connection then holds read but not yet
    // in Xlib's queue. Those are moved there, with what waits on the
    // connection (one read that does not wait, as the pump's own first
    // look), and are then what is not quiet.
    bool QuietAfterShown();

private:
    void* display_ = nullptr; // Display*
    int fd_ = -1;
    int (*eventsQueued_)(void*, int) = nullptr; // XEventsQueued
};

} // namespace tsuzuri
