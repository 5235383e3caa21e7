/*
 * Holds the last interpreter and display states as static values and traces them together when a
 * setter brings a different one. A setter given what is already stored returns early, so repeated
 * calls add no events.
 */
#include "core/StatusTrace.h"

#include "platform/engine/Engine.h"

namespace tsuzuri {

// The names are string literals of the components' name tables, so views stay valid.
std::string_view StatusTrace::interpreter_ = "None";
std::string_view StatusTrace::display_ = "WaitScript";
std::string_view StatusTrace::sub_ = "None";

void StatusTrace::SetInterpreter(std::string_view name) {
    if (interpreter_ == name) return;
    interpreter_ = name;
    emit();
}

void StatusTrace::SetDisplay(std::string_view status, std::string_view sub) {
    if (display_ == status && sub_ == sub) return;
    display_ = status;
    sub_ = sub;
    emit();
}

void StatusTrace::Reset() {
    interpreter_ = "None";
    display_ = "WaitScript";
    sub_ = "None";
}

// With no engine bound the event is dropped, but the setters have stored their values already.
void StatusTrace::emit() {
    if (engine_)
        engine_->TraceStepEvent("status")
            .Field("interpreter", interpreter_)
            .Field("display", display_)
            .Field("sub", sub_);
}

} // namespace tsuzuri
