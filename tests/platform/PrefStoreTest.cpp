/*
 * Checks that preferences keep their kind and value across a close and reopen, and that a store
 * can be used even when its file cannot. The fixture gives each test its own temporary folder;
 * file tests open a store there, while the others use a store in memory. Destroying a store closes
 * its file, so inner blocks mark where the file is complete and may be reopened or read as bytes.
 * On failure, Open returns a store that is not persistent and puts the reason in its second
 * argument.
 */
#include "platform/services/PrefStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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
        // mkdtemp writes the unique name over the X characters in place, so the pattern itself
        // becomes the folder's path.
        std::string pattern = (fs::temp_directory_path() / "tsuzuri-prefs-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        // With an error code, remove_all does not throw, so a failed clean-up cannot fail the
        // test.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // For files that must open: it checks that no problem was reported and that the store really
    // writes to disk. Tests of failures call PrefStore::Open directly.
    std::unique_ptr<PrefStore> open(const fs::path& file) {
        std::unique_ptr<PrefStore> store = PrefStore::Open(file, problem);
        EXPECT_EQ(problem, "") << file;
        EXPECT_TRUE(store->persistent()) << file;
        return store;
    }

    fs::path dir;
    std::string problem;
};

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const fs::path& file, const std::string& bytes) {
    // The stream is a temporary that closes at the end of the statement, so all bytes are written
    // before the next open. Old content is cut off first.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

} // namespace

TEST_F(PrefStoreTest, ValuesSurviveClosingAndReopening) {
    // None of the parent folders exist yet, so opening the store has to create them.
    fs::path file = dir / "not/yet/made/prefs.db";
    {
        auto store = open(file);
        store->SetInt("PlayCount", 3);
        store->SetInt("PlayCount", 4);
        store->SetInt("Low", std::numeric_limits<int32_t>::min());
        // Too large for a 32-bit integer, so it is kept as text and must come back character for
        // character.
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

// A read with the wrong kind gives the caller's default and converts nothing: the text "12" read
// as a number gives 7, not 12.
TEST_F(PrefStoreTest, MissingOrOtherKindReadsAsTheDefault) {
    auto store = PrefStore::InMemory();
    store->SetInt("Number", 12);
    store->SetString("Digits", "12"); // a text of digits stays a text
    EXPECT_FALSE(store->HasKey("Missing"));
    EXPECT_EQ(store->Get("Missing"), std::nullopt);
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
    // Bytes are compared, not numbers or letters regardless of case: "B" comes before "a", and
    // "Parameter10" before "Parameter2" because '1' is less than '2'.
    EXPECT_EQ(keys,
              (std::vector<std::string>{"B", "Parameter1", "Parameter10", "Parameter2", "a", "b"}));
}

TEST_F(PrefStoreTest, FileIsInWalJournalMode) {
    fs::path file = dir / "prefs.db";
    auto store = open(file);
    store->SetInt("PlayCount", 1);

    // A second, read-only connection asks for the mode, so the answer comes from the database file
    // and not from the store's own settings.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* mode = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &mode, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(mode), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(mode, 0)), "wal");
    sqlite3_finalize(mode);
    sqlite3_close(db);
}

TEST_F(PrefStoreTest, DamagedFileIsReportedAndLeftAsItIs) {
    fs::path file = dir / "prefs.db";
    {
        auto store = open(file);
        // 200 values of 100 characters make at least 20,000 bytes, enough to overwrite a page in
        // the middle and still have sound pages around it.
        for (int i = 0; i < 200; ++i)
            store->SetString("Key" + std::to_string(i), std::string(100, 'x'));
    }
    // Read after the store has closed, when SQLite has moved the contents of the write-ahead log
    // into the main file.
    std::string good = bytesOf(file);
    ASSERT_GT(good.size(), 8192u);
    std::string garbage(4096, '\0');
    // A fixed pattern makes the damage the same in each run.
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
        // Side files left from an earlier open belong to other content, and SQLite could apply
        // them to the bytes written below.
        fs::remove(dir / "prefs.db-wal");
        fs::remove(dir / "prefs.db-shm");
        writeBytes(file, c.bytes);
        {
            std::unique_ptr<PrefStore> store = PrefStore::Open(file, problem);
            ASSERT_NE(store, nullptr) << c.what;
            EXPECT_FALSE(store->persistent()) << c.what;
            EXPECT_NE(problem.find(file.string()), std::string::npos) << c.what << ": " << problem;
            // The problem names the file and stays on one line, so it can be logged as a single
            // message.
            EXPECT_EQ(problem.find('\n'), std::string::npos) << c.what << ": " << problem;
            store->SetInt("PlayCount", 1); // the game goes on in memory
            EXPECT_EQ(store->GetInt("PlayCount"), 1) << c.what;
        }
        // Compared after the store is gone, so a change made while closing would show as well. The
        // damaged file must keep each byte, since the player's data might still be recovered from
        // it.
        EXPECT_EQ(bytesOf(file), c.bytes) << c.what;
    }
}

TEST_F(PrefStoreTest, UnopenableFileFallsBackToMemory) {
    fs::create_directory(dir / "prefs.db"); // a directory where the file should be
    std::unique_ptr<PrefStore> store = PrefStore::Open(dir / "prefs.db", problem);
    EXPECT_FALSE(store->persistent());
    EXPECT_NE(problem, "");
    // The store returned after a failed open must accept writes and give them back like any other.
    store->SetString("Key", "value");
    EXPECT_EQ(store->GetString("Key"), "value");
}

TEST_F(PrefStoreTest, OnWriteFiresOncePerWrite) {
    auto store = PrefStore::InMemory();
    std::vector<PrefEntry> seen;
    store->onWrite = [&](std::string_view key, const PrefValue& value) {
        seen.push_back({std::string(key), value});
    };
    store->SetInt("Coin", 99);
    // The listener is told of each write, not of each change, so equal values are not filtered
    // out.
    store->SetInt("Coin", 99); // unchanged, still a write
    store->SetString("PlayTime", "-1");
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].key, "Coin");
    EXPECT_EQ(seen[0].value, PrefValue{99});
    EXPECT_EQ(seen[1].key, "Coin");
    EXPECT_EQ(seen[2].key, "PlayTime");
    EXPECT_EQ(seen[2].value, PrefValue{std::string("-1")});
}
