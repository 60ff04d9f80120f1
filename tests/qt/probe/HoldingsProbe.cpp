// Preloaded into the Linux program under test (LD_PRELOAD) to tell what it holds: the bytes
// in use on its heap (glibc's mallinfo2, every arena), its widgets and its windows. It
// answers on a Unix socket named by ANCHORFORM_HOLDINGS_SOCKET, one line for each
// connection; without that variable it does nothing. The counts are taken on the program's
// own thread, between two events, so no layout is half done when they are read.
#include <QApplication>
#include <QWindow>
#include <malloc.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <thread>

namespace {

std::string Holdings() {
    auto answer = std::make_shared<std::promise<std::string>>();
    std::future<std::string> result = answer->get_future();
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return "none\n";
    QMetaObject::invokeMethod(app, [answer] {
        const struct mallinfo2 heap = mallinfo2();
        answer->set_value("heap " + std::to_string(heap.uordblks + heap.hblkhd) + " widgets " +
                          std::to_string(QApplication::allWidgets().size()) + " windows " +
                          std::to_string(QGuiApplication::allWindows().size()) + "\n");
    }, Qt::QueuedConnection);
    if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return "busy\n";
    return result.get();
}

void Serve(int listener) {
    for (;;) {
        const int client = accept(listener, nullptr, nullptr);
        if (client < 0) continue;
        char request = 0;
        if (read(client, &request, 1) == 1) {
            const std::string line = Holdings();
            [[maybe_unused]] const ssize_t written = write(client, line.data(), line.size());
        }
        close(client);
    }
}

struct Listener {
    Listener() {
        const char* path = std::getenv("ANCHORFORM_HOLDINGS_SOCKET");
        if (!path || std::strlen(path) >= sizeof(sockaddr_un::sun_path)) return;
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, path);
        unlink(path);
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 1) != 0) return;
        // Ends with the process.
        std::thread(Serve, fd).detach();
    }
} listener;

}  // namespace
