#include "platform/services/StopSignals.h"

#include <csignal>

namespace tsuzuri {

namespace {

volatile std::sig_atomic_t caught = 0;

// Async-signal-safe: a flag is read and set. The first signal is the one kept.
void noteSignal(int signal) {
    if (caught == 0) caught = signal;
}

} // namespace

void CatchStopSignals() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART: a read or a write the signal comes in is carried on, not
    // failed; SA_RESETHAND: the next signal has its default effect.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int StopSignal() {
    return caught;
}

} // namespace tsuzuri
