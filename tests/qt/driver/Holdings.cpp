// What the program holds, asked of the holdings probe over its socket.
#include "Holdings.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <ostream>
#include <sstream>
#include <stdexcept>

namespace xdriver {

// Asks a probe inside the program under test, over a Unix socket, for its heap, widget and window
// counts, and compares two such readings. One request byte is sent, and the answer is gathered
// until the stream ends, then parsed as label and number pairs. Any failure to get the counts is
// thrown, so a caller never mistakes it for zero holdings.
ProgramHoldings HoldingsOf(const std::filesystem::path& socketPath) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket failed");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = socketPath.string();
    // Leaves room for the terminating null: where sun_path has 108 bytes, as on Linux, 107
    // characters fit and 108 are refused.
    if (path.size() >= sizeof address.sun_path) throw std::runtime_error("socket path too long: " + path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    std::string answer;
    const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (connected && write(fd, "?", 1) == 1) {
        // Bounded: the probe answers within its own ten seconds, or not at all.
        pollfd wait{fd, POLLIN, 0};
        char buffer[256];
        // The answer may arrive in pieces. The limit applies to each wait, and end of stream, an
        // error or silence ends the loop.
        while (poll(&wait, 1, 15000) == 1) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0) break;
            answer.append(buffer, static_cast<std::size_t>(n));
        }
    }
    // Closed before parsing, so the throw below does not leak the descriptor.
    close(fd);
    std::istringstream in(answer);
    std::string blocks, heap, widgets, windows;
    ProgramHoldings h;
    if (!(in >> blocks >> h.HeapBlocks >> heap >> h.HeapBytes >> widgets >> h.Widgets >> windows >> h.Windows) || blocks != "blocks")
        throw std::runtime_error("the holdings probe gave no count (" + (connected ? "answer '" + answer + "'" : "no connection") + ")");
    return h;
}

std::vector<std::string> Grown(const ProgramHoldings& before, const ProgramHoldings& after, std::int64_t heapBlockSlack) {
    std::vector<std::string> grown;
    auto check = [&](const char* what, std::int64_t from, std::int64_t to, std::int64_t slack) {
        // Growth equal to the slack still passes: from 100 with slack 5, 105 is accepted and 106
        // reported.
        if (to > from + slack) grown.push_back(std::string(what) + ": " + std::to_string(from) + " -> " + std::to_string(to));
    };
    check("heap blocks", before.HeapBlocks, after.HeapBlocks, heapBlockSlack);
    check("widgets", before.Widgets, after.Widgets, 0);
    check("windows", before.Windows, after.Windows, 0);
    return grown;
}

std::ostream& operator<<(std::ostream& out, const ProgramHoldings& h) {
    return out << "heap " << h.HeapBlocks << " blocks, " << h.HeapBytes << " bytes in use, widgets " << h.Widgets << ", windows " << h.Windows;
}

}  // namespace xdriver
