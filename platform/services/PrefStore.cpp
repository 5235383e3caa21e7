#include "platform/services/PrefStore.h"

#include "platform/services/SqliteLibrary.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace tsuzuri {

namespace fs = std::filesystem;

namespace {

// SQLite's functions. Open and OpenToRead load the library before they make
// a connection, and every other call has one, so it is loaded by then.
const SqliteLibrary& sqlite() {
    return *SqliteLibrary::Get().value();
}

const char* const CreateTable =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL)";

// The closing notes of a problem line: what the run does instead.
constexpr std::string_view NoteStart = "; this run";
constexpr std::string_view EmptyNote =
    "; this run starts from an empty store, its progress is kept "
    "in memory and the file is left as it is";
constexpr std::string_view KeptNote =
    "; this run's progress is kept in memory and the file is left as it is";
constexpr std::string_view FromHereNote =
    "; this run's progress is kept in memory from here on and the file is left as it is";

std::string singleLine(const char* text) {
    std::string line = text ? text : "unknown error";
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    return line;
}

// SQLite's message for `rc`, with the system's reason when there is one.
std::string detailOf(sqlite3* db, int rc) {
    std::string detail = singleLine(db ? sqlite().sqlite3_errmsg(db) : sqlite().sqlite3_errstr(rc));
    int error = db ? sqlite().sqlite3_system_errno(db) : 0;
    int primary = rc & 0xff;
    if (error != 0 && (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN))
        detail += ": " + std::string(std::strerror(error));
    return detail;
}

// Why the file cannot serve, in words that follow its name ("is busy (...)").
struct Trouble {
    bool readOnly = false;
    std::string text;
};

Trouble troubleOf(sqlite3* db, int rc) {
    std::string detail = detailOf(db, rc);
    int error = db ? sqlite().sqlite3_system_errno(db) : 0;
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return {false, "is busy (another program holds it locked)"};
    case SQLITE_READONLY:
        return {true, "is read-only (" + detail + ")"};
    case SQLITE_FULL:
        return {false, "cannot be written (" + detail + ")"};
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return {false, "is damaged (" + detail + ")"};
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
        if (error == ENOSPC || error == EDQUOT)
            return {false, "cannot be written (the disk is full: " + detail + ")"};
        if (error == EACCES || error == EPERM || error == EROFS)
            return {true, "is read-only (" + detail + ")"};
        break;
    }
    return {false, "cannot be used (" + detail + ")"};
}

// What the path names, when it is no file a store can be in: anything but a
// regular file (a FIFO would hold the opening up until a writer came, a folder
// or a device is no store), or a name that cannot be looked up (a loop of
// links, a folder on the way that cannot be searched). A missing file is no
// trouble. Checked before any opening, by every way a store is opened.
std::optional<Trouble> pathTrouble(const fs::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) {
        if (errno == ENOENT) return std::nullopt;
        return Trouble{false, "cannot be opened (" + std::string(std::strerror(errno)) + ")"};
    }
    const char* kind = S_ISREG(status.st_mode)                              ? nullptr
                       : S_ISDIR(status.st_mode)                            ? "a folder"
                       : S_ISFIFO(status.st_mode)                           ? "a FIFO"
                       : S_ISSOCK(status.st_mode)                           ? "a socket"
                       : S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode) ? "a device"
                                                                            : "no regular file";
    if (!kind) return std::nullopt;
    return Trouble{false, std::string("is ") + kind + ", not a regular file"};
}

bool present(const fs::path& file) {
    std::error_code ec;
    return fs::exists(file, ec);
}

bool writable(const fs::path& path) {
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

fs::path folderOf(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

fs::path besideFile(const fs::path& file, const char* suffix) {
    fs::path beside = file;
    beside += suffix;
    return beside;
}

// Why `file` cannot be written, when it plainly cannot: the file itself, or a
// folder that cannot take the journal and its index beside it.
std::optional<std::string> readOnlyReason(const fs::path& file) {
    if (present(file) && !writable(file)) return "the file cannot be written";
    if (!writable(folderOf(file)) &&
        !(present(besideFile(file, "-wal")) && present(besideFile(file, "-shm"))))
        return "its folder cannot be written";
    return std::nullopt;
}

// `file` as an SQLite URI, every byte that could read as URI syntax escaped.
std::string fileUri(const fs::path& file) {
    std::error_code ec;
    fs::path absolute = fs::absolute(file, ec);
    std::string uri = "file://";
    for (unsigned char c : (ec ? file : absolute).string()) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            std::strchr("/-._~", c)) {
            uri += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        }
    }
    return uri;
}

// Checks the whole file before anything is written to it, so a damaged file
// stays as it was. The trouble, or nothing when the file is sound.
std::optional<Trouble> check(sqlite3* db) {
    sqlite3_stmt* check = nullptr;
    int rc = sqlite().sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
    if (rc != SQLITE_OK) return troubleOf(db, rc);
    std::optional<Trouble> trouble;
    rc = sqlite().sqlite3_step(check);
    if (rc != SQLITE_ROW) {
        trouble = troubleOf(db, rc);
    } else {
        std::string verdict =
            singleLine(reinterpret_cast<const char*>(sqlite().sqlite3_column_text(check, 0)));
        if (verdict != "ok") trouble = Trouble{false, "is damaged (" + verdict + ")"};
    }
    sqlite().sqlite3_finalize(check);
    return trouble;
}

std::string textColumn(sqlite3_stmt* statement, int column) {
    const unsigned char* text = sqlite().sqlite3_column_text(statement, column);
    int size = sqlite().sqlite3_column_bytes(statement, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(size))
                : std::string();
}

// Reads every entry of the file into `values`. The trouble, or nothing.
std::optional<Trouble> load(sqlite3* db, std::map<std::string, PrefValue, std::less<>>& values) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite().sqlite3_prepare_v2(
        db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'prefs'", -1,
        &statement, nullptr);
    if (rc != SQLITE_OK) return troubleOf(db, rc);
    rc = sqlite().sqlite3_step(statement);
    bool hasTable = rc == SQLITE_ROW && sqlite().sqlite3_column_int(statement, 0) > 0;
    std::optional<Trouble> trouble;
    if (rc != SQLITE_ROW) trouble = troubleOf(db, rc);
    sqlite().sqlite3_finalize(statement);
    if (trouble || !hasTable) return trouble;

    rc = sqlite().sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &statement, nullptr);
    if (rc != SQLITE_OK) return troubleOf(db, rc);
    while ((rc = sqlite().sqlite3_step(statement)) == SQLITE_ROW) {
        PrefValue value;
        if (sqlite().sqlite3_column_type(statement, 1) == SQLITE_INTEGER)
            value = static_cast<int32_t>(sqlite().sqlite3_column_int64(statement, 1));
        else
            value = textColumn(statement, 1);
        values.insert_or_assign(textColumn(statement, 0), std::move(value));
    }
    if (rc != SQLITE_DONE) trouble = troubleOf(db, rc);
    sqlite().sqlite3_finalize(statement);
    return trouble;
}

// Reads `file` into `values` through a read-only connection that creates
// nothing beside the file. With no journal beside it the file is complete
// and is read as it stands, without locks or a journal index; a journal left
// by a crash holds the latest writes and is read with the index it needs.
std::optional<Trouble> readOnly(const fs::path& file,
                                std::map<std::string, PrefValue, std::less<>>& values) {
    bool journal = present(besideFile(file, "-wal"));
    std::string uri = fileUri(file) + (journal ? "?mode=ro" : "?mode=ro&immutable=1");
    sqlite3* db = nullptr;
    int rc =
        sqlite().sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    std::optional<Trouble> trouble;
    if (rc != SQLITE_OK) {
        trouble = Trouble{false, "cannot be opened (" + detailOf(db, rc) + ")"};
    } else {
        sqlite().sqlite3_busy_timeout(db, PrefStore::OpenWaitMs);
        trouble = check(db);
        if (!trouble) trouble = load(db, values);
    }
    sqlite().sqlite3_close(db);
    return trouble;
}

} // namespace

// ---- opening ----

PrefStore::PrefStore(fs::path file) : file_(std::move(file)) {}

PrefStore::~PrefStore() {
    close();
}

std::unique_ptr<PrefStore> PrefStore::InMemory() {
    return std::unique_ptr<PrefStore>(new PrefStore({}));
}

std::string_view PrefStore::WithoutNote(std::string_view problem) {
    return problem.substr(0, problem.find(NoteStart));
}

WithWarning<std::unique_ptr<PrefStore>> PrefStore::Open(const fs::path& file) {
    std::unique_ptr<PrefStore> store(new PrefStore(file));
    sqlite3* db = nullptr;
    auto fallback = [&](const std::string& trouble, std::string_view note) {
        if (db) sqlite().sqlite3_close(db);
        if (note == EmptyNote) store->values_.clear();
        return WithWarning<std::unique_ptr<PrefStore>>{std::move(store),
                                                       "preference store " + file.string() + " " +
                                                           trouble + std::string(note)};
    };
    auto readOnlyFallback = [&](const std::string& reason) {
        if (!present(file)) return fallback("cannot be created (" + reason + ")", EmptyNote);
        if (std::optional<Trouble> trouble = readOnly(file, store->values_))
            return fallback(trouble->text, EmptyNote);
        return fallback("is read-only (" + reason + ")", KeptNote);
    };

    if (std::optional<Trouble> trouble = pathTrouble(file))
        return fallback(trouble->text, EmptyNote);
    if (Result<const SqliteLibrary*> library = SqliteLibrary::Get(); !library)
        return fallback("cannot be opened (" + library.error() + ")", EmptyNote);
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    if (std::optional<std::string> reason = readOnlyReason(file)) return readOnlyFallback(*reason);

    int rc = sqlite().sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                      nullptr);
    if (rc != SQLITE_OK) return fallback("cannot be opened (" + detailOf(db, rc) + ")", EmptyNote);
    // SQLite opens a file it may not write for reading only; reading it so
    // would leave a journal beside it.
    if (sqlite().sqlite3_db_readonly(db, "main") == 1) {
        sqlite().sqlite3_close(db);
        db = nullptr;
        return readOnlyFallback("the file cannot be written");
    }
    sqlite().sqlite3_busy_timeout(db, OpenWaitMs);
    std::optional<Trouble> trouble = check(db);
    if (!trouble) trouble = load(db, store->values_);
    if (trouble && trouble->readOnly) {
        // A folder that refuses the journal although it looked writable.
        sqlite().sqlite3_close(db);
        db = nullptr;
        store->values_.clear();
        return readOnlyFallback("its folder cannot be written");
    }
    if (trouble) return fallback(trouble->text, EmptyNote);

    // The values are read; from here a failure keeps them.
    if ((rc = sqlite().sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr)) !=
            SQLITE_OK ||
        (rc = sqlite().sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr)) !=
            SQLITE_OK ||
        (rc = sqlite().sqlite3_exec(db, CreateTable, nullptr, nullptr, nullptr)) != SQLITE_OK)
        return fallback(troubleOf(db, rc).text, KeptNote);
    if (!store->prepare(db)) {
        std::string why = troubleOf(db, sqlite().sqlite3_errcode(db)).text;
        store->close();
        db = nullptr;
        return fallback(why, KeptNote);
    }
    sqlite().sqlite3_busy_timeout(db, WriteWaitMs);
    store->remember();
    return {std::move(store), {}};
}

WithWarning<std::unique_ptr<PrefStore>> PrefStore::OpenToRead(const fs::path& file) {
    std::unique_ptr<PrefStore> store(new PrefStore(file));
    auto empty = [&](const Trouble& trouble) {
        store->values_.clear();
        return WithWarning<std::unique_ptr<PrefStore>>{std::move(store),
                                                       "preference store " + file.string() + " " +
                                                           trouble.text + std::string(EmptyNote)};
    };
    if (std::optional<Trouble> trouble = pathTrouble(file)) return empty(*trouble);
    if (!present(file)) return {std::move(store), {}};
    if (Result<const SqliteLibrary*> library = SqliteLibrary::Get(); !library)
        return empty(Trouble{false, "cannot be opened (" + library.error() + ")"});
    // A file that can be written is opened as a game opens it (but never
    // created), so that what a crash left in it is recovered first; one that
    // cannot is read without writing anything, not even beside it.
    std::optional<Trouble> trouble;
    sqlite3* db = nullptr;
    if (!readOnlyReason(file) &&
        sqlite().sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite().sqlite3_db_readonly(db, "main") == 0) {
        sqlite().sqlite3_busy_timeout(db, OpenWaitMs);
        trouble = check(db);
        if (!trouble) trouble = load(db, store->values_);
    } else {
        trouble = Trouble{true, {}};
    }
    if (db) sqlite().sqlite3_close(db);
    if (trouble && trouble->readOnly) {
        store->values_.clear();
        trouble = readOnly(file, store->values_);
    }
    if (trouble) return empty(*trouble);
    return {std::move(store), {}};
}

bool PrefStore::prepare(sqlite3* db) {
    db_ = db;
    return sqlite().sqlite3_prepare_v2(db,
                                       "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)",
                                       -1, &set_, nullptr) == SQLITE_OK &&
           sqlite().sqlite3_prepare_v2(db, "DELETE FROM prefs WHERE key = ?1", -1, &delete_,
                                       nullptr) == SQLITE_OK &&
           sqlite().sqlite3_prepare_v2(db, "DELETE FROM prefs", -1, &clear_, nullptr) == SQLITE_OK;
}

void PrefStore::close() {
    // Statements are made only on a connection: a store in memory has none,
    // and never needs the library.
    if (!db_) return;
    sqlite().sqlite3_finalize(set_);
    sqlite().sqlite3_finalize(delete_);
    sqlite().sqlite3_finalize(clear_);
    sqlite().sqlite3_close(db_);
    set_ = delete_ = clear_ = nullptr;
    db_ = nullptr;
}

int PrefStore::synchronousLevel() const {
    if (!db_) return -1;
    sqlite3_stmt* statement = nullptr;
    int level = -1;
    if (sqlite().sqlite3_prepare_v2(db_, "PRAGMA synchronous", -1, &statement, nullptr) ==
            SQLITE_OK &&
        sqlite().sqlite3_step(statement) == SQLITE_ROW)
        level = sqlite().sqlite3_column_int(statement, 0);
    sqlite().sqlite3_finalize(statement);
    return level;
}

PrefStore::FileId PrefStore::idOf(const fs::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) return {};
    return {static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino), true};
}

void PrefStore::remember() {
    id_ = idOf(file_);
    walId_ = idOf(besideFile(file_, "-wal"));
    shmId_ = idOf(besideFile(file_, "-shm"));
}

// A write to a file that another program deleted, or replaced with another
// (a rename over it, a new file made in its place), would go where no one
// reads it again. Before each write the file at the path must still be the
// one open here: a stat, little beside the write's own flush to the disk.
// When it is not, the store says so once and goes on with the file at the
// path (made again when it was deleted), into which it first writes the
// run's values so far, so that the file holds the whole run.
void PrefStore::follow() {
    FileId now = idOf(file_);
    if (now == id_) return;
    bool gone = !now.known;
    // Closing first: the connection's last flush goes to the old file. SQLite
    // leaves the journal and its index beside a file gone from its path, and
    // the file now at the path would take that journal for its own (its
    // pages over the new file's): they are removed, unless another program
    // put files of its own there.
    close();
    for (const auto& [suffix, id] : {std::pair{"-wal", walId_}, std::pair{"-shm", shmId_}}) {
        fs::path beside = besideFile(file_, suffix);
        if (id.known && idOf(beside) == id) ::unlink(beside.c_str());
    }
    const std::string name = "preference store " + file_.string() + " ";
    const std::string what =
        gone ? "was deleted by another program" : "was replaced by another file";
    auto [fresh, problem] = Open(file_);
    if (!fresh->persistent()) {
        std::string why(WithoutNote(problem));
        if (why.starts_with(name)) why.erase(0, name.size());
        if (onError)
            onError(name + what + ", and the file at its path " + why + std::string(FromHereNote));
        return;
    }
    std::swap(db_, fresh->db_);
    std::swap(set_, fresh->set_);
    std::swap(delete_, fresh->delete_);
    std::swap(clear_, fresh->clear_);
    id_ = fresh->id_;
    walId_ = fresh->walId_;
    shmId_ = fresh->shmId_;
    fresh.reset();

    // The run's values in one transaction: the file has all of them or none.
    int rc = sqlite().sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (auto it = values_.begin(); rc == SQLITE_OK && it != values_.end(); ++it) {
        bind(it->first, it->second);
        rc = sqlite().sqlite3_step(set_);
        sqlite().sqlite3_reset(set_);
        sqlite().sqlite3_clear_bindings(set_);
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    if (rc == SQLITE_OK) rc = sqlite().sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        std::string line = name + what + ", and the file at its path " + troubleOf(db_, rc).text +
                           std::string(FromHereNote);
        close();
        if (onError) onError(line);
        return;
    }
    if (onWarning)
        onWarning(name + what +
                  "; this run's values so far are written to the file now at its "
                  "path, and its later writes go there");
}

// ---- reading ----

bool PrefStore::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

std::optional<PrefValue> PrefStore::Get(std::string_view key) const {
    auto found = values_.find(key);
    if (found == values_.end()) return std::nullopt;
    return found->second;
}

int32_t PrefStore::GetInt(std::string_view key, int32_t defaultValue) const {
    auto found = values_.find(key);
    if (found != values_.end())
        if (const int32_t* number = std::get_if<int32_t>(&found->second)) return *number;
    return defaultValue;
}

std::string PrefStore::GetString(std::string_view key, std::string_view defaultValue) const {
    auto found = values_.find(key);
    if (found != values_.end())
        if (const std::string* text = std::get_if<std::string>(&found->second)) return *text;
    return std::string(defaultValue);
}

std::vector<PrefEntry> PrefStore::All() const {
    std::vector<PrefEntry> entries;
    entries.reserve(values_.size());
    for (const auto& [key, value] : values_)
        entries.push_back({key, value});
    return entries;
}

// ---- writing ----

// In the browser the file lives in the page's memory until the page copies
// it to the browser's storage: the page is asked to after every write.
static void fileWritten() {
#if defined(__EMSCRIPTEN__)
    EM_ASM({
        if (Module['onStoreWritten']) Module['onStoreWritten']();
    });
#endif
}

// Runs one bound write on the file. The first that fails ends the file's part
// in this run: it is reported once and later writes stay in memory.
void PrefStore::reach(sqlite3_stmt* statement) {
    int rc = sqlite().sqlite3_step(statement);
    sqlite().sqlite3_reset(statement);
    sqlite().sqlite3_clear_bindings(statement);
    if (rc == SQLITE_DONE) {
        fileWritten();
        return;
    }
    std::string line = "preference store " + file_.string() + " " + troubleOf(db_, rc).text +
                       std::string(FromHereNote);
    close();
    if (onError) onError(line);
}

void PrefStore::bind(std::string_view key, const PrefValue& value) {
    sqlite().sqlite3_bind_text(set_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (const int32_t* number = std::get_if<int32_t>(&value)) {
        sqlite().sqlite3_bind_int64(set_, 2, *number);
    } else {
        const std::string& text = std::get<std::string>(value);
        sqlite().sqlite3_bind_text(set_, 2, text.data(), static_cast<int>(text.size()),
                                   SQLITE_TRANSIENT);
    }
}

void PrefStore::write(std::string_view key, PrefValue value) {
    if (db_) follow();
    if (db_) {
        bind(key, value);
        reach(set_);
    }
    auto found = values_.find(key);
    if (found == values_.end())
        found = values_.emplace(std::string(key), std::move(value)).first;
    else
        found->second = std::move(value);
    if (onWrite) onWrite(key, found->second);
}

void PrefStore::SetInt(std::string_view key, int32_t value) {
    write(key, value);
}

void PrefStore::SetString(std::string_view key, std::string_view value) {
    write(key, std::string(value));
}

bool PrefStore::DeleteKey(std::string_view key) {
    if (db_) follow();
    if (db_) {
        sqlite().sqlite3_bind_text(delete_, 1, key.data(), static_cast<int>(key.size()),
                                   SQLITE_TRANSIENT);
        reach(delete_);
    }
    auto found = values_.find(key);
    if (found == values_.end()) return false;
    values_.erase(found);
    return true;
}

bool PrefStore::DeleteAll() {
    if (db_) follow();
    values_.clear();
    if (!db_) return true;
    reach(clear_);
    return db_ != nullptr;
}

} // namespace tsuzuri
