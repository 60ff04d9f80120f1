// The program where its display cannot be reached: a message on the standard error naming
// the display tried, and an end with 0, not Qt's abort; and a Wayland display that does not
// answer beside an X display that does, where the program runs on X11.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Driver.h"

using namespace xdriver;
namespace fs = std::filesystem;

namespace {

// A Wayland socket whose compositor has gone: the file is there, nobody listens on it.
void MakeDeadSocket(const fs::path& file) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, file.c_str(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0) << std::strerror(errno);
    close(fd);
}

struct Unreachable {
    const char* what;
    std::vector<std::string> variables;  // NAME=VALUE; XDG_RUNTIME_DIR is the test's folder
    const char* message;
};

TEST(Display, UnreachableIsNamedOnStandardErrorAndTheProgramEndsWithZero) {
    // No server may hold the display number the first case names.
    ASSERT_FALSE(fs::exists("/tmp/.X999-lock")) << "an X server holds :999 on this machine";
    const Unreachable cases[] = {
        {"no display set", {}, "AnchorForm: Cannot open the display: DISPLAY is not set.\n"},
        {"an X display without a server", {"DISPLAY=:999"},
         "AnchorForm: Cannot open the display: the X display :999 does not answer.\n"},
        {"Wayland asked for, no compositor", {"QT_QPA_PLATFORM=wayland"},
         "AnchorForm: Cannot open the display: the Wayland display wayland-0 does not answer.\n"},
        {"a dead Wayland socket and an X display without a server", {"WAYLAND_DISPLAY=wayland-gone", "DISPLAY=:999"},
         "AnchorForm: Cannot open the display: the Wayland display wayland-gone does not answer; the X display :999 "
         "does not answer.\n"},
    };
    for (const Unreachable& c : cases) {
        SCOPED_TRACE(c.what);
        const TemporaryFolder folder("anchorform-display");
        MakeDeadSocket(folder.Path / "wayland-gone");
        std::vector<std::string> command = {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "WAYLAND_SOCKET",
                                            "-u", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR=" + folder.Path.string()};
        command.insert(command.end(), c.variables.begin(), c.variables.end());
        command.push_back(ANCHORFORM_PROGRAM);
        const fs::path log = folder.Path / "program.log";
        Process program(command, {}, log);
        // Its exit code, not 128 + SIGABRT: no abort, no core.
        EXPECT_EQ(program.WaitForExit(kStartPatience), 0) << ReadFile(log);
        const std::string said = ReadFile(log);
        EXPECT_NE(said.find(c.message), std::string::npos) << said;
        EXPECT_EQ(said.find("Reinstalling"), std::string::npos) << said;
    }
}

// Qt passes over a Wayland display that does not answer to the X display that does.
TEST(Display, ADeadWaylandSocketFallsBackToX11) {
    Session session{96};
    MakeDeadSocket(session.WorkDir() / "wayland-gone");
    RunningForm form(session, ANCHORFORM_PROGRAM,
                     {{"WAYLAND_DISPLAY", "wayland-gone"}, {"XDG_RUNTIME_DIR", session.WorkDir().string()}});
    EXPECT_EQ(form.Client(), (ClientSize{554, 306}));
    EXPECT_EQ(form.Close(), 0) << form.Log();
}

}  // namespace
