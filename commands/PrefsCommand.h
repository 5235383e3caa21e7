// `tsuzuri prefs`: reads and changes a preference store, by default the
// bundled game's own store. Every write goes through PrefStore, so each is
// durable on its own.
#pragma once

#include "commands/CommandResult.h"

#include <string>

namespace tsuzuri {

struct PrefsOptions {
    enum class Action { List, Get, Set, Delete, Reset };

    std::string prefsFile; // empty: the bundled game's default store
    Action action = Action::List;
    std::string key;
    std::string value;
    bool text = false; // `set --text`: store VALUE as a text even when it reads as a number
};

// Runs the action; returns the exit code and its line (0 done, 1 a missing key or a store
// that cannot be used, 2 a decimal VALUE outside the 32-bit range without
// --text or a KEY with a control character; with one line on standard
// error). `list` prints control characters and backslashes of keys and texts
// escaped (\n, \r, \t, \xHH, \\), one entry a line.
CommandResult RunPrefs(const PrefsOptions& options);

} // namespace tsuzuri
