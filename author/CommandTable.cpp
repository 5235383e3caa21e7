/*
 * Holds the constant table that describes the script commands, with the lookups and the Markdown
 * writer that read it. An entry's place in the array is its command number, and the lookup by
 * number indexes the array with it. Each entry lists the row fields it reads as slots in source
 * order, and Slots() finds where that list ends. The reference is put together from the same
 * entries, with two local helpers to word what a slot accepts and what a command waits for. What
 * the lookups hand out points into constants that last for the whole run, so callers free nothing.
 */
#include "author/CommandTable.h"

#include <cstdio>

namespace tsuzuri {

namespace {

using F = RowField;
using K = SlotKind;

// The slots many commands share.
constexpr CommandSlot Screen{F::Arg1, K::Screen, "SCREEN", "the screen: up (0) or down (1)"};
// Reads arg2 beside Screen's arg1. A page holds a text for each screen, so the page number alone
// does not say which one is typed.
constexpr CommandSlot Page{F::Arg2, K::Page, "PAGE",
                           "the scenario page whose text for SCREEN is typed"};
constexpr CommandSlot Param{F::Arg1, K::Parameter, "PARAM", "the story parameter, slot 0 to 29"};
// Travels in the real field f_arg1, as arg1 holds PARAM in the commands that take both. The cut
// comes before the use: "jumpGreaterThan place 2.9 far" compares with 2, so 3 passes.
constexpr CommandSlot Value{F::FArg1, K::Real, "VALUE",
                            "a number, cut toward zero to a whole number (2.9 is 2, -2.9 is -2)"};
constexpr CommandSlot Target{F::Jump1, K::Target, "TARGET", "the row to go on at"};
// Makes the slot of one answer. It is constexpr so that its result can stand in the constexpr
// Table, and it keeps the two pointers as they are, so they must be string literals or other text
// that lasts.
constexpr CommandSlot Answer(F field, const char* name, const char* meaning) {
    return {field, K::Target, name, meaning};
}

// The slots of the two choice commands.
constexpr CommandSlot ChoicePage{F::Arg2, K::Page, "PAGE",
                                 "the choice page: its text for SCREEN holds the answers"};
// With auto, whatever earlier rows left in parameter 0 decides the answer, so a script sets that
// slot before the choice row.
constexpr CommandSlot ChoiceKind{
    F::Arg3, K::ChoiceKind, "KIND",
    "player (0): the reader chooses; auto (1): the cursor settles by itself on the answer in "
    "parameter 0"};
// The letters take jump1 to jump4 in order. checkChoice in StoryCheck.cpp pairs answer k, from 0,
// with row.jump[k] in the same way, so Ｂ is k = 1 and jump2; a change of order here would break
// that match.
constexpr CommandSlot AnswerA = Answer(F::Jump1, "A", "the row answer Ａ goes on at");
constexpr CommandSlot AnswerB = Answer(F::Jump2, "B", "the row answer Ｂ goes on at");
constexpr CommandSlot AnswerC = Answer(F::Jump3, "C", "the row answer Ｃ goes on at");
constexpr CommandSlot AnswerD = Answer(F::Jump4, "D", "the row answer Ｄ goes on at");

// Entry n must stand at position n, because FindCommand(int32_t) indexes with the number and does
// not compare it with the entry's own. A new command also needs CommandCount raised and the number
// ranges in StoryCheck.cpp looked at. Slots stand in the order a source writes them, which need
// not be an unbroken run of fields: playRepeatSE takes arg1, f_arg1, f_arg2 and f_arg3, so
// "playRepeatSE step 3 0.6 0.4" puts 3 in f_arg1. Unused slots keep a null name, which ends the
// list. The gate has to be a word gateText knows.
constexpr CommandInfo Table[] = {
    // 0-9: text and choices
    {0,
     "dispScenarioText_Up",
     "screen",
     "Types the page's text for SCREEN on SCREEN.",
     {Screen, Page},
     "dispScenarioText_Up up morning",
     "types page morning's upper text on the upper screen"},
    {1,
     "dispScenarioText_Down",
     "screen",
     "The same as dispScenarioText_Up: the screen is SCREEN whatever the name says.",
     {Screen, Page},
     "dispScenarioText_Down down morning",
     "types page morning's lower text on the lower screen"},
    {2,
     "dispScenarioText_Up_Sync",
     "none",
     "Types the page's text for SCREEN at once, without waiting: the way to type on both screens "
     "together.",
     {Screen, Page},
     "dispScenarioText_Up_Sync up ending",
     "starts typing page ending's upper text while the lower screen may still type"},
    {3,
     "dispScenarioText_Down_Sync",
     "none",
     "The same as dispScenarioText_Up_Sync.",
     {Screen, Page},
     "dispScenarioText_Down_Sync down morning",
     "starts typing page morning's lower text beside the upper one"},
    {4,
     "dispSelectScenarioText_Up",
     "screen",
     "Shows a choice page on SCREEN; the reader's answer (or the automatic one) goes on at its "
     "target.",
     {Screen, ChoicePage, ChoiceKind, AnswerA, AnswerB, AnswerC, AnswerD},
     "dispSelectScenarioText_Up up dream auto dream_a dream_b",
     "shows page dream on the upper screen; the cursor chooses the answer parameter 0 holds"},
    {5,
     "dispSelectScenarioText_Down",
     "screen",
     "The same as dispSelectScenarioText_Up.",
     {Screen, ChoicePage, ChoiceKind, AnswerA, AnswerB, AnswerC, AnswerD},
     "dispSelectScenarioText_Down down where player sea mountain",
     "the reader chooses on the lower screen: Ａ goes on at *sea, Ｂ at *mountain"},
    {6,
     "setActiveScreen",
     "screen",
     "Makes SCREEN the active screen: the one whose text a press clears once read, and the only "
     "one that shows the end-of-page icon.",
     {Screen},
     "setActiveScreen down",
     "the lower screen is the active one"},
    {7,
     "clearScreenText",
     "screen",
     "Clears the text of SCREEN.",
     {Screen},
     "clearScreenText up",
     "the upper screen is empty"},
    {8,
     "setTextColor",
     "screen",
     "Sets the colour of SCREEN's text.",
     {Screen,
      {F::Arg2, K::Colour, "COLOUR",
       "white (0), orange (1), cyan (2), yellow (3), red (4) or blue (5)"}},
     "setTextColor up yellow",
     "the upper screen's text is yellow from now on"},
    {9,
     "setTextAlignment",
     "screen",
     "Sets how SCREEN's text stands in its box.",
     {Screen,
      {F::Arg2, K::Alignment, "ALIGNMENT",
       "upperleft (0): from the top; middleleft (1): centred from top to bottom"}},
     "setTextAlignment up middleleft",
     "the upper screen's text stands in the middle of its box"},
    // 10-13: images
    {10,
     "dispImage",
     "screen",
     "Shows a picture of the background table on SCREEN at once.",
     {Screen, {F::Arg2, K::Image, "IMAGE", "the row of the background table (Csv/data/bg.csv)"}},
     "dispImage up platform",
     "the upper screen shows the picture of row platform"},
    {11,
     "hideImage",
     "screen",
     "Hides SCREEN's picture at once.",
     {Screen},
     "hideImage up",
     "the upper screen shows no picture"},
    {12,
     "fadeInImage",
     "screen",
     "Shows a picture and fades it in from transparent.",
     {Screen,
      {F::Arg2, K::Image, "IMAGE", "the row of the background table (Csv/data/bg.csv)"},
      {F::FArg1, K::Real, "SECONDS", "the length of the fade"}},
     "fadeInImage up station 1.5",
     "the station fades in on the upper screen over 1.5 seconds"},
    {13,
     "fadeOutImage",
     "screen",
     "Fades SCREEN's picture out to transparent.",
     {Screen, {F::FArg1, K::Real, "SECONDS", "the length of the fade"}},
     "fadeOutImage up 0.5",
     "the upper picture fades out over half a second"},
    // 14-20: sound
    {14,
     "playBGM",
     "sound",
     "Plays a BGM clip from its start, looping.",
     {{F::Arg1, K::Bgm, "BGM", "the row of the BGM table (Csv/data/bgm.csv)"},
      {F::FArg1, K::Real, "VOLUME", "0 (silent) to 1 (full)"}},
     "playBGM title 0.6",
     "the title music plays at 0.6"},
    {15, "stopBGM", "sound", "Stops the BGM at once.", {}, "stopBGM", "the music stops"},
    {16,
     "fadeInBGM",
     "sound",
     "Plays a BGM clip and fades it in from silence. A fade asked for while one runs is dropped, "
     "with a warning.",
     {{F::Arg1, K::Bgm, "BGM", "the row of the BGM table (Csv/data/bgm.csv)"},
      {F::FArg1, K::Real, "VOLUME", "the volume the fade ends at, 0 to 1"},
      {F::FArg2, K::Real, "SECONDS",
       "the length of a fade to full volume; a fade to volume v lasts SECONDS x v x v"}},
     "fadeInBGM morning 0.7 2",
     "the morning music rises from silence to 0.7 in 2 x 0.7 x 0.7 = 0.98 seconds"},
    {17,
     "fadeOutBGM",
     "sound",
     "Fades the BGM out to silence and stops it. A fade asked for while one runs is dropped, with "
     "a warning.",
     {{F::FArg1, K::Real, "SECONDS",
       "the length of a fade from full volume; from volume v it lasts SECONDS x v x v"}},
     "fadeOutBGM 1",
     "music playing at 0.6 falls silent in 1 x 0.6 x 0.6 = 0.36 seconds"},
    {18,
     "playSE",
     "sound",
     "Plays a sound effect (or a voice).",
     {{F::Arg1, K::Se, "SE", "the row of the SE table (Csv/data/se.csv)"},
      {F::Arg2, K::Integer, "LOOP", "1 loops until stopAllSE; any other number plays once"},
      {F::FArg1, K::Real, "VOLUME", "0 (silent) to 1 (full)"}},
     "playSE chime 2 0.8",
     "the chime plays once at 0.8"},
    {19,
     "playRepeatSE",
     "sound",
     "Plays a sound effect a number of times, a fixed time apart; sound commands wait until it is "
     "done.",
     {{F::Arg1, K::Se, "SE", "the row of the SE table (Csv/data/se.csv)"},
      {F::FArg1, K::Real, "TIMES", "how many times, cut toward zero to a whole number"},
      {F::FArg2, K::Real, "VOLUME", "0 (silent) to 1 (full)"},
      {F::FArg3, K::Real, "SECONDS", "the time from one start to the next"}},
     "playRepeatSE step 3 0.6 0.4",
     "three steps at 0.6, 0.4 seconds apart"},
    {20,
     "stopAllSE",
     "sound",
     "Stops every sound effect at once.",
     {},
     "stopAllSE",
     "the rain stops"},
    // 21-37: flow and parameters
    {21,
     "waitTime",
     "all",
     "Waits a number of seconds (holding a button hurries it).",
     {{F::FArg1, K::Real, "SECONDS", "the wait"}},
     "waitTime 1.5",
     "the story waits one and a half seconds"},
    {22,
     "jumpIndex",
     "all",
     "Goes on at another row of the chapter.",
     {Target},
     "jumpIndex board",
     "the next row is *board"},
    {23,
     "jumpEqual",
     "all",
     "Goes on at TARGET when PARAM equals VALUE, else at the next row.",
     {Param, Value, Target},
     "jumpEqual place 1 sea",
     "goes on at *sea when parameter place is 1"},
    {24,
     "jumpGreaterThan",
     "all",
     "Goes on at TARGET when PARAM is greater than VALUE.",
     {Param, Value, Target},
     "jumpGreaterThan place 2 library",
     "goes on at *library when parameter place is 3 or more"},
    {25,
     "jumpGreaterEqualThan",
     "all",
     "Goes on at TARGET when PARAM is VALUE or greater.",
     {Param, Value, Target},
     "jumpGreaterEqualThan weather 2 shower",
     "goes on at *shower when parameter weather is 2 or more"},
    {26,
     "jumpLessThan",
     "all",
     "Goes on at TARGET when PARAM is less than VALUE.",
     {Param, Value, Target},
     "jumpLessThan weather 1 clear",
     "goes on at *clear when parameter weather is 0 or less"},
    {27,
     "jumpLessEqualThan",
     "all",
     "Goes on at TARGET when PARAM is VALUE or less.",
     {Param, Value, Target},
     "jumpLessEqualThan close 1 far",
     "goes on at *far when parameter close is 1 or less"},
    {28,
     "jumpNotEqual",
     "all",
     "Goes on at TARGET when PARAM differs from VALUE.",
     {Param, Value, Target},
     "jumpNotEqual read 1 honest",
     "goes on at *honest unless parameter read is 1"},
    {29, "flagOn", "all", "Sets PARAM to 1.", {Param}, "flagOn read", "parameter read is 1"},
    {30, "flagOff", "all", "Sets PARAM to 0.", {Param}, "flagOff read", "parameter read is 0"},
    {31,
     "setParameter",
     "all",
     "Sets PARAM to VALUE.",
     {Param, Value},
     "setParameter place 2",
     "parameter place is 2"},
    {32,
     "setParameterRandom",
     "all",
     "Sets PARAM to a whole number drawn at random from 0 to VALUE - 1.",
     {Param, {F::FArg1, K::Real, "VALUE", "how many values may be drawn (3 draws 0, 1 or 2)"}},
     "setParameterRandom weather 3",
     "parameter weather is 0, 1 or 2"},
    {33,
     "addParameter",
     "all",
     "Adds VALUE to PARAM.",
     {Param, Value},
     "addParameter close 1",
     "parameter close grows by 1"},
    {34,
     "subParameter",
     "all",
     "Takes VALUE from PARAM.",
     {Param, Value},
     "subParameter close 1",
     "parameter close shrinks by 1"},
    {35,
     "loadScriptCsv",
     "all",
     "Goes on at row 0 of another chapter; the chapter and the parameters are saved, so the reader "
     "resumes there.",
     {{F::Arg1, K::Chapter, "CHAPTER", "the chapter, 0 to 5"}},
     "loadScriptCsv 2",
     "the story goes on at chapter 2's first row"},
    {36,
     "waitClick",
     "all",
     "Waits for a press of any button.",
     {},
     "waitClick",
     "the story waits for the reader"},
    {37,
     "initAllParameter",
     "all",
     "Starts the progress afresh: the saved chapter is 1 and every parameter 0, saved.",
     {},
     "initAllParameter",
     "a new story"},
    // 38-48: tickets, scenes and adverts
    {38,
     "ticketJump",
     "all",
     "Goes on at TARGET when the reader holds at least one ticket.",
     {Target},
     "ticketJump use",
     "goes on at *use when a ticket is held"},
    {39,
     "ticketAdd",
     "all",
     "Gives the reader one ticket (99 at most), saved.",
     {},
     "ticketAdd",
     "one ticket more"},
    {40,
     "ticketSub",
     "all",
     "Takes one ticket, when the reader holds any, saved.",
     {},
     "ticketSub",
     "one ticket less"},
    {41,
     "moveScene_Ticket",
     "all",
     "Starts the progress afresh and goes to the ticket scene, where an advert earns a ticket.",
     {},
     "moveScene_Ticket",
     "the ticket scene opens"},
    {42,
     "freeticketJump",
     "all",
     "Goes on at TARGET, always.",
     {Target},
     "freeticketJump start",
     "the next row is *start"},
    {43,
     "moveScene_Main",
     "all",
     "Goes to the main scene: the story, at the saved chapter.",
     {},
     "moveScene_Main",
     "the story begins (or resumes)"},
    {44,
     "moveScene_Title",
     "all",
     "Saves the chapter and the parameters and goes to the title scene.",
     {},
     "moveScene_Title",
     "back to the title; the story can be resumed"},
    {45,
     "moveScene_Title_Ending",
     "all",
     "The ending: starts the progress afresh and goes to the title scene.",
     {},
     "moveScene_Title_Ending",
     "back to the title after the ending"},
    {46,
     "noSavedataJump",
     "all",
     "Goes on at TARGET when there is no story to resume (the saved chapter is 1).",
     {Target},
     "noSavedataJump new",
     "goes on at *new on a first start"},
    {47,
     "loadInterstitialAds",
     "all",
     "Marks where an advert may be loaded; waits until all is idle and does nothing more.",
     {},
     "loadInterstitialAds",
     "nothing visible"},
    {48,
     "playInterstitialAds",
     "all",
     "Marks where an advert may be shown; waits until all is idle and does nothing more.",
     {},
     "playInterstitialAds",
     "nothing visible"},
    // 49-50: clear count
    {49,
     "addClearNumber",
     "all",
     "Counts one more time the story was read to its end, saved.",
     {},
     "addClearNumber",
     "the clear count grows by 1"},
    {50,
     "jumpNotEqual_ClearNumber",
     "all",
     "Goes on at TARGET when the clear count differs from VALUE.",
     {Value, Target},
     "jumpNotEqual_ClearNumber 0 again",
     "goes on at *again for a reader who finished the story before"},
};
// Checks the number of entries, not their order. With an entry too few, FindCommand(50) would
// point past the array; two entries swapped would still compile.
static_assert(std::size(Table) == CommandCount);

constexpr SlotWord ScreenWords[] = {{"up", 0}, {"down", 1}};
constexpr SlotWord ChoiceWords[] = {{"player", 0}, {"auto", 1}};
// The values run from 0 to 5 without a gap, the range checkRow in StoryCheck.cpp allows for
// setTextColor; a seventh colour needs that bound raised as well as COLOUR's meaning extended.
constexpr SlotWord ColourWords[] = {{"white", 0},  {"orange", 1}, {"cyan", 2},
                                    {"yellow", 3}, {"red", 4},    {"blue", 5}};
constexpr SlotWord AlignmentWords[] = {{"upperleft", 0}, {"middleleft", 1}};

// How a source writes a value of `kind`, for the reference.
const char* writtenAs(SlotKind kind) {
    // There is no default label, so compilers that warn about unhandled enumerators can point out
    // a kind added without its wording. The return after the switch answers for a value that is
    // none of the enumerators.
    switch (kind) {
    case SlotKind::Screen:
        return "`up` or `down`";
    case SlotKind::Page:
        return "a page name";
    case SlotKind::ChoiceKind:
        return "`player` or `auto`";
    case SlotKind::Colour:
        return "a colour name";
    case SlotKind::Alignment:
        return "`upperleft` or `middleleft`";
    case SlotKind::Image:
        return "a name of the `images` line";
    case SlotKind::Bgm:
        return "a name of the `bgm` line";
    case SlotKind::Se:
        return "a name of the `se` line";
    case SlotKind::Parameter:
        return "a name of a `param` line";
    case SlotKind::Chapter:
        return "a chapter number";
    // A jump names the label bare: "jumpIndex board" goes on at *board. IsSourceName refuses a "*"
    // in a name, so the star cannot be part of it.
    case SlotKind::Target:
        return "a label, without its `*`";
    case SlotKind::Integer:
        return "a whole number";
    case SlotKind::Real:
        return "a number";
    }
    return "a number";
}

// The phrases are worded to follow "waits until", both as a cell under that heading and inside a
// sentence. The argument must not be null, since it becomes a string_view; each entry of Table
// sets its gate.
const char* gateText(std::string_view gate) {
    if (gate == "screen") return "SCREEN's text and picture are idle";
    if (gate == "sound") return "both screens, or the sound, are idle";
    if (gate == "all") return "both screens and the sound are idle";
    // Serves "none", which has no test of its own. A misspelt gate in Table would land here too
    // and be described as running at once.
    return "nothing: it runs at once";
}

} // namespace

// The enumerator's value is the index, taken unchecked, so the names must stay in the order of
// RowField: FArg1 is 3 and gives "f_arg1".
const char* RowFieldName(RowField field) {
    static constexpr const char* names[] = {"arg1",   "arg2",  "arg3",  "f_arg1", "f_arg2",
                                            "f_arg3", "jump1", "jump2", "jump3",  "jump4"};
    return names[static_cast<size_t>(field)];
}

std::span<const CommandSlot> CommandInfo::Slots() const {
    size_t count = 0;
    // The bound comes first because the choice commands fill all seven slots, so no nameless slot
    // stops the count and slots[7] must not be read.
    while (count < std::size(slots) && slots[count].name)
        ++count;
    // The span looks into this CommandInfo, so it must not outlive it; that matters for a copy,
    // not for an entry of Table.
    return {slots, count};
}

std::span<const CommandInfo> Commands() {
    return Table;
}

const CommandInfo* FindCommand(int32_t number) {
    // The number is signed, so both ends are tested before it becomes an index: -1 and 51 give
    // nullptr, 50 the last entry.
    return number >= 0 && number < CommandCount ? &Table[number] : nullptr;
}

const CommandInfo* FindCommand(std::string_view name) {
    // Compares the characters, case included, so "playbgm" finds nothing. A plain walk is enough
    // for 51 entries, and as no name occurs twice the first match is the only one.
    for (const CommandInfo& command : Table)
        if (name == command.name) return &command;
    return nullptr;
}

std::span<const SlotWord> SlotWords(SlotKind kind) {
    switch (kind) {
    case SlotKind::Screen:
        return ScreenWords;
    case SlotKind::ChoiceKind:
        return ChoiceWords;
    case SlotKind::Colour:
        return ColourWords;
    case SlotKind::Alignment:
        return AlignmentWords;
    // The other kinds have no fixed words: their names come from the source, or they are written
    // as numbers. An empty span lets a caller loop over it without a test of its own.
    default:
        return {};
    }
}

std::string CommandReferenceMarkdown() {
    std::string out;
    // The row of dashes is what makes Markdown read the lines as a table. Its five columns must
    // match the five cells each command adds below. Texts go into cells as they are, so a "|" or a
    // line feed in an effect or a meaning would split a row.
    out += "| # | command | waits until | source row | effect |\n|---|---|---|---|---|\n";
    for (const CommandInfo& command : Table) {
        // Builds the pattern of a source row from the slot names: command 23 becomes "jumpEqual
        // PARAM VALUE TARGET".
        std::string form = command.name;
        for (const CommandSlot& slot : command.Slots())
            form += std::string(" ") + slot.name;
        out += "| " + std::to_string(command.number) + " | `" + command.name + "` | " +
               gateText(command.gate) + " | `" + form + "` | " + command.effect + " |\n";
    }
    for (const CommandInfo& command : Table) {
        // The line feed in front leaves a blank line before the heading, which also closes the
        // summary table before the first section.
        out += "\n### " + std::to_string(command.number) + " `" + command.name + "`\n\n";
        out += command.effect;
        out += std::string(" It waits until ") + gateText(command.gate) + ".\n\n";
        // A command without slots, such as waitClick, gets no table rather than a heading row with
        // nothing under it.
        if (!command.Slots().empty()) {
            out += "| slot | field | written as | meaning |\n|---|---|---|---|\n";
            // Whole numbers, decimal numbers and chapters are already written as numbers, so only
            // the other kinds get ", or a number" added: SCREEN reads "`up` or `down`, or a
            // number".
            for (const CommandSlot& slot : command.Slots())
                out += std::string("| ") + slot.name + " | `" + RowFieldName(slot.field) + "` | " +
                       writtenAs(slot.kind) +
                       (slot.kind == SlotKind::Integer || slot.kind == SlotKind::Real ||
                                slot.kind == SlotKind::Chapter
                            ? ""
                            : ", or a number") +
                       " | " + slot.meaning + " |\n";
            // The blank line ends the slot table; without it Markdown would take the example for
            // one more row.
            out += "\n";
        }
        // Example effects are stored without a full stop and get one here, while the effect texts
        // carry their own.
        out += std::string("Example: `") + command.example + "`: " + command.exampleEffect + ".\n";
    }
    return out;
}

} // namespace tsuzuri
