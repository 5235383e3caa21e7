// The environment the window's video start runs in: a session bus that
// exists is still found (the screen saver's inhibition goes through it),
// D-Bus's fork of dbus-launch is left out only where it cannot find one, no
// compose table is parsed unless the user names one, and everything is as
// it was afterwards.
#include "platform/window/WindowPlatform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace tsuzuri;
namespace fs = std::filesystem;

namespace {

// SetUp saves these and TearDown puts them back, matched by index with saved_. A variable that a
// test changes has to be listed here, or its new value stays set for the tests that follow in the
// same process.
constexpr const char* Names[] = {"DBUS_SESSION_BUS_ADDRESS", "XCOMPOSEFILE", "XDG_RUNTIME_DIR",
                                 "PATH"};

// Keeps an unset variable (nullopt) apart from one set to an empty string, which a plain string
// could not do.
std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

void setVariable(const char* name, const std::optional<std::string>& value) {
    if (value)
        ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
}

class VideoStartEnvironmentTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (size_t i = 0; i < std::size(Names); ++i)
            saved_[i] = variable(Names[i]);
        // The process id and the test's name keep runs that go on side by side out of each other's
        // folder.
        dir_ = fs::temp_directory_path() /
               ("tsuzuri-video-env-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "bin");
        fs::create_directories(dir_ / "runtime");
    }
    void TearDown() override {
        for (size_t i = 0; i < std::size(Names); ++i)
            setVariable(Names[i], saved_[i]);
        fs::remove_all(dir_);
    }

    // A dbus-launch that may be run, in the test's own PATH folder.
    void installDbusLaunch() {
        const fs::path program = dir_ / "bin" / "dbus-launch";
        // The temporary stream closes at the end of this statement, so the script is completely
        // written before it is made executable.
        std::ofstream(program) << "#!/bin/sh\nexit 1\n";
        ::chmod(program.c_str(), 0755);
    }
    // A listening socket where a systemd session keeps the user's bus.
    void makeUserBus() {
        const std::string path = (dir_ / "runtime" / "bus").string();
        socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(socket_, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Strictly less, so that at least one zero byte of the cleared address is left after the
        // path to end it.
        ASSERT_LT(path.size(), sizeof(address.sun_path));
        path.copy(address.sun_path, path.size());
        // Binding is what creates the socket's file at the path.
        ASSERT_EQ(::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    }
    // Closes the socket of the last case that made one; the loop in the test closes those of
    // earlier cases.
    ~VideoStartEnvironmentTest() override {
        if (socket_ >= 0) ::close(socket_);
    }

    fs::path dir_;
    int socket_ = -1;

private:
    std::optional<std::string> saved_[std::size(Names)];
};

} // namespace

TEST_F(VideoStartEnvironmentTest, LeavesOutOnlyWhatCannotBeFoundAndPutsEverythingBack) {
    const std::optional<std::string> none;
    const std::string noBus = VideoStartEnvironment::NoSessionBus;
    const struct {
        const char* name;
        std::optional<std::string> busAddress, composeFile;
        bool dbusLaunch, userBus;
        // While the video starts:
        std::optional<std::string> busDuring, composeDuring;
    } cases[] = {
        {"nothing there", none, none, false, false, noBus, "/dev/null"},
        {"an announced bus", "unix:path=/run/user/1000/bus", none, false, false,
         "unix:path=/run/user/1000/bus", "/dev/null"},
        {"the user's bus socket", none, none, false, true, none, "/dev/null"},
        {"dbus-launch can look for a bus", none, none, true, false, none, "/dev/null"},
        {"an empty address is none", "", none, false, false, noBus, "/dev/null"},
        {"the user's compose table", none, "/home/reader/.XCompose", false, false, noBus,
         "/home/reader/.XCompose"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so a dbus-launch from the case before has to go. PATH is
        // only this folder, which keeps a dbus-launch installed on the system from being found.
        fs::remove_all(dir_ / "bin");
        fs::create_directories(dir_ / "bin");
        // Closing a socket leaves its file behind, and a later bind to the same path would fail on
        // it.
        fs::remove(dir_ / "runtime" / "bus");
        if (socket_ >= 0) ::close(socket_);
        // Marks the descriptor as closed, so that neither the next case nor the destructor closes
        // it again.
        socket_ = -1;
        if (c.dbusLaunch) installDbusLaunch();
        if (c.userBus) makeUserBus();
        ::setenv("PATH", (dir_ / "bin").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (dir_ / "runtime").c_str(), 1);
        setVariable("DBUS_SESSION_BUS_ADDRESS", c.busAddress);
        setVariable("XCOMPOSEFILE", c.composeFile);
        {
            // The block bounds the object's life: the changes are checked while it exists, and its
            // end must have undone them before the checks below.
            VideoStartEnvironment environment;
            // A case without busDuring expects the address untouched: "the user's bus socket" has
            // neither value, so the variable must still be unset here, while "nothing there" must
            // read NoSessionBus.
            EXPECT_EQ(variable("DBUS_SESSION_BUS_ADDRESS"),
                      c.busDuring ? c.busDuring : c.busAddress);
            EXPECT_EQ(variable("XCOMPOSEFILE"), c.composeDuring);
        }
        // Compared as optionals, so the case that began with an empty address must get the empty
        // string back, not an unset variable.
        EXPECT_EQ(variable("DBUS_SESSION_BUS_ADDRESS"), c.busAddress);
        EXPECT_EQ(variable("XCOMPOSEFILE"), c.composeFile);
    }
}
