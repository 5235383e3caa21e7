/*
 * Holds one question and its callback until an answer arrives, then calls back once.
 */
#include "platform/headless/HeadlessDialog.h"

namespace tsuzuri {

void HeadlessDialog::ShowYesNo(const std::string& message, std::function<void(bool)> answered) {
    message_ = message;
    answered_ = std::move(answered);
}

bool HeadlessDialog::Answer(bool yes) {
    if (!answered_) return false;
    auto answered = std::move(answered_);
    // Emptied before the call, so that the callback can open another dialog.
    answered_ = nullptr;
    answered(yes);
    return true;
}

} // namespace tsuzuri
