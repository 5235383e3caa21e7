// The preference store: integers and texts by key, kept in an SQLite file
// (WAL journal, one key per write, each write durable on its own). A missing
// key reads as the caller's default. A file that cannot be opened or is
// damaged is reported in one line and left untouched; the game then goes on
// with a fresh store in memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tsuzuri {

using PrefValue = std::variant<int32_t, std::string>;

struct PrefEntry {
    std::string key;
    PrefValue value;
};

class PrefStore {
public:
    // A store in memory, gone when the program ends.
    static std::unique_ptr<PrefStore> InMemory();
    // The store in `file`, created empty when it does not exist. On failure,
    // `problem` holds one line that says what went wrong, and the result is a
    // fresh store in memory.
    static std::unique_ptr<PrefStore> Open(const std::filesystem::path& file, std::string& problem);

    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;
    ~PrefStore();

    bool HasKey(std::string_view key) const;
    std::optional<PrefValue> Get(std::string_view key) const;
    // The value as an integer; `defaultValue` when absent or a text.
    int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
    // The value as a text; `defaultValue` when absent or an integer.
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

    void SetInt(std::string_view key, int32_t value);
    void SetString(std::string_view key, std::string_view value);
    // False when the key was absent or the store failed (reported through `onError`).
    bool DeleteKey(std::string_view key);
    // False when the store failed (reported through `onError`).
    bool DeleteAll();

    // Every entry, sorted by key (byte order).
    std::vector<PrefEntry> All() const;

    bool persistent() const { return persistent_; }
    // Called after every successful write, with the key and the new value.
    std::function<void(std::string_view, const PrefValue&)> onWrite;
    // Called when a write or a deletion fails (a full disk, a read-only file).
    std::function<void(const std::string&)> onError;

private:
    PrefStore(sqlite3* db, bool persistent);
    bool prepare();
    void write(std::string_view key, const PrefValue& value);

    sqlite3* db_ = nullptr;
    bool persistent_ = false;
    sqlite3_stmt* get_ = nullptr;
    sqlite3_stmt* set_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
};

} // namespace tsuzuri
