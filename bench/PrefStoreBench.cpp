// The preference store's cost inside a frame: one durable write to the file,
// the write that finds the file locked by another program (goal: a few
// milliseconds, not the 2 s it once waited), a write once the store has gone
// on in memory, and a read.
#include "platform/services/PrefStore.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace tsuzuri;
namespace fs = std::filesystem;

namespace {

// A scratch folder, removed at the end.
class Scratch {
public:
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "tsuzuri-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data())) dir_ = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path File() const { return dir_ / "prefs.sqlite"; }

private:
    fs::path dir_;
};

std::unique_ptr<PrefStore> openStore(const fs::path& file, benchmark::State& state) {
    auto [store, problem] = PrefStore::Open(file);
    if (!problem.empty()) state.SkipWithError(problem.c_str());
    return std::move(store);
}

void BM_PrefStoreWrite(benchmark::State& state) {
    Scratch scratch;
    std::unique_ptr<PrefStore> store = openStore(scratch.File(), state);
    int32_t value = 0;
    for (auto _ : state)
        store->SetInt("Parameter7", ++value);
}
BENCHMARK(BM_PrefStoreWrite)->Unit(benchmark::kMicrosecond);

// Each round: another program holds the write lock, and the store's first
// write waits for it, gives up and goes on in memory.
void BM_PrefStoreWriteWhenLocked(benchmark::State& state) {
    Scratch scratch;
    openStore(scratch.File(), state)->SetInt("PlayCount", 1);
    sqlite3* other = nullptr;
    sqlite3_open(scratch.File().c_str(), &other);
    sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<PrefStore> store = openStore(scratch.File(), state);
        state.ResumeTiming();
        store->SetInt("PlayCount", 2);
        state.PauseTiming();
        if (store->persistent()) state.SkipWithError("the write was not refused");
        store.reset();
        state.ResumeTiming();
    }
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
}
BENCHMARK(BM_PrefStoreWriteWhenLocked)->Unit(benchmark::kMillisecond);

void BM_PrefStoreWriteInMemory(benchmark::State& state) {
    std::unique_ptr<PrefStore> store = PrefStore::InMemory();
    int32_t value = 0;
    for (auto _ : state)
        store->SetInt("Parameter7", ++value);
}
BENCHMARK(BM_PrefStoreWriteInMemory);

void BM_PrefStoreRead(benchmark::State& state) {
    Scratch scratch;
    std::unique_ptr<PrefStore> store = openStore(scratch.File(), state);
    for (int slot = 0; slot < 30; ++slot)
        store->SetInt("Parameter" + std::to_string(slot), slot);
    for (auto _ : state)
        benchmark::DoNotOptimize(store->GetInt("Parameter17"));
}
BENCHMARK(BM_PrefStoreRead);

} // namespace
