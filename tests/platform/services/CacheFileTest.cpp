#include "platform/services/CacheFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

using namespace tsuzuri;
namespace fs = std::filesystem;

namespace {

class CacheFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("tsuzuri-cache-file-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
};

// The read is sized by the file, not by the cap: every size around the cap
// and around the first buffer's end reads whole or not at all.
TEST_F(CacheFileTest, ReadsAFileWholeUpToTheCapAndNothingPastIt) {
    constexpr size_t Cap = 64;
    struct Case {
        size_t size;
        bool read;
    } cases[] = {{0, true},  {1, true},   {2, true},    {63, true},
                 {64, true}, {65, false}, {4096, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const fs::path file = dir / std::to_string(c.size);
        std::string bytes;
        for (size_t i = 0; i < c.size; ++i)
            bytes += static_cast<char>(i * 7 % 251); // NULs and every kind of byte
        std::ofstream(file, std::ios::binary) << bytes;
        const std::optional<std::string> text = ReadCacheFile(file, Cap);
        ASSERT_EQ(text.has_value(), c.read);
        if (c.read) {
            EXPECT_EQ(*text, bytes);
        }
    }
}

// What is no regular file is never read; a FIFO is not even opened (an open
// for reading would wait for a writer that never comes).
TEST_F(CacheFileTest, ReadsNothingFromWhatIsNoRegularFile) {
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_directories(dir / "folder");
    fs::create_symlink(dir / "missing", dir / "dangling");
    for (const char* name : {"missing", "fifo", "folder", "dangling"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ReadCacheFile(dir / name, 1024).has_value());
    }
}

} // namespace
