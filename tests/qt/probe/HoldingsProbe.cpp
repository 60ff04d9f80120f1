// Preloaded into the Linux program under test (LD_PRELOAD) to tell what it holds: its live
// heap blocks, the bytes in use on its heap (glibc's mallinfo2, every arena), its widgets
// and its windows. It
// answers on a Unix socket named by ANCHORFORM_HOLDINGS_SOCKET, one line for each
// connection; without that variable it does nothing. The counts are taken on the program's
// own thread, between two events, so no layout is half done when they are read.
#include <QApplication>
#include <QPixmapCache>
#include <QWindow>
#include <malloc.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <thread>

// The program's live heap blocks, counted as they are made and freed: this library comes
// first in the search order, so its malloc and free are the ones every other library calls.
// They hand the work on to glibc's own entry points.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);
void __libc_free(void* block);
}

namespace {
std::atomic<long long> liveBlocks{0};
void* Made(void* block) {
    if (block) liveBlocks.fetch_add(1, std::memory_order_relaxed);
    return block;
}
}  // namespace

extern "C" {
void* malloc(std::size_t size) { return Made(__libc_malloc(size)); }
void* calloc(std::size_t count, std::size_t size) { return Made(__libc_calloc(count, size)); }
void* memalign(std::size_t alignment, std::size_t size) { return Made(__libc_memalign(alignment, size)); }
void* aligned_alloc(std::size_t alignment, std::size_t size) { return Made(__libc_memalign(alignment, size)); }
void* valloc(std::size_t size) { return Made(__libc_valloc(size)); }
void* pvalloc(std::size_t size) { return Made(__libc_pvalloc(size)); }
int posix_memalign(void** block, std::size_t alignment, std::size_t size) {
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* made = Made(__libc_memalign(alignment, size));
    if (!made) return ENOMEM;
    *block = made;
    return 0;
}
void* realloc(void* block, std::size_t size) {
    if (!block) return Made(__libc_realloc(block, size));
    void* moved = __libc_realloc(block, size);
    // realloc(p, 0) frees the block and returns null; a failed realloc keeps it.
    if (!moved && size == 0) liveBlocks.fetch_sub(1, std::memory_order_relaxed);
    return moved;
}
void free(void* block) {
    if (block) liveBlocks.fetch_sub(1, std::memory_order_relaxed);
    __libc_free(block);
}
}

namespace {

std::string Holdings() {
    auto answer = std::make_shared<std::promise<std::string>>();
    std::future<std::string> result = answer->get_future();
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return "none\n";
    QMetaObject::invokeMethod(app, [answer] {
        QPixmapCache::clear();
        const struct mallinfo2 heap = mallinfo2();
        answer->set_value("blocks " + std::to_string(liveBlocks.load()) + " heap " + std::to_string(heap.uordblks + heap.hblkhd) + " widgets " +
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
