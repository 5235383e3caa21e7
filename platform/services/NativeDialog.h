// The system's yes/no dialog. `ShowYesNo` returns at once; the answer comes
// later, on the frame thread, through the callback.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tsuzuri {

struct DialogLabels {
    std::string decide = "Yes";
    std::string cancel = "No";
    std::string close = "Close";
};

class NativeDialog {
public:
    virtual ~NativeDialog() = default;
    virtual void SetLabels(const DialogLabels& labels) { labels_ = labels; }
    // The reader's labels, in the game's language: shown in place of those
    // the game sets, when given.
    void SetReaderLabels(std::optional<DialogLabels> labels) { readerLabels_ = std::move(labels); }
    const DialogLabels& shownLabels() const { return readerLabels_ ? *readerLabels_ : labels_; }
    virtual void ShowYesNo(const std::string& message, std::function<void(bool)> answered) = 0;
    virtual bool IsOpen() const = 0;
    // Gives the open dialog its answer; false when no dialog is open.
    virtual bool Answer(bool yes) = 0;

protected:
    DialogLabels labels_;
    std::optional<DialogLabels> readerLabels_;
};

} // namespace tsuzuri
