// Saves that survive a crash: a child process writes the keys a story writes,
// as fast as it can, and is killed with SIGKILL at a random moment. After
// every kill the store must open, pass a full integrity check and hold every
// write that had returned before the kill. The suite runs a short form;
// tools/prefs-crash.sh runs the full one (TSUZURI_PREFS_KILLS kills).
#include "platform/services/PrefStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace tsuzuri;
namespace fs = std::filesystem;

namespace {

// The keys of a story's progress: chapter, thirty parameters, tickets, play
// and clear counts, and the time of the last advert (a text).
std::vector<std::string> storyKeys() {
    std::vector<std::string> keys = {"StartCsv", "Coin", "PlayCount", "ClearCount", "PlayTime"};
    for (int slot = 0; slot < 30; ++slot)
        keys.push_back("Parameter" + std::to_string(slot));
    return keys;
}

void report(int out, const std::string& line) {
    if (::write(out, line.data(), line.size()) != static_cast<ssize_t>(line.size())) ::_exit(4);
}

// The child: counts its run as a story does, then writes random story keys
// for as long as it lives. Before each write it reports "W KEY i|s VALUE",
// and "D" once the write has returned; "E LINE" when the store failed.
// Connections of a child fold the journal into the file every few writes
// instead of every thousand pages, so that kills land in the middle of that too.
int checkpointOften(sqlite3* db, char**, const sqlite3_api_routines*) {
    sqlite3_exec(db, "PRAGMA wal_autocheckpoint = 8", nullptr, nullptr, nullptr);
    return SQLITE_OK;
}

[[noreturn]] void writeUntilKilled(const fs::path& file, int out, uint64_t seed) {
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(checkpointOften));
    auto [store, problem] = PrefStore::Open(file);
    if (!problem.empty()) {
        report(out, "E " + problem + "\n");
        ::_exit(3);
    }
    store->onError = [out](const std::string& message) {
        report(out, "E " + message + "\n");
        ::_exit(3);
    };
    const std::vector<std::string> keys = storyKeys();
    std::mt19937_64 random(seed);
    auto set = [&](const std::string& key, const PrefValue& value) {
        if (const int32_t* number = std::get_if<int32_t>(&value)) {
            report(out, "W " + key + " i " + std::to_string(*number) + "\n");
            store->SetInt(key, *number);
        } else {
            report(out, "W " + key + " s " + std::get<std::string>(value) + "\n");
            store->SetString(key, std::get<std::string>(value));
        }
        report(out, "D\n");
    };
    set("PlayCount", store->GetInt("PlayCount") + 1);
    while (true) {
        const std::string& key = keys[random() % keys.size()];
        if (key == "PlayTime")
            set(key, std::to_string(static_cast<int64_t>(random() | (uint64_t{1} << 63))));
        else
            set(key, static_cast<int32_t>(random()));
    }
}

// What the store must hold: each key's last write that returned, and the one
// write under way at the kill, which may or may not have landed.
struct Expected {
    std::map<std::string, PrefValue> returned;
    std::optional<PrefEntry> underWay;
    int writes = 0; // returned, over all children

    // Takes in one child's reports; false with `failure` set when it reported an error.
    bool Take(const std::string& reports, std::string& failure) {
        std::istringstream lines(reports);
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with("E ")) {
                failure = "the writer failed: " + line.substr(2);
                return false;
            }
            if (line == "D") {
                if (underWay) returned[underWay->key] = underWay->value;
                underWay.reset();
                ++writes;
                continue;
            }
            std::istringstream fields(line);
            std::string mark, key, kind, value;
            fields >> mark >> key >> kind >> value;
            PrefValue parsed = std::string(value);
            if (kind == "i") parsed = static_cast<int32_t>(std::stol(value));
            underWay = PrefEntry{key, parsed};
        }
        return true;
    }

    // Checks the store; the first fault in words, or nothing.
    std::optional<std::string> Check(const PrefStore& store) const {
        for (const PrefEntry& entry : store.All()) {
            bool pending = underWay && underWay->key == entry.key;
            auto found = returned.find(entry.key);
            if (found == returned.end() && !pending)
                return "key " + entry.key + " is there but was never written";
        }
        for (const auto& [key, value] : returned) {
            std::optional<PrefValue> stored = store.Get(key);
            bool pending = underWay && underWay->key == key;
            if (stored == value || (pending && stored == underWay->value)) continue;
            return "key " + key + " lost its last returned write";
        }
        return std::nullopt;
    }

    // After a check: the write under way at the kill either landed or did
    // not, and the store as checked is what the next child starts from.
    void Settle(const PrefStore& store) {
        if (underWay && store.Get(underWay->key) == underWay->value)
            returned[underWay->key] = underWay->value;
        underWay.reset();
    }
};

// PRAGMA integrity_check, through a connection of its own.
std::string integrityOf(const fs::path& file) {
    sqlite3* db = nullptr;
    std::string verdict;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        verdict = "cannot be opened";
    } else {
        sqlite3_stmt* check = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK &&
            sqlite3_step(check) == SQLITE_ROW)
            verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        else
            verdict = sqlite3_errmsg(db);
        sqlite3_finalize(check);
    }
    sqlite3_close(db);
    return verdict;
}

// Copies the store and whatever lies beside it (journal, index) as the kill
// left them.
void copyCrashState(const fs::path& file, const fs::path& copy) {
    fs::remove_all(copy.parent_path());
    fs::create_directories(copy.parent_path());
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        fs::path from = file, to = copy;
        from += suffix;
        to += suffix;
        if (fs::exists(from)) fs::copy_file(from, to);
    }
}

int killsWanted() {
    const char* text = std::getenv("TSUZURI_PREFS_KILLS");
    return text ? std::atoi(text) : 25;
}

} // namespace

TEST(PrefStoreCrashTest, EveryReturnedWriteSurvivesAKill) {
    std::string pattern = (fs::temp_directory_path() / "tsuzuri-crash-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern, file = dir / "prefs.sqlite";
    const int kills = killsWanted();
    std::mt19937_64 random(20261223);
    Expected expected;
    int survived = 0;
    std::string failure;

    for (int kill = 0; kill < kills && failure.empty(); ++kill) {
        int pipe[2];
        ASSERT_EQ(::pipe(pipe), 0);
        std::fflush(nullptr);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipe[0]);
            writeUntilKilled(file, pipe[1], random());
        }
        ::close(pipe[1]);
        // Now and then very early, to land in the opening of the store too.
        uint64_t delay = random() % 4 == 0 ? random() % 2000 : random() % 40000;
        ::usleep(static_cast<useconds_t>(delay));
        ::kill(child, SIGKILL);
        std::string reports;
        char buffer[4096];
        for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
            reports.append(buffer, static_cast<size_t>(got));
        ::close(pipe[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!expected.Take(reports, failure)) break;

        // The crash state is checked on a copy, and left as it is for the
        // next child, which opens it as a game does. The copy is opened by
        // turns as a game does and as `tsuzuri prefs list` does.
        const fs::path copy = dir / "check" / "prefs.sqlite";
        copyCrashState(file, copy);
        auto [store, problem] = kill % 2 == 0 ? PrefStore::Open(copy) : PrefStore::OpenToRead(copy);
        if (!problem.empty()) {
            failure = problem;
            break;
        }
        if (std::optional<std::string> fault = expected.Check(*store)) {
            failure = *fault;
            break;
        }
        std::string verdict = fs::exists(copy) ? integrityOf(copy) : "ok";
        if (verdict != "ok") {
            failure = "integrity check: " + verdict;
            break;
        }
        expected.Settle(*store);
        ++survived;
    }
    std::printf("kills survived: %d of %d (%d writes returned)\n", survived, kills,
                expected.writes);
    RecordProperty("kills_survived", survived);
    EXPECT_EQ(failure, "") << "after kill " << survived + 1;
    EXPECT_EQ(survived, kills);
    EXPECT_GT(expected.writes, 0);
    std::error_code ec;
    fs::remove_all(dir, ec);
}
