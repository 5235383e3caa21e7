// The running platform and application, as game code asks about them: the
// platform test, the system language and quitting.
#pragma once

#include <functional>
#include <string>

namespace tsuzuri {

class Application {
public:
    Application(std::string platform, std::string systemLanguage, std::function<void()> quit)
        : platform_(std::move(platform)), systemLanguage_(std::move(systemLanguage)),
          quit_(std::move(quit)) {}

    // True under "--platform android", where the back key opens the quit dialog.
    bool IsAndroid() const { return platform_ == "android"; }
    const std::string& SystemLanguage() const { return systemLanguage_; }
    // Ends the application at the end of the frame.
    void Quit() const {
        if (quit_) quit_();
    }

private:
    std::string platform_;
    std::string systemLanguage_;
    std::function<void()> quit_;
};

} // namespace tsuzuri
