// Traces the `status` event: the interpreter's state and the text display's
// state and sub-state, written together whenever one of them changes.
#pragma once

#include <string_view>

namespace tsuzuri {

class StatusTrace {
public:
    static void SetInterpreter(std::string_view name);
    static void SetDisplay(std::string_view status, std::string_view sub);
    // Back to "None", "WaitScript", "None" without tracing.
    static void Reset();

private:
    static void emit();
    static std::string_view interpreter_, display_, sub_;
};

} // namespace tsuzuri
