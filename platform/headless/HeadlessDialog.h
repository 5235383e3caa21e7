// A dialog with no window: it stays open until the input actions
// "dialog:yes" or "dialog:no" answer it.
#pragma once

#include "platform/services/NativeDialog.h"

namespace tsuzuri {

class HeadlessDialog : public NativeDialog {
public:
    void ShowYesNo(const std::string& message, std::function<void(bool)> answered) override;
    bool IsOpen() const override { return static_cast<bool>(answered_); }
    bool Answer(bool yes) override;
    const std::string& message() const { return message_; }

private:
    std::string message_;
    std::function<void(bool)> answered_;
};

} // namespace tsuzuri
