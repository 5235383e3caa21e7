// SIGINT and SIGTERM as a request to end the run in order: the handler only
// notes the signal, and the frame loop, which asks after every frame, ends
// the run as a closed window does (the frame finishes, `quit` is traced, the
// files are flushed). The handlers are installed once and stay; each resets
// itself, so a second signal while the run is ending stops it at once.
#pragma once

namespace tsuzuri {

// Installs the handlers (once; later calls do nothing).
void CatchStopSignals();
// The signal that asked the run to end (SIGINT or SIGTERM), or 0.
int StopSignal();

} // namespace tsuzuri
