// The preference store: integers and texts by key. The values live in memory,
// so a read never touches the disk; each write also goes on at once to an
// SQLite file (WAL journal, one key per write, each durable on its own: a
// write that has returned survives a crash of the program or of the machine).
//
// A file that cannot serve is reported in one line and left as it is, and
// the store goes on in memory for the rest of the run:
// - damaged, or locked by another program when it is opened: an empty store;
// - read-only (the file, or a folder that cannot take the journal beside it):
//   the values are read without writing anything, not even beside the file;
// - a write that fails (another program's lock, a full disk): the values so
//   far are kept, and no later write goes to the file, so the file holds one
//   consistent earlier state instead of a mix;
// - not a regular file (a FIFO, a folder), or a name that cannot be looked up
//   (a loop of links): an empty store, the path never opened.
// A file another program deletes or replaces during the run is noticed at
// the next write: the store says so once and goes on with the file at the
// path, writing the run's values so far into it first.
// A write waits at most `WriteWaitMs` for another program's lock, so no frame
// is held up longer than that.
#pragma once

#include "platform/base/Result.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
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
    // How long opening waits for another program's lock, in milliseconds
    // (once, before the first frame).
    static constexpr int OpenWaitMs = 500;
    // How long a write waits for another program's lock, in milliseconds.
    static constexpr int WriteWaitMs = 5;

    // ---- opening ----

    // A store in memory, gone when the program ends.
    static std::unique_ptr<PrefStore> InMemory();
    // The store in `file`, created empty when it does not exist. When the
    // file cannot serve, the warning is one line that says why and ends with
    // a note on what the run does instead; the store then lives in memory.
    static WithWarning<std::unique_ptr<PrefStore>> Open(const std::filesystem::path& file);
    // The store in `file` to read only (writes stay in memory): a missing
    // file reads as an empty store and is not created, and a file that cannot
    // be written is read without writing anything, not even beside it. The
    // warning as for Open.
    static WithWarning<std::unique_ptr<PrefStore>> OpenToRead(const std::filesystem::path& file);
    // A problem line without its closing note, for a caller that stops
    // instead of going on in memory.
    static std::string_view WithoutNote(std::string_view problem);

    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;
    ~PrefStore();

    // ---- reading ----

    bool HasKey(std::string_view key) const;
    std::optional<PrefValue> Get(std::string_view key) const;
    // The value as an integer; `defaultValue` when absent or a text.
    int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
    // The value as a text; `defaultValue` when absent or an integer.
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    // Every entry, sorted by key (byte order).
    std::vector<PrefEntry> All() const;

    // ---- writing ----

    void SetInt(std::string_view key, int32_t value);
    void SetString(std::string_view key, std::string_view value);
    // False when the key was absent.
    bool DeleteKey(std::string_view key);
    // False when the file could not be cleared (reported through `onError`);
    // the store in memory is empty either way.
    bool DeleteAll();

    // True while writes reach the file.
    bool persistent() const { return db_ != nullptr; }
    // The file's PRAGMA synchronous as its connection has it (2: FULL, each
    // write flushed to the disk before it returns); -1 without a file.
    int synchronousLevel() const;
    // Called after every write, with the key and the new value.
    std::function<void(std::string_view, const PrefValue&)> onWrite;
    // Called once, when a write or a deletion cannot reach the file; the line
    // ends with the note that the run's progress is kept in memory.
    std::function<void(const std::string&)> onError;
    // Called once each time the file was found deleted or replaced by another
    // program (checked before every write), when the store goes on with the
    // file at the path; a file there that cannot serve goes to `onError`.
    std::function<void(const std::string&)> onWarning;

private:
    explicit PrefStore(std::filesystem::path file);
    bool prepare(sqlite3* db);
    void reach(sqlite3_stmt* statement);
    void close();
    void write(std::string_view key, PrefValue value);
    void bind(std::string_view key, const PrefValue& value);
    void remember();
    void follow();

    std::filesystem::path file_;
    std::map<std::string, PrefValue, std::less<>> values_;
    sqlite3* db_ = nullptr; // null: the store lives in memory only
    sqlite3_stmt* set_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* clear_ = nullptr;
    // The identity of a file (device and inode) as it was opened.
    struct FileId {
        uint64_t device = 0, inode = 0;
        bool known = false; // false: there was no file
        bool operator==(const FileId&) const = default;
    };
    static FileId idOf(const std::filesystem::path& file);
    FileId id_, walId_, shmId_; // the store's file, its journal and the journal's index
};

} // namespace tsuzuri
