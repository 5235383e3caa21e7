// The 51 script commands as an author sees them: each command's slot number,
// its name, what it waits for, what it does, and the row fields it reads
// with their meaning. The story source (`tsuzuri build`), its reverse
// (`tsuzuri unbuild`), the graph's labels and the command reference of the
// authoring guide are all read from this one table; the script engine's
// `funcTable` holds the commands in the same order (a test compares them).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tsuzuri {

// The ten argument fields of a script row, in table order (columns 3 to 12;
// column 1 is the row's own number and column 2 the command).
enum class RowField : uint8_t { Arg1, Arg2, Arg3, FArg1, FArg2, FArg3, Jump1, Jump2, Jump3, Jump4 };
inline constexpr int32_t RowFieldCount = 10;
// "arg1" ... "jump4", the names a source row may set a field by ("f_arg2=0.5").
const char* RowFieldName(RowField field);

// What the value of a slot is, which decides the names a source may write for it.
enum class SlotKind : uint8_t {
    Screen,     // up (0) or down (1)
    Page,       // a scenario page: a page name of the source, or its number
    ChoiceKind, // player (0) or auto (1)
    Colour,     // white, orange, cyan, yellow, red, blue (0 to 5)
    Alignment,  // upperleft (0) or middleleft (1)
    Image,      // a row of the background table: its picture name, or its number
    Bgm,        // a row of the BGM table: its clip name, or its number
    Se,         // a row of the SE table: its clip name, or its number
    Parameter,  // a story parameter slot, 0 to 29: a `param` name of the source, or its number
    Chapter,    // 0 to 5
    Target,     // a row of the same chapter: a label of the source, or a row position
    Integer,    // a whole number
    Real,       // a decimal number
};

struct CommandSlot {
    RowField field = RowField::Arg1;
    SlotKind kind = SlotKind::Integer;
    const char* name = nullptr; // the slot's name in the reference, "SCREEN"; nullptr ends the list
    const char* meaning = nullptr;
};

struct CommandInfo {
    int32_t number = 0;
    const char* name = nullptr;
    // What must be idle before the command runs: "screen" (its screen's text
    // and picture), "sound" (both screens, or the sound), "all" or "none".
    const char* gate = nullptr;
    const char* effect = nullptr;
    CommandSlot slots[7] = {}; // the fields it reads, in source order
    const char* example = nullptr;      // a source row
    const char* exampleEffect = nullptr;

    std::span<const CommandSlot> Slots() const;
};

inline constexpr int32_t CommandCount = 51;

// Every command, by slot number.
std::span<const CommandInfo> Commands();
// The command of slot `number`, or nullptr outside 0 to 50.
const CommandInfo* FindCommand(int32_t number);
// The command named `name` (exactly as written), or nullptr.
const CommandInfo* FindCommand(std::string_view name);

// The words a source may write for a value of `kind`, as "word=value" pairs,
// for the kinds with fixed words (screens, colours, alignments, choice kinds).
struct SlotWord {
    const char* word;
    int32_t value;
};
std::span<const SlotWord> SlotWords(SlotKind kind);

// The command reference of the authoring guide, in Markdown: a table of
// every command by number and name, then each command's slots, an example
// row and its effect.
std::string CommandReferenceMarkdown();

} // namespace tsuzuri
