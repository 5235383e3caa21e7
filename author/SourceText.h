// The small pieces of text handling the story source and its reverse share:
// source lines and words, names and numbers as the source writes them, and
// the table text convention (rows at each line end, fields at each comma).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tsuzuri {

// The lines of a source: split at line feeds, a carriage return before one
// dropped, a leading byte-order mark skipped.
std::vector<std::string_view> SourceLines(std::string_view source);
// `text` without ASCII spaces and tabs at either end.
std::string_view TrimSpace(std::string_view text);
// The words of a statement, split at spaces and tabs; a word starting with
// "#" and everything after it is a comment.
std::vector<std::string_view> SourceWords(std::string_view text);

// A name (label, page, picture, clip, parameter): no space, "=", "," or "*",
// not starting with "#", and not starting as a number does.
bool IsSourceName(std::string_view name);
inline constexpr const char* NameRule = ": a name has no space, \"=\", \",\" or \"*\" and does not "
                                        "start with a digit, \"+\", \"-\", \".\" or \"#\"";
bool LooksLikeNumber(std::string_view word);
// A whole number as a table's integer column reads it: an optional sign and
// digits, within 32 bits.
std::optional<int32_t> ParseSourceInt(std::string_view word);
// A decimal number as a table's real column reads it ("2", "-0.5", ".5", "1e3"), finite.
bool IsSourceReal(std::string_view word);

// The command name closest to `word` by letters (case aside), or nullptr when none is close.
const char* NearestCommandName(std::string_view word);

// The rows of a table text: split at each carriage return and line feed,
// the piece after the last one dropped. `complete` says whether the text
// ended with a line end (or was empty).
std::vector<std::string_view> TableRows(std::string_view text, bool* complete = nullptr);
std::vector<std::string_view> TableFields(std::string_view row);

} // namespace tsuzuri
