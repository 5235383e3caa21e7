#include "platform/services/PrefStore.h"

#include <sqlite3.h>

namespace tsuzuri {

static const char* CreateTable =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL)";

PrefStore::PrefStore(sqlite3* db, bool persistent) : db_(db), persistent_(persistent) {}

PrefStore::~PrefStore() {
    sqlite3_finalize(get_);
    sqlite3_finalize(set_);
    sqlite3_finalize(delete_);
    sqlite3_close(db_);
}

bool PrefStore::prepare() {
    return sqlite3_exec(db_, CreateTable, nullptr, nullptr, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db_, "SELECT value FROM prefs WHERE key = ?1", -1, &get_, nullptr) ==
               SQLITE_OK &&
           sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)", -1,
                              &set_, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key = ?1", -1, &delete_, nullptr) ==
               SQLITE_OK;
}

std::unique_ptr<PrefStore> PrefStore::InMemory() {
    sqlite3* db = nullptr;
    sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::unique_ptr<PrefStore> store(new PrefStore(db, false));
    store->prepare();
    return store;
}

static std::string singleLine(const char* text) {
    std::string line = text ? text : "unknown error";
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    return line;
}

std::unique_ptr<PrefStore> PrefStore::Open(const std::filesystem::path& file,
                                           std::string& problem) {
    problem.clear();
    auto fallback = [&](const std::string& why, sqlite3* db) {
        if (db) sqlite3_close(db);
        problem = "preference store " + file.string() + " " + why +
                  "; playing with a fresh store in memory, the file is left as it is";
        return InMemory();
    };
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK)
        return fallback("cannot be opened (" + singleLine(db ? sqlite3_errmsg(db) : nullptr) + ")",
                        db);
    sqlite3_busy_timeout(db, 2000);

    // Check the file before anything writes to it, so a damaged file stays as it was.
    sqlite3_stmt* check = nullptr;
    std::string verdict;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) != SQLITE_OK)
        return fallback("is damaged (" + singleLine(sqlite3_errmsg(db)) + ")", db);
    int rc = sqlite3_step(check);
    if (rc == SQLITE_ROW)
        verdict = singleLine(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)));
    else
        verdict = singleLine(sqlite3_errmsg(db));
    sqlite3_finalize(check);
    if (verdict != "ok") return fallback("is damaged (" + verdict + ")", db);

    if (sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fallback("cannot be used (" + singleLine(sqlite3_errmsg(db)) + ")", db);
    std::unique_ptr<PrefStore> store(new PrefStore(db, true));
    if (!store->prepare()) {
        std::string why = singleLine(sqlite3_errmsg(db));
        store.reset();
        problem = "preference store " + file.string() + " cannot be used (" + why +
                  "); playing with a fresh store in memory, the file is left as it is";
        return InMemory();
    }
    return store;
}

bool PrefStore::HasKey(std::string_view key) const {
    return Get(key).has_value();
}

std::optional<PrefValue> PrefStore::Get(std::string_view key) const {
    sqlite3_reset(get_);
    sqlite3_bind_text(get_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    std::optional<PrefValue> result;
    if (sqlite3_step(get_) == SQLITE_ROW) {
        if (sqlite3_column_type(get_, 0) == SQLITE_INTEGER) {
            result = static_cast<int32_t>(sqlite3_column_int64(get_, 0));
        } else {
            const unsigned char* text = sqlite3_column_text(get_, 0);
            int size = sqlite3_column_bytes(get_, 0);
            result = std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(size));
        }
    }
    sqlite3_reset(get_);
    return result;
}

int32_t PrefStore::GetInt(std::string_view key, int32_t defaultValue) const {
    std::optional<PrefValue> value = Get(key);
    if (value && std::holds_alternative<int32_t>(*value)) return std::get<int32_t>(*value);
    return defaultValue;
}

std::string PrefStore::GetString(std::string_view key, std::string_view defaultValue) const {
    std::optional<PrefValue> value = Get(key);
    if (value && std::holds_alternative<std::string>(*value)) return std::get<std::string>(*value);
    return std::string(defaultValue);
}

void PrefStore::write(std::string_view key, const PrefValue& value) {
    sqlite3_reset(set_);
    sqlite3_bind_text(set_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (const int32_t* number = std::get_if<int32_t>(&value)) {
        sqlite3_bind_int64(set_, 2, *number);
    } else {
        const std::string& text = std::get<std::string>(value);
        sqlite3_bind_text(set_, 2, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    int rc = sqlite3_step(set_);
    sqlite3_reset(set_);
    if (rc != SQLITE_DONE) {
        if (onError)
            onError("preference store: writing '" + std::string(key) +
                    "' failed: " + singleLine(sqlite3_errmsg(db_)));
        return;
    }
    if (onWrite) onWrite(key, value);
}

void PrefStore::SetInt(std::string_view key, int32_t value) {
    write(key, value);
}

void PrefStore::SetString(std::string_view key, std::string_view value) {
    write(key, std::string(value));
}

bool PrefStore::DeleteKey(std::string_view key) {
    sqlite3_reset(delete_);
    sqlite3_bind_text(delete_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(delete_);
    sqlite3_reset(delete_);
    if (rc != SQLITE_DONE) {
        if (onError)
            onError("preference store: deleting '" + std::string(key) +
                    "' failed: " + singleLine(sqlite3_errmsg(db_)));
        return false;
    }
    return sqlite3_changes(db_) > 0;
}

bool PrefStore::DeleteAll() {
    if (sqlite3_exec(db_, "DELETE FROM prefs", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    if (onError) onError("preference store: clearing failed: " + singleLine(sqlite3_errmsg(db_)));
    return false;
}

std::vector<PrefEntry> PrefStore::All() const {
    std::vector<PrefEntry> entries;
    sqlite3_stmt* all = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT key, value FROM prefs ORDER BY key COLLATE BINARY", -1,
                           &all, nullptr) != SQLITE_OK)
        return entries;
    while (sqlite3_step(all) == SQLITE_ROW) {
        PrefEntry entry;
        entry.key = reinterpret_cast<const char*>(sqlite3_column_text(all, 0));
        if (sqlite3_column_type(all, 1) == SQLITE_INTEGER)
            entry.value = static_cast<int32_t>(sqlite3_column_int64(all, 1));
        else
            entry.value = std::string(reinterpret_cast<const char*>(sqlite3_column_text(all, 1)),
                                      static_cast<size_t>(sqlite3_column_bytes(all, 1)));
        entries.push_back(std::move(entry));
    }
    sqlite3_finalize(all);
    return entries;
}

} // namespace tsuzuri
