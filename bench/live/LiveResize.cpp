// What a user sees while dragging a window's corner on X11: drags the window manager's frame
// corner of the one managed window with real pointer input (XTEST), out and back in small
// steps, while a second connection samples the window's client area from the screen
// (MIT-SHM) as fast as it can. Each sample is judged against the layout the window's size in
// it calls for (tests/shared/Expectations.h): the memo's far corner and the button's right
// edge at their margins, and nothing unpainted in the margins and the memo's far corner.
//
//   live_resize_x11 NAME PPI ROUNDS STEP_PX PROGRAM [ARG...]
//
// Starts PROGRAM once the window manager manages windows, and stops it by its pid at the
// end. Prints one line of figures (see Report); fails loudly, naming what it did not find.
// With LIVE_DUMP=DIR set, the first samples that do not show their size's layout are
// written there as pictures (PPM), to see what the judging saw.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/prctl.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Judging.h"
#include "LiveFigures.h"
#include "Program.h"
#include "shared/Expectations.h"
#include "shared/Wait.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using expectations::AnchoredLayout;
using expectations::ClientSize;
using expectations::FormLayout;

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

DisplayPtr Open() {
    DisplayPtr d(XOpenDisplay(nullptr));
    if (!d) throw std::runtime_error("live_resize: cannot open the display in $DISPLAY");
    return d;
}

// The one window the window manager manages: the program's form.
Window ManagedWindow(Display* x) {
    Window found = 0;
    polling::WaitUntil(
        [&] {
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            found = 0;
            if (XGetWindowProperty(x, DefaultRootWindow(x), XInternAtom(x, "_NET_CLIENT_LIST", False), 0, 64, False,
                                   XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
                data && count >= 1)
                found = reinterpret_cast<unsigned long*>(data)[count - 1];
            if (data) XFree(data);
            XWindowAttributes a{};
            return found && XGetWindowAttributes(x, found, &a) && a.map_state == IsViewable;
        },
        60s, 50ms);
    if (!found) throw std::runtime_error("live_resize: no managed, viewable window within 60 s");
    return found;
}

// The window manager's frame around the form: its ancestor just below the root.
Window FrameOf(Display* x, Window w) {
    for (;;) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(x, w, &root, &parent, &children, &n)) throw std::runtime_error("live_resize: window gone");
        if (children) XFree(children);
        if (parent == root) return w;
        w = parent;
    }
}

struct Geometry {
    int X = 0, Y = 0;  // on the root
    ClientSize Size;
    bool operator==(const Geometry&) const = default;
};

Geometry GeometryOf(Display* x, Window w) {
    Window root = 0, child = 0;
    int gx = 0, gy = 0, rx = 0, ry = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    if (!XGetGeometry(x, w, &root, &gx, &gy, &width, &height, &border, &depth)) return {};
    XTranslateCoordinates(x, w, root, 0, 0, &rx, &ry, &child);
    return {rx, ry, {static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)}};
}

// The screen's pixels of a rectangle, through shared memory.
class ShmCapture {
public:
    ShmCapture(Display* x, int width, int height) : x_(x) {
        if (!XShmQueryExtension(x)) throw std::runtime_error("live_resize: the X server has no MIT-SHM");
        const int screen = DefaultScreen(x);
        image_ = XShmCreateImage(x, DefaultVisual(x, screen), static_cast<unsigned>(DefaultDepth(x, screen)), ZPixmap,
                                 nullptr, &info_, static_cast<unsigned>(width), static_cast<unsigned>(height));
        if (!image_ || image_->bits_per_pixel != 32) throw std::runtime_error("live_resize: wants a 32-bit screen");
        info_.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image_->bytes_per_line) * image_->height, IPC_CREAT | 0600);
        if (info_.shmid < 0) throw std::runtime_error("live_resize: shmget failed");
        info_.shmaddr = image_->data = static_cast<char*>(shmat(info_.shmid, nullptr, 0));
        info_.readOnly = False;
        XShmAttach(x, &info_);
        XSync(x, False);
        shmctl(info_.shmid, IPC_RMID, nullptr);  // gone once both sides detach
    }
    ~ShmCapture() {
        XShmDetach(x_, &info_);
        XSync(x_, False);
        XDestroyImage(image_);
        shmdt(info_.shmaddr);
    }
    ShmCapture(const ShmCapture&) = delete;
    ShmCapture& operator=(const ShmCapture&) = delete;

    bool Take(int left, int top) {
        return XShmGetImage(x_, DefaultRootWindow(x_), image_, left, top, AllPlanes) != 0;
    }
    std::uint32_t At(int px, int py) const {
        if (px < 0 || py < 0 || px >= image_->width || py >= image_->height) return 0xFF000000u;  // outside: never a colour
        return reinterpret_cast<const std::uint32_t*>(image_->data + static_cast<std::ptrdiff_t>(py) * image_->bytes_per_line)[px] &
               0xFFFFFFu;
    }
    void Write(const std::string& file, ClientSize size) const {
        std::ofstream out(file, std::ios::binary);
        out << "P6\n" << size.Width << " " << size.Height << "\n255\n";
        for (int py = 0; py < size.Height; ++py)
            for (int px = 0; px < size.Width; ++px) {
                const std::uint32_t v = At(px, py);
                const char rgb[3] = {static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
                out.write(rgb, 3);
            }
    }
    int Width() const { return image_->width; }
    int Height() const { return image_->height; }

private:
    Display* x_;
    XShmSegmentInfo info_{};
    XImage* image_ = nullptr;
};

// Samples the window's client area on a connection of its own until told to stop.
class Sampler {
public:
    Sampler(Window form, int ppi, ClientSize largest) : x_(Open()), form_(form), ppi_(ppi),
          capture_(x_.get(), largest.Width, largest.Height) {}

    // Waits until the window shows the layout of its size, and learns its colours from it.
    void Settle() {
        std::string last;
        const bool settled = polling::WaitUntil(
            [&] {
                const Geometry g = GeometryOf(x_.get(), form_);
                if (g.Size.Width > capture_.Width() || g.Size.Height > capture_.Height()) {
                    last = "window larger than the capture";
                    return false;
                }
                if (!capture_.Take(g.X, g.Y)) return false;
                const FormLayout l = AnchoredLayout(g.Size, ppi_);
                const Palette p = Learn(capture_, g.Size, l, ppi_);
                const Edges found = FoundEdges(capture_, g.Size, l, p, ppi_);
                last = "client " + std::to_string(g.Size.Width) + "x" + std::to_string(g.Size.Height) + ": expected " +
                       Describe(ExpectedEdges(l)) + "; found " + Describe(found);
                if (found != ExpectedEdges(l)) return false;
                palette_ = p;
                return true;
            },
            20s, 50ms);
        if (!settled) throw std::runtime_error("live_resize: the window never showed its layout (" + last + ")");
    }

    // One sample: the window's size before and after the picture; a sample whose size
    // changed while it was taken is dropped.
    void SampleUntil(const std::atomic<bool>& stop, std::vector<Sample>& out) {
        while (!stop.load()) {
            const Geometry before = GeometryOf(x_.get(), form_);
            const auto start = Clock::now();
            const bool taken = capture_.Take(before.X, before.Y);
            const auto end = Clock::now();
            const Geometry after = GeometryOf(x_.get(), form_);
            if (!taken || !(before == after) || before.Size.Width > capture_.Width() ||
                before.Size.Height > capture_.Height())
                continue;
            Sample s;
            s.Time = start + (end - start) / 2;
            s.Size = before.Size;
            const FormLayout l = AnchoredLayout(s.Size, ppi_);
            s.Unpainted = Unpainted(capture_, s.Size, l, palette_, ppi_);
            s.Drawn = !s.Unpainted && FoundEdges(capture_, s.Size, l, palette_, ppi_) == ExpectedEdges(l);
            out.push_back(s);
            if (!s.Drawn && dumpDir_ && dumped_ < 12)
                capture_.Write(std::string(dumpDir_) + "/" + std::to_string(dumped_++) + (s.Unpainted ? "-unpainted" : "-stale") +
                                   "-" + std::to_string(s.Size.Width) + "x" + std::to_string(s.Size.Height) + ".ppm",
                               s.Size);
            std::this_thread::sleep_for(100us);  // the others' turn at the server
        }
    }

private:
    DisplayPtr x_;
    Window form_;
    int ppi_;
    ShmCapture capture_;
    Palette palette_;
    const char* dumpDir_ = std::getenv("LIVE_DUMP");
    int dumped_ = 0;
};

// The window manager takes map requests only once it has started: a window it has managed
// shows that it does (one mapped earlier stays unmapped for good).
void WaitUntilTheWindowManagerManages(Display* x) {
    const Atom wmState = XInternAtom(x, "WM_STATE", False);
    const Window probe = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 10, 10, 0, 0, 0);
    bool managed = false;
    const auto deadline = Clock::now() + 30s;
    while (!managed && Clock::now() < deadline) {
        XMapWindow(x, probe);  // again each round: a request dropped while starting asks nothing any more
        XSync(x, False);
        managed = polling::WaitUntil(
            [&] {
                Atom type = None;
                int format = 0;
                unsigned long count = 0, after = 0;
                unsigned char* data = nullptr;
                const bool has = XGetWindowProperty(x, probe, wmState, 0, 2, False, wmState, &type, &format, &count, &after,
                                                    &data) == Success && count > 0;
                if (data) XFree(data);
                return has;
            },
            2s);
    }
    XDestroyWindow(x, probe);
    XSync(x, False);
    if (!managed) throw std::runtime_error("live_resize: the window manager never managed a window");
}

void Press(Display* x, bool down) {
    XTestFakeButtonEvent(x, 1, down ? True : False, CurrentTime);
    XFlush(x);
}

void MoveTo(Display* x, int px, int py) {
    XTestFakeMotionEvent(x, DefaultScreen(x), px, py, CurrentTime);
    XFlush(x);
}

}  // namespace

int main(int argc, char** argv) try {
    if (argc < 6) {
        std::fprintf(stderr, "usage: live_resize_x11 NAME PPI ROUNDS STEP_PX PROGRAM [ARG...]\n");
        return 2;
    }
    const std::string name = argv[1];
    const int ppi = std::atoi(argv[2]), rounds = std::atoi(argv[3]), step = std::atoi(argv[4]);
    constexpr int kSteps = 6;
    constexpr auto kStepPeriod = 16ms;
    XInitThreads();
    XSetErrorHandler(&IgnoreErrors);
    DisplayPtr x = Open();
    WaitUntilTheWindowManagerManages(x.get());
    const live::Program program("live_resize", argv + 5);
    const Window form = ManagedWindow(x.get());
    const Window frame = FrameOf(x.get(), form);

    const Geometry start = GeometryOf(x.get(), form);
    const int slack = kSteps * step + 32;
    Sampler sampler(form, ppi, {start.Size.Width + slack, start.Size.Height + slack});
    sampler.Settle();

    std::vector<Sample> samples;
    samples.reserve(1 << 20);
    for (int round = 0; round < rounds; ++round) {
        const Geometry f = GeometryOf(x.get(), frame);
        // The frame's lower-right corner, one pixel in: the window manager's resize grip.
        const int gripX = f.X + f.Size.Width - 2, gripY = f.Y + f.Size.Height - 2;
        MoveTo(x.get(), gripX, gripY);
        std::this_thread::sleep_for(50ms);
        std::atomic<bool> stop{false};
        std::vector<Sample> taken;
        std::thread sampling([&] { sampler.SampleUntil(stop, taken); });
        Press(x.get(), true);
        auto next = Clock::now();
        for (int i = 1; i <= 2 * kSteps; ++i) {
            next += kStepPeriod;
            std::this_thread::sleep_until(next);
            const int d = (i <= kSteps ? i : 2 * kSteps - i) * step;
            MoveTo(x.get(), gripX + d, gripY + d);
        }
        next += kStepPeriod;
        std::this_thread::sleep_until(next);
        Press(x.get(), false);
        // The last size's drawing, and a late program's catching up, are part of the drag.
        std::this_thread::sleep_for(150ms);
        stop = true;
        sampling.join();
        std::set<std::pair<int, int>> sizes;
        for (Sample& s : taken) {
            s.Round = round;
            sizes.insert({s.Size.Width, s.Size.Height});
        }
        if (sizes.size() < 2)
            throw std::runtime_error("live_resize: dragging the frame's corner at " + std::to_string(gripX) + "," +
                                     std::to_string(gripY) + " did not resize the window");
        samples.insert(samples.end(), taken.begin(), taken.end());
        sampler.Settle();
    }
    std::printf("%s\n", Report(name, samples).c_str());
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
}
