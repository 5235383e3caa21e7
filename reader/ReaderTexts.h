// The words the reader's menu, backlog and quit confirmation show, in
// Japanese and English, and the labels of the phone's quit dialog from the
// same words.
#pragma once

#include <string>

namespace tsuzuri {

struct ReaderTexts {
    std::string menu, textSpeed, instant, autoForward, skipRead, backlog, bgmVolume, seVolume,
        fullScreen, quit, back, on, off, quitQuestion, yes, no, backlogEmpty;

    static const ReaderTexts& Japanese();
    static const ReaderTexts& English();
    // By a game.json language ("ja", "en"); otherwise by the story's
    // Language flag (0 Japanese, 1 English).
    static const ReaderTexts& For(const std::string& language, int32_t languageFlag);
};

} // namespace tsuzuri
