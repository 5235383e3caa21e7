#include "commands/PrefsCommand.h"

#include "app/GameConfig.h"
#include "app/GamePaths.h"
#include "platform/services/Log.h"
#include "platform/services/PrefStore.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>

namespace tsuzuri {

namespace {

// How `set` reads VALUE: a decimal integer ("-12", "7") in the 32-bit range
// is stored as an integer, one outside it is refused (stored as a text, a
// count or a chapter would read back as no number), anything else is a text.
struct SetValue {
    std::optional<int32_t> number;
    bool outOfRange = false;
};

SetValue readSetValue(const std::string& text) {
    std::string_view digits = text;
    if (digits.starts_with('-')) digits.remove_prefix(1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return {};
    int32_t number = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (ec == std::errc::result_out_of_range) return {std::nullopt, true};
    if (ec != std::errc() || end != text.data() + text.size()) return {};
    return {number};
}

std::string valueText(const PrefValue& value) {
    if (const int32_t* number = std::get_if<int32_t>(&value)) return std::to_string(*number);
    return std::get<std::string>(value);
}

bool isControl(unsigned char c) {
    return c < 0x20 || c == 0x7f;
}

// A key or a text as `list` prints it: a control character (a line feed would
// start a line of its own, as if it were another key) as \n, \r, \t or
// \xHH, and a backslash as \\, so that every entry is one line and reads
// back unambiguously. Other bytes are printed as they are stored.
std::string listed(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (isControl(c)) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// One line on standard error, whatever the message holds (a store's check can
// report several lines).
CommandResult error(std::string message, int exitCode = ExitFailure) {
    for (char& c : message)
        if (c == '\n' || c == '\r') c = ' ';
    return CommandResult(exitCode, std::move(message));
}

void print(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

} // namespace

CommandResult RunPrefs(const PrefsOptions& options) {
    using Action = PrefsOptions::Action;
    SetValue setValue;
    // A key is a name: one with a control character could only have been
    // given by mistake, and its line in `list` would need escaping.
    bool named = options.action == Action::Get || options.action == Action::Set ||
                 options.action == Action::Delete;
    if (named && std::any_of(options.key.begin(), options.key.end(),
                             [](char c) { return isControl(static_cast<unsigned char>(c)); })) {
        return error("KEY " + listed(options.key) +
                         " holds a control character (a line feed, a tab, ...); keys are "
                         "printable names",
                     ExitBadArguments);
    }
    if (options.action == Action::Set && !options.text) {
        setValue = readSetValue(options.value);
        if (setValue.outOfRange) {
            return error(options.value +
                             " is outside the 32-bit range (-2147483648 to 2147483647) of an "
                             "integer value; give --text to store it as a text",
                         ExitBadArguments);
        }
    }
    std::filesystem::path file = options.prefsFile;
    if (file.empty()) {
        // The bundled game's store, where a window run of it keeps its
        // progress (an earlier version's store moved there first).
        std::filesystem::path gameDir = BundledGameDir();
        Result<GameConfig> config = GameConfig::Load(gameDir);
        if (!config) return error((gameDir / config.error()).string());
        Result<PlacedFiles> placed = PlaceGameFiles(gameDir, config->id);
        if (!placed) return error(placed.error());
        for (const std::string& line : placed->moved)
            WriteStandardErrorLine("tsuzuri", line);
        for (const std::string& line : placed->problems)
            WriteStandardErrorLine("tsuzuri", line);
        file = placed->files.store;
    }
    // Reading never creates a store, and reads a read-only one without
    // writing anything beside it.
    bool reading = options.action == Action::List || options.action == Action::Get;
    auto [store, problem] = reading ? PrefStore::OpenToRead(file) : PrefStore::Open(file);
    // The store's line goes on to say the game plays on in memory; a tool stops instead.
    if (!problem.empty()) return error(std::string(PrefStore::WithoutNote(problem)));
    std::string writeError;
    store->onError = [&](const std::string& message) {
        writeError = PrefStore::WithoutNote(message);
    };

    switch (options.action) {
    case Action::List:
        for (const PrefEntry& entry : store->All())
            print(listed(entry.key) + "=" + listed(valueText(entry.value)));
        break;
    case Action::Get: {
        std::optional<PrefValue> value = store->Get(options.key);
        if (!value) return error("no key \"" + options.key + "\" in " + file.string());
        print(valueText(*value));
        break;
    }
    case Action::Set: {
        if (setValue.number)
            store->SetInt(options.key, *setValue.number);
        else
            store->SetString(options.key, options.value);
        break;
    }
    case Action::Delete:
        if (!store->DeleteKey(options.key) && writeError.empty())
            return error("no key \"" + options.key + "\" in " + file.string());
        break;
    case Action::Reset:
        store->DeleteAll();
        break;
    }
    if (!writeError.empty()) return error(writeError);
    if (std::fflush(stdout) != 0) return error("writing to standard output failed");
    return {};
}

} // namespace tsuzuri
