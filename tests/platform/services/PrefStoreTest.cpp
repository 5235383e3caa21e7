/*
 * Runs PrefStore on real SQLite files in a temporary folder, and on in-memory stores where no file
 * matters. Several tests follow one path: fill a store and close it, damage, lock or protect the
 * file, open it again, then check the problem line, the values kept in memory and the bytes left
 * on disk. Trouble met while opening comes back beside the store and is kept in the fixture's
 * `problem`. Trouble met later arrives through onError or onWarning, so those are set before the
 * writes under test.
 */
#include "platform/services/PrefStore.h"
#include "tests/support/PermissionBits.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

using namespace tsuzuri;
namespace fs = std::filesystem;

namespace {

class PrefStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X's in place, so the pattern must be a string that can be
        // changed, and the folder's name is read back from it.
        std::string pattern = (fs::temp_directory_path() / "tsuzuri-prefs-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        // Some tests take the write permission from folders, and nothing can be deleted from such
        // a folder by an ordinary user. The owner's rights are therefore given back before
        // remove_all.
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir, ec))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }

    // For openings that must succeed: a warning or a store without a file fails the test. The
    // checks are EXPECT, since ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<PrefStore> open(const fs::path& file) {
        std::unique_ptr<PrefStore> store = kept(PrefStore::Open(file));
        EXPECT_EQ(problem, "") << file;
        EXPECT_TRUE(store->persistent()) << file;
        return store;
    }

    // The store opened, its warning kept in `problem`.
    std::unique_ptr<PrefStore> kept(WithWarning<std::unique_ptr<PrefStore>> opened) {
        problem = std::move(opened.warning);
        return std::move(opened.value);
    }

    fs::path dir;
    // Holds the warning of the latest opening that went through `kept`; the next one overwrites
    // it, an empty warning included.
    std::string problem;
};

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream closes at the end of the statement, so the bytes are in the file when this
// returns.
void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Appends to the name itself: prefs.db with -wal gives prefs.db-wal, where the / operator would
// give a path inside prefs.db.
bool besideExists(const fs::path& file, const char* suffix) {
    fs::path beside = file;
    beside += suffix;
    return fs::exists(beside);
}

// A connection of "another program" (SQLite locks the same way between two
// connections of one process as between two processes).
class OtherProgram {
public:
    explicit OtherProgram(const fs::path& file) {
        EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
    }
    // Closing the connection also gives up whatever locks it still holds, so a lock lasts at most
    // as long as this object.
    ~OtherProgram() { sqlite3_close(db_); }
    void Run(const char* sql) {
        char* message = nullptr;
        EXPECT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, &message), SQLITE_OK)
            << sql << ": " << (message ? message : "");
        // SQLite allocates the message, so it must be freed by SQLite; freeing null does nothing.
        sqlite3_free(message);
    }

private:
    sqlite3* db_ = nullptr;
};

// The values of `file` and its own integrity verdict, read through a connection of its own.
std::string integrityOf(const fs::path& file) {
    sqlite3* db = nullptr;
    std::string verdict = "cannot be opened";
    // Without the CREATE flag a missing file is an error, not a new empty database that would pass
    // the check.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* check = nullptr;
        // A sound file gives the single row "ok"; a damaged one gives a description of a fault in
        // its first row, or an error before any row.
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK &&
            sqlite3_step(check) == SQLITE_ROW)
            verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        else
            verdict = sqlite3_errmsg(db);
        // The text of a column dies with its statement, so it is copied into `verdict` first. The
        // statement must go before the connection, which sqlite3_close refuses to close while
        // statements remain.
        sqlite3_finalize(check);
    }
    sqlite3_close(db);
    return verdict;
}

} // namespace

TEST_F(PrefStoreTest, ValuesSurviveClosingAndReopening) {
    // None of these folders exists yet, so opening the store has to make them.
    fs::path file = dir / "not/yet/made/prefs.db";
    {
        // The block closes this store before the second opening, so the values checked below must
        // have come from the file.
        auto store = open(file);
        store->SetInt("PlayCount", 3);
        store->SetInt("PlayCount", 4);
        store->SetInt("Low", std::numeric_limits<int32_t>::min());
        // Far outside the range of a 32-bit integer, so this number can be kept as text alone.
        store->SetString("PlayTime", "-8584975396854775808");
        store->SetString("Name", "つづり\nline two");
        store->SetString("Empty", "");
        store->SetInt("Gone", 1);
        EXPECT_TRUE(store->DeleteKey("Gone"));
    }
    auto store = open(file);
    EXPECT_EQ(store->Get("PlayCount"), PrefValue{4});
    EXPECT_EQ(store->Get("Low"), PrefValue{std::numeric_limits<int32_t>::min()});
    EXPECT_EQ(store->Get("PlayTime"), PrefValue{std::string("-8584975396854775808")});
    EXPECT_EQ(store->Get("Name"), PrefValue{std::string("つづり\nline two")});
    EXPECT_EQ(store->Get("Empty"), PrefValue{std::string()});
    EXPECT_FALSE(store->HasKey("Gone"));
}

TEST_F(PrefStoreTest, MissingOrOtherKindReadsAsTheDefault) {
    auto store = PrefStore::InMemory();
    store->SetInt("Number", 12);
    store->SetString("Digits", "12"); // a text of digits stays a text
    EXPECT_FALSE(store->HasKey("Missing"));
    EXPECT_EQ(store->Get("Missing"), std::nullopt);
    // The default stands in for a missing key and for a value of the other kind alike: the text
    // "12" asked for as a number gives 7, with no conversion.
    EXPECT_EQ(store->GetInt("Missing", 7), 7);
    EXPECT_EQ(store->GetString("Missing", "none"), "none");
    EXPECT_EQ(store->GetString("Number", "none"), "none");
    EXPECT_EQ(store->GetInt("Digits", 7), 7);
    EXPECT_EQ(store->GetInt("Number", 7), 12);
    EXPECT_EQ(store->GetString("Digits", "none"), "12");
}

TEST_F(PrefStoreTest, AllIsSortedByKeyBytes) {
    auto store = PrefStore::InMemory();
    for (const char* key : {"b", "Parameter2", "a", "Parameter10", "B", "Parameter1"})
        store->SetInt(key, 1);
    std::vector<std::string> keys;
    for (const PrefEntry& entry : store->All())
        keys.push_back(entry.key);
    // Capitals come before small letters in bytes: B, P, a, b. Parameter10 precedes Parameter2
    // because 1 is less than 2 at the first differing byte, whatever the numbers are.
    EXPECT_EQ(keys,
              (std::vector<std::string>{"B", "Parameter1", "Parameter10", "Parameter2", "a", "b"}));
}

TEST_F(PrefStoreTest, FileIsInWalJournalMode) {
    fs::path file = dir / "prefs.db";
    auto store = open(file);
    store->SetInt("PlayCount", 1);

    // WAL mode is recorded in the database file, so a second connection can see it without asking
    // the store.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* mode = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &mode, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(mode), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(mode, 0)), "wal");
    sqlite3_finalize(mode);
    sqlite3_close(db);
}

// The durability promise (a write that has returned survives a crash of the
// machine) rests on each commit being flushed to the disk.
TEST_F(PrefStoreTest, EachWriteIsFlushedToTheDisk) {
    auto store = open(dir / "prefs.db");
    // In WAL mode the next lower level, NORMAL, does not flush at each commit, so a power cut
    // could take back a write that had returned.
    EXPECT_EQ(store->synchronousLevel(), 2); // FULL
    // A store in memory has no file to flush, and answers -1 in place of a level.
    EXPECT_EQ(PrefStore::InMemory()->synchronousLevel(), -1);
}

// What is no regular file is refused before it is opened, in one line, the
// same for a game (Open) and for reading (OpenToRead): a FIFO would hold the
// opening up for ever.
TEST_F(PrefStoreTest, WhatIsNoRegularFileIsRefusedBeforeItIsOpened) {
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_directory(dir / "folder");
    // The link's target is its own name in the same folder, so following it never ends and the
    // system gives up with an error.
    fs::create_symlink("loop", dir / "loop");
    struct Case {
        const char* name;
        const char* trouble;
    };
    for (const Case& c : {Case{"fifo", "is a FIFO, not a regular file"},
                          Case{"folder", "is a folder, not a regular file"},
                          Case{"loop", "cannot be opened (Too many levels of symbolic links)"}}) {
        const fs::path file = dir / c.name;
        const std::string line = "preference store " + file.string() + " " + c.trouble;
        std::unique_ptr<PrefStore> store = kept(PrefStore::Open(file));
        EXPECT_FALSE(store->persistent()) << c.name;
        // The warning is the line about the file plus a note on what happens to progress;
        // WithoutNote leaves the line, which can then be compared whole.
        EXPECT_EQ(PrefStore::WithoutNote(problem), line) << problem;
        EXPECT_NE(problem.find("progress is kept in memory"), std::string::npos) << problem;
        store = kept(PrefStore::OpenToRead(file));
        EXPECT_EQ(PrefStore::WithoutNote(problem), line) << problem;
    }
    // The FIFO is still a FIFO and has no journal beside it, so no database was made at its path.
    EXPECT_EQ(fs::status(dir / "fifo").type(), fs::file_type::fifo);
    EXPECT_FALSE(fs::exists(dir / "fifo-wal"));
}

TEST_F(PrefStoreTest, DamagedFileIsReportedAndLeftAsItIs) {
    fs::path file = dir / "prefs.db";
    {
        auto store = open(file);
        // 200 texts of 100 characters take at least 20000 bytes, enough for the three pages of
        // 4096 bytes that the second case below needs.
        for (int i = 0; i < 200; ++i)
            store->SetString("Key" + std::to_string(i), std::string(100, 'x'));
    }
    // Read after the store has closed, when SQLite has folded the journal into the file; earlier,
    // the entries might be missing from these bytes.
    std::string good = bytesOf(file);
    ASSERT_GT(good.size(), 8192u);
    std::string garbage(4096, '\0');
    // Gives the bytes 3, 10, 17 and so on, which do not begin with the header that SQLite looks
    // for.
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<char>(i * 7 + 3);

    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"garbage throughout", garbage},
        // The first page (header and schema) is sound, so only a full check finds the damage.
        {"garbage in the middle", good.substr(0, 4096) + garbage + good.substr(8192)},
    };
    for (const Case& c : cases) {
        // A journal left beside the file could be replayed over the bytes written here and hide
        // the damage.
        fs::remove(dir / "prefs.db-wal");
        fs::remove(dir / "prefs.db-shm");
        writeBytes(file, c.bytes);
        {
            std::unique_ptr<PrefStore> store = kept(PrefStore::Open(file));
            ASSERT_NE(store, nullptr) << c.what;
            EXPECT_FALSE(store->persistent()) << c.what;
            EXPECT_NE(problem.find(file.string()), std::string::npos) << c.what << ": " << problem;
            EXPECT_EQ(problem.find('\n'), std::string::npos) << c.what << ": " << problem;
            store->SetInt("PlayCount", 1); // the game goes on in memory
            EXPECT_EQ(store->GetInt("PlayCount"), 1) << c.what;
        }
        // Compared once the store is closed, so a change made on closing would show as well.
        EXPECT_EQ(bytesOf(file), c.bytes) << c.what;
    }
}

TEST_F(PrefStoreTest, UnopenableFileFallsBackToMemory) {
    fs::create_directory(dir / "prefs.db"); // a directory where the file should be
    std::unique_ptr<PrefStore> store = kept(PrefStore::Open(dir / "prefs.db"));
    EXPECT_FALSE(store->persistent());
    EXPECT_NE(problem, "");
    store->SetString("Key", "value");
    EXPECT_EQ(store->GetString("Key"), "value");
}

TEST_F(PrefStoreTest, OnWriteFiresOncePerWrite) {
    auto store = PrefStore::InMemory();
    std::vector<PrefEntry> seen;
    // The key arrives as a view, so it is copied into a string that can outlast the call.
    store->onWrite = [&](std::string_view key, const PrefValue& value) {
        seen.push_back({std::string(key), value});
    };
    store->SetInt("Coin", 99);
    store->SetInt("Coin", 99); // unchanged, still a write
    store->SetString("PlayTime", "-1");
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].key, "Coin");
    EXPECT_EQ(seen[0].value, PrefValue{99});
    EXPECT_EQ(seen[1].key, "Coin");
    EXPECT_EQ(seen[2].key, "PlayTime");
    EXPECT_EQ(seen[2].value, PrefValue{std::string("-1")});
}

TEST_F(PrefStoreTest, StoreBusyWhenWrittenIsReportedOnceAndPlaysOnInMemory) {
    fs::path file = dir / "prefs.db";
    // The temporary store closes at the end of this line, so the value is in the file before its
    // bytes are read.
    open(file)->SetInt("PlayCount", 1);
    std::string before = bytesOf(file);

    OtherProgram other(file);
    other.Run("BEGIN IMMEDIATE"); // holds the write lock for the whole run
    {
        auto store = open(file); // reading needs no lock
        std::vector<std::string> errors;
        store->onError = [&](const std::string& message) { errors.push_back(message); };
        int writes = 0;
        store->onWrite = [&](std::string_view, const PrefValue&) { ++writes; };
        // This first write meets the lock, reports it and moves the store to memory. The writes
        // after it no longer try the file, which is why one error covers them all.
        store->SetInt("PlayCount", 2);
        store->SetInt("Parameter0", 7);
        store->SetString("PlayTime", "-8584975396854775808");
        EXPECT_TRUE(store->DeleteKey("Parameter0"));

        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(file.string() + " is busy"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("progress is kept in memory"), std::string::npos) << errors[0];
        EXPECT_EQ(errors[0].find('\n'), std::string::npos);
        EXPECT_FALSE(store->persistent());
        // Two SetInt and one SetString make three; DeleteKey does not call onWrite.
        EXPECT_EQ(writes, 3); // the game sees every write
        EXPECT_EQ(store->GetInt("PlayCount"), 2);
        EXPECT_EQ(store->GetString("PlayTime"), "-8584975396854775808");
        EXPECT_FALSE(store->HasKey("Parameter0"));
    }
    // The transaction changed nothing, so ending it releases the lock and leaves the bytes alone.
    other.Run("COMMIT");
    EXPECT_TRUE(bytesOf(file) == before) << "the file changed";
    // The file still has the 1 from before the lock; the 2 lived in memory and went with its
    // store.
    EXPECT_EQ(open(file)->GetInt("PlayCount"), 1);
}

TEST_F(PrefStoreTest, StoreLockedWhenOpenedIsReportedAsBusy) {
    fs::path file = dir / "prefs.db";
    open(file)->SetInt("PlayCount", 4);
    OtherProgram other(file);
    // A program that keeps the file to itself shuts out readers as well.
    other.Run("PRAGMA locking_mode=EXCLUSIVE");
    other.Run("INSERT OR REPLACE INTO prefs VALUES ('Coin', 3)");
    std::string before = bytesOf(file);

    std::unique_ptr<PrefStore> store = kept(PrefStore::Open(file));
    EXPECT_FALSE(store->persistent());
    EXPECT_NE(problem.find(file.string() + " is busy"), std::string::npos) << problem;
    // A locked file must not be called damaged, since it may be perfectly sound once the other
    // program lets go.
    EXPECT_EQ(problem.find("damaged"), std::string::npos) << problem;
    EXPECT_NE(problem.find("progress is kept in memory"), std::string::npos) << problem;
    store->SetInt("PlayCount", 1);
    EXPECT_EQ(store->GetInt("PlayCount"), 1);

    // The returned store is dropped at once; what counts is the warning, which replaces the one
    // from Open in `problem`.
    kept(PrefStore::OpenToRead(file));
    EXPECT_NE(problem.find(file.string() + " is busy"), std::string::npos) << problem;
    EXPECT_TRUE(bytesOf(file) == before) << "the file changed";
}

// A store that cannot be written: the file, its folder, or both.
TEST_F(PrefStoreTest, ReadOnlyStoreIsReadAndNothingIsWrittenBesideIt) {
    struct Case {
        const char* what;
        bool fileReadOnly;
        bool folderReadOnly;
        const char* reason;
    };
    // When neither can be written, the file is named as the reason and not the folder.
    const Case cases[] = {
        {"read-only file", true, false, "the file cannot be written"},
        {"read-only folder", false, true, "its folder cannot be written"},
        {"both", true, true, "the file cannot be written"},
    };
    for (const Case& c : cases) {
        fs::path folder = dir / c.what;
        fs::path file = folder / "prefs.db";
        {
            auto store = open(file);
            store->SetInt("PlayCount", 5);
            store->SetString("PlayTime", "-8584975396854775808");
        }
        // The last connection to close removes the journal. It has to be gone before the
        // permissions change, or the later checks could not tell an old journal from a new one.
        ASSERT_FALSE(besideExists(file, "-wal")) << c.what;
        std::string before = bytesOf(file);
        if (c.fileReadOnly) fs::permissions(file, fs::perms::owner_write, fs::perm_options::remove);
        if (c.folderReadOnly)
            fs::permissions(folder, fs::perms::owner_write, fs::perm_options::remove);

        std::string why;
        // Root may write whatever the permission bits say, so the checks go through this helper.
        // When it returns false they cannot be relied on, and the test is skipped with the reason
        // in `why`.
        bool ran = tsuzuri::testing::RunObeyingPermissionBits(
            [&] {
                {
                    auto [store, problem] = PrefStore::Open(file);
                    EXPECT_FALSE(store->persistent()) << c.what;
                    EXPECT_NE(problem.find(file.string() + " is read-only (" + c.reason + ")"),
                              std::string::npos)
                        << c.what << ": " << problem;
                    EXPECT_NE(problem.find("progress is kept in memory"), std::string::npos)
                        << problem;
                    // The values are read from the file even though the store is not persistent:
                    // memory starts from what was there, not from nothing.
                    EXPECT_EQ(store->GetInt("PlayCount"), 5) << c.what;
                    EXPECT_EQ(store->GetString("PlayTime"), "-8584975396854775808") << c.what;
                    store->SetInt("PlayCount", 6); // the game goes on in memory
                    EXPECT_EQ(store->GetInt("PlayCount"), 6) << c.what;
                }
                auto [reader, problem] = PrefStore::OpenToRead(file);
                // Opening to read promises no writing, so a read-only store is no cause for a
                // warning. The value is still 5, as the 6 stayed in memory.
                EXPECT_EQ(problem, "") << c.what;
                EXPECT_EQ(reader->GetInt("PlayCount"), 5) << c.what;
            },
            why);
        if (!ran) GTEST_SKIP() << why;
        EXPECT_FALSE(besideExists(file, "-wal")) << c.what;
        EXPECT_FALSE(besideExists(file, "-shm")) << c.what;
        EXPECT_TRUE(bytesOf(file) == before) << c.what << ": the file changed";
    }
}

TEST_F(PrefStoreTest, StoreInAFolderThatCannotBeWrittenIsNotCreated) {
    fs::path folder = dir / "locked";
    fs::create_directory(folder);
    fs::permissions(folder, fs::perms::owner_write, fs::perm_options::remove);
    std::string why;
    bool ran = tsuzuri::testing::RunObeyingPermissionBits(
        [&] {
            auto [store, problem] = PrefStore::Open(folder / "prefs.db");
            EXPECT_FALSE(store->persistent());
            EXPECT_NE(problem.find("cannot be created (its folder cannot be written)"),
                      std::string::npos)
                << problem;
            store->SetInt("PlayCount", 1);
            EXPECT_EQ(store->GetInt("PlayCount"), 1);
        },
        why);
    if (!ran) GTEST_SKIP() << why;
    // A failed creation must leave nothing behind, neither a database nor a journal.
    EXPECT_TRUE(fs::is_empty(folder));
}

// Connections opened while a test sets a page limit on them can grow the
// file by no page: the same refusal SQLite gives for a full disk.
namespace {
int noRoomToGrow(sqlite3* db, char**, const sqlite3_api_routines*) {
    // SQLite does not put the limit below the present size, so asking for 1 page sets it to the
    // pages the file already has. Existing pages can still be rewritten.
    sqlite3_exec(db, "PRAGMA max_page_count = 1", nullptr, nullptr, nullptr);
    return SQLITE_OK;
}
} // namespace

TEST_F(PrefStoreTest, FullDiskIsReportedOnceAndPlaysOnInMemory) {
    fs::path file = dir / "prefs.db";
    // The store is made before the limit is registered, since creating its table needs room to
    // grow.
    open(file)->SetInt("PlayCount", 3);
    std::string before = bytesOf(file);

    // The registration holds for the whole process: each connection opened from here on runs
    // noRoomToGrow, the one inside the store included. The cast is needed because SQLite takes the
    // function under a plain type.
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(noRoomToGrow));
    std::vector<std::string> errors;
    {
        auto store = open(file);
        store->onError = [&](const std::string& message) { errors.push_back(message); };
        store->SetString("PlayTime", std::string(20000, '7')); // needs new pages
        // This small value would need no new page, but the store has already left the file, so it
        // goes to memory without a second error.
        store->SetInt("PlayCount", 4);
        EXPECT_FALSE(store->persistent());
        EXPECT_EQ(store->GetInt("PlayCount"), 4);
        EXPECT_EQ(store->GetString("PlayTime").size(), 20000u);
    }
    // Must come before the file is opened again below, and before other tests run, or their
    // connections would be limited too.
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(noRoomToGrow));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(file.string() + " cannot be written (database or disk is full)"),
              std::string::npos)
        << errors[0];
    EXPECT_NE(errors[0].find("progress is kept in memory"), std::string::npos) << errors[0];

    EXPECT_TRUE(bytesOf(file) == before) << "the file changed";
    EXPECT_EQ(integrityOf(file), "ok");
    // The failed write left no trace: the old count is there and the long text is not.
    auto store = open(file);
    EXPECT_EQ(store->GetInt("PlayCount"), 3);
    EXPECT_FALSE(store->HasKey("PlayTime"));
}

TEST_F(PrefStoreTest, ReadingAMissingStoreCreatesNothing) {
    // Opening to read takes a missing file as an empty store, without a warning and without
    // creating it.
    std::unique_ptr<PrefStore> store = kept(PrefStore::OpenToRead(dir / "missing.db"));
    EXPECT_EQ(problem, "");
    EXPECT_TRUE(store->All().empty());
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(PrefStoreTest, ProblemLineWithoutItsNote) {
    fs::path file = dir / "prefs.db";
    // 4096 letters x lack the SQLite header, so the library's own words, "file is not a database",
    // end up in the brackets below.
    writeBytes(file, std::string(4096, 'x'));
    kept(PrefStore::Open(file));
    EXPECT_EQ(PrefStore::WithoutNote(problem),
              "preference store " + file.string() + " is damaged (file is not a database)");
}

// Another program deletes the file or puts another in its place while the
// store is open. The next write notices it, says so once, and goes on with
// the file at the path, into which the run's values so far are written first.
TEST_F(PrefStoreTest, AFileDeletedOrReplacedDuringARunIsFollowed) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> deed;
        const char* said;
        bool follows;                 // false: the file at the path cannot serve
        std::optional<int32_t> other; // the replacement's own key, kept
    };
    auto replaceWith = [&](const fs::path& file, const std::function<void(const fs::path&)>& make) {
        // The new file is made under another name and renamed into place. The open store keeps its
        // handle on the old file, and the path leads to a different one.
        fs::path made = dir / "replacement.db";
        make(made);
        fs::rename(made, file);
    };
    const Case cases[] = {
        {"the file deleted", [](const fs::path& file) { fs::remove(file); },
         "was deleted by another program", true, std::nullopt},
        {"the file and its journal deleted",
         [](const fs::path& file) {
             for (const char* suffix : {"", "-wal", "-shm"})
                 fs::remove(file.string() + suffix);
         },
         "was deleted by another program", true, std::nullopt},
        {"another store renamed over it",
         [&](const fs::path& file) {
             replaceWith(file, [&](const fs::path& made) {
                 // The temporary store closes within this statement, which folds its journal into
                 // the one file that is then renamed.
                 PrefStore::Open(made).value->SetInt("Other", 9);
             });
         },
         "was replaced by another file", true, 9},
        {"a damaged file renamed over it",
         [&](const fs::path& file) {
             replaceWith(file,
                         [](const fs::path& made) { writeBytes(made, std::string(4096, 'x')); });
         },
         "was replaced by another file, and the file at its path is damaged", false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = dir / "prefs.db";
        // The cases share one path, so what the last one left there is cleared first.
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::remove(file.string() + suffix);
        std::vector<std::string> lines;
        {
            auto store = open(file);
            store->onWarning = [&](const std::string& line) { lines.push_back("warning " + line); };
            store->onError = [&](const std::string& line) { lines.push_back("error " + line); };
            store->SetInt("PlayCount", 1);
            store->SetString("Name", "before");
            c.deed(file);
            // The first write after the deed is where the change is noticed. The values 1 and
            // "before" are carried over to the new file, and the two calls after this one must add
            // no further line.
            store->SetInt("Chapter", 3);
            store->SetString("Name", "after");
            EXPECT_TRUE(store->DeleteKey("PlayCount"));
            EXPECT_EQ(store->persistent(), c.follows);
        }
        ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
        // A file the store can follow is a warning; one it cannot use is an error, after which the
        // store is no longer persistent.
        EXPECT_TRUE(lines[0].starts_with(std::string(c.follows ? "warning" : "error") +
                                         " preference store " + file.string() + " " + c.said))
            << lines[0];
        if (!c.follows) {
            // The unusable file belongs to someone else and keeps its bytes; there is no store at
            // the path to reopen, so the case ends here.
            EXPECT_EQ(bytesOf(file), std::string(4096, 'x')) << "the file changed";
            continue;
        }
        EXPECT_EQ(integrityOf(file), "ok");
        auto store = open(file);
        EXPECT_EQ(store->GetInt("Chapter"), 3);
        EXPECT_EQ(store->GetString("Name"), "after");
        // PlayCount was copied into the new file and deleted afterwards, so the deletion must have
        // reached that file too.
        EXPECT_FALSE(store->HasKey("PlayCount"));
        // Carrying the values over adds to the replacement and does not empty it: its 9 stays. In
        // the deleted cases there was no such key, and none is expected.
        EXPECT_EQ(store->Get("Other"), c.other ? std::optional<PrefValue>(*c.other) : std::nullopt);
    }
}
