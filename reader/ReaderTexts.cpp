/*
 * Holds the reader's interface words as two fixed tables and chooses between them. For returns a
 * reference to one of the tables, so callers share the same strings and nothing is copied.
 */
#include "reader/ReaderTexts.h"

namespace tsuzuri {

const ReaderTexts& ReaderTexts::Japanese() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The designated initializers must follow the order of the members in ReaderTexts, and
    // a member left out here would be an empty string, so a new word needs an entry in both
    // tables.
    static const ReaderTexts texts{.menu = "メニュー",
                                   .textSpeed = "文字の速さ",
                                   .instant = "瞬間",
                                   .autoForward = "オート",
                                   .skipRead = "既読スキップ",
                                   .backlog = "バックログ",
                                   .bgmVolume = "BGM音量",
                                   .seVolume = "効果音量",
                                   .fullScreen = "全画面",
                                   .quit = "終了",
                                   .back = "戻る",
                                   .on = "オン",
                                   .off = "オフ",
                                   .quitQuestion = "ゲームを終了しますか？",
                                   .yes = "はい",
                                   .no = "いいえ",
                                   .backlogEmpty = "まだ何もありません"};
    return texts;
}

const ReaderTexts& ReaderTexts::English() {
    static const ReaderTexts texts{.menu = "Menu",
                                   .textSpeed = "Text speed",
                                   .instant = "instant",
                                   .autoForward = "Auto",
                                   .skipRead = "Skip read",
                                   .backlog = "Backlog",
                                   .bgmVolume = "Music volume",
                                   .seVolume = "Sound volume",
                                   .fullScreen = "Full screen",
                                   .quit = "Quit",
                                   .back = "Back",
                                   .on = "on",
                                   .off = "off",
                                   .quitQuestion = "Quit the game?",
                                   .yes = "Yes",
                                   .no = "No",
                                   .backlogEmpty = "Nothing yet"};
    return texts;
}

const ReaderTexts& ReaderTexts::For(const std::string& language, int32_t languageFlag) {
    // The language name wins over the flag: "en" gives English even when the flag is 0.
    if (language == "ja") return Japanese();
    if (language == "en") return English();
    // Reached for an empty name or another one such as "fr". Flags other than 0 give English, so 2
    // does as well as 1.
    return languageFlag == 0 ? Japanese() : English();
}

} // namespace tsuzuri
