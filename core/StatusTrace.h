// Traces the `status` event: the interpreter's state and the text display's
// state and sub-state, written together whenever one of them changes.
#pragma once

#include <string_view>

namespace tsuzuri {

class Engine;

class StatusTrace {
public:
    static void SetInterpreter(std::string_view name);
    static void SetDisplay(std::string_view status, std::string_view sub);
    // Back to "None", "WaitScript", "None" without tracing.
    static void Reset();
    // The engine whose trace receives the events; the story's components
    // bind it at their creation and unbind it when they go.
    static void Bind(Engine* engine) { engine_ = engine; }
    static void Unbind(Engine* engine) {
        if (engine_ == engine) engine_ = nullptr;
    }

private:
    static inline Engine* engine_ = nullptr;
    static void emit();
    static std::string_view interpreter_, display_, sub_;
};

} // namespace tsuzuri
