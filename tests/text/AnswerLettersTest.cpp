/*
 * Checks that fullwidth letters and slot numbers map onto each other, and that a choice text
 * splits into its answers.
 */
#include "text/AnswerLetters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tsuzuri;

TEST(AnswerLetters, SlotsAreTheFullwidthLettersAToE) {
    EXPECT_EQ(AnswerLetterSlot(u'Ａ'), 0);
    EXPECT_EQ(AnswerLetterSlot(u'Ｅ'), 4);
    EXPECT_EQ(AnswerLetterSlot(u'Ｆ'), -1);
    EXPECT_EQ(AnswerLetterSlot(u'A'), -1);
    // ＠ is the code point just before Ａ, as Ｆ is the one just after Ｅ, so both ends of the range
    // are probed.
    EXPECT_EQ(AnswerLetterSlot(u'＠'), -1);
    for (int32_t slot = 0; slot < AnswerLetterCount; ++slot)
        EXPECT_EQ(AnswerLetterSlot(AnswerLetter(slot)), slot);
}

TEST(AnswerLetters, ChoiceAnswersAreTheTextsAfterEachLetter) {
    struct Case {
        std::u16string text;
        std::vector<std::string> answers;
    };
    // The second row shows the trimming: a space or ： after the letter goes, and so do trailing
    // spaces.
    const Case cases[] = {
        {u"どうする？\nＡ．海へ行く\nＢ．山へ行く", {"海へ行く", "山へ行く"}},
        {u"Ａ\u3000はい \nＢ：いいえ  ", {"はい", "いいえ"}},
        {u"Ａ．長い\n答え", {"長い 答え"}}, // a line break inside an answer is a space
        {u"Ｂ．先\nＡ．後", {"先", "後"}},  // counted in the order they appear
        {u"Ａ１Ｂ２Ｃ３Ｄ４Ｅ５Ａ６", {"１", "２", "３", "４", "５Ａ６"}}, // a sixth letter is text
        {u"問いだけ", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChoiceAnswers(c.text), c.answers);
}
