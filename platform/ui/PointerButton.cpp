/*
 * A hold begun by Press ends once: Cancel then fires pointer-up alone, while Release fires
 * pointer-up and then click.
 */
#include "platform/ui/PointerButton.h"

namespace tsuzuri {

static void fire(const std::vector<std::function<void()>>& handlers) {
    for (size_t i = 0; i < handlers.size(); ++i)
        if (handlers[i]) handlers[i]();
}

void PointerButton::Press() {
    held_ = true;
    fire(onPointerDown);
}

void PointerButton::Cancel() {
    if (!held_) return;
    held_ = false;
    fire(onPointerUp);
}

void PointerButton::Release() {
    if (!held_) return;
    // Cleared before the handlers run, so one that asks held() sees the hold ended.
    held_ = false;
    fire(onPointerUp);
    fire(onClick);
}

} // namespace tsuzuri
