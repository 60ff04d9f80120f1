/*
 * Talks to a running sway in two separate ways: requests answered in JSON over one socket
 * connection, and pictures of screen regions read from a grim child process. Each request is
 * written whole and its answer read whole before the call returns, so one connection carries one
 * exchange at a time. A broken connection throws, while a failed capture comes back as an empty
 * optional, which a caller can simply retry.
 */
#pragma once
// What the Wayland benchmarks ask of a headless sway: its IPC socket (SWAYSOCK), and the frames
// it shows, captured by screencopy (grim) in device pixels.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace live {

using nlohmann::json;

// sway's IPC: "i3-ipc", the payload's length and the message's type, then the payload.
class SwayIpc {
public:
    explicit SwayIpc(std::string who) : who_(std::move(who)) {
        const char* path = std::getenv("SWAYSOCK");
        if (!path) throw std::runtime_error(who_ + ": SWAYSOCK is not set");
        fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strncpy(a.sun_path, path, sizeof a.sun_path - 1);
        if (connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
            throw std::runtime_error(std::string("live_resize_wayland: cannot reach sway at ") + path);
    }
    ~SwayIpc() { close(fd_); }
    SwayIpc(const SwayIpc&) = delete;
    SwayIpc& operator=(const SwayIpc&) = delete;

    // Both header numbers go out in the machine's own byte order, so an empty payload still sends
    // 14 bytes: 6 of magic, 4 of length, 4 of type.
    json Ask(std::uint32_t type, const std::string& payload) {
        std::string message = "i3-ipc";
        const std::uint32_t header[2] = {static_cast<std::uint32_t>(payload.size()), type};
        message.append(reinterpret_cast<const char*>(header), sizeof header);
        message += payload;
        Write(message);
        // The answer opens with the same 14 bytes. Its length sits at offset 6, just after the
        // magic, and says how much to read next; the type behind it is not looked at.
        std::string head = Read(14);
        std::uint32_t length = 0;
        std::memcpy(&length, head.data() + 6, 4);
        return json::parse(Read(length));
    }
    // Only the first result in the answer is checked, so pass one command per call.
    void Command(const std::string& command) {
        const json answer = Ask(0, command);
        if (!answer.is_array() || answer.empty() || !answer[0].value("success", false))
            throw std::runtime_error(who_ + ": sway refused '" + command + "': " + answer.dump());
    }

private:
    void Write(const std::string& s) {
        // A stream socket may take or give fewer bytes than asked, hence the loop on what is left.
        for (std::size_t done = 0; done < s.size();) {
            const ssize_t n = write(fd_, s.data() + done, s.size() - done);
            if (n <= 0) throw std::runtime_error(who_ + ": sway's socket closed");
            done += static_cast<std::size_t>(n);
        }
    }
    std::string Read(std::size_t size) {
        std::string s(size, '\0');
        for (std::size_t done = 0; done < size;) {
            const ssize_t n = read(fd_, s.data() + done, size - done);
            if (n <= 0) throw std::runtime_error(who_ + ": sway's socket closed");
            done += static_cast<std::size_t>(n);
        }
        return s;
    }
    std::string who_;
    int fd_ = -1;
};

// A frame sway shows, from screencopy: grim's picture of a region, in device pixels.
struct Frame {
    int Width = 0, Height = 0;
    std::vector<unsigned char> Rgb;
    // Outside the frame the top byte is 0xFF, which no real pixel has. In a frame 4 wide, pixel
    // (1, 2) starts at byte (2 * 4 + 1) * 3 = 27.
    std::uint32_t At(int x, int y) const {
        if (x < 0 || y < 0 || x >= Width || y >= Height) return 0xFF000000u;
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x)) * 3;
        return static_cast<std::uint32_t>(Rgb[i]) << 16 | static_cast<std::uint32_t>(Rgb[i + 1]) << 8 | Rgb[i + 2];
    }
};

// The region at `x`, `y` of `logicalWidth` x `logicalHeight` in the desktop's logical pixels.
inline std::optional<Frame> Capture(int x, int y, int logicalWidth, int logicalHeight) {
    const std::string command = "grim -t ppm -g '" + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(logicalWidth) + "x" +
                                std::to_string(logicalHeight) + "' -";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    Frame f;
    int max = 0;
    // The fgetc eats the one whitespace byte between the header and the pixels; left in, it would
    // shift every colour by a byte.
    const bool header = std::fscanf(pipe, "P6 %d %d %d", &f.Width, &f.Height, &max) == 3 && std::fgetc(pipe) != EOF;
    if (header && f.Width > 0 && f.Height > 0) {
        f.Rgb.resize(static_cast<std::size_t>(f.Width) * static_cast<std::size_t>(f.Height) * 3);
        // A short picture is marked by a zero width instead of returning here, so that pclose
        // still reaps the child.
        if (std::fread(f.Rgb.data(), 1, f.Rgb.size(), pipe) != f.Rgb.size()) f.Width = 0;
    }
    const int status = pclose(pipe);
    if (!header || f.Width == 0 || status != 0) return std::nullopt;
    return f;
}

}  // namespace live
