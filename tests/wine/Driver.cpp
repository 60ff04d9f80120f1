/*
 * Starts a program as a child process, finds its windows from outside, and reads, moves and closes
 * them for the tests. Queries sent to a window go through SendBounded, whose time limit keeps a
 * hung program from holding the test. What another process cannot see, such as a font's
 * description or heap counts, is asked through Probe, which loads a DLL into the program, runs
 * RunProbe there on a remote thread and copies a request block in and back out. RunningForm builds
 * on this: it launches the program, waits for the form and its three controls, and owns the
 * process, which is killed if it still runs on destruction.
 */
#include "Driver.h"

#include "probe/ProbeRequest.h"

#include <psapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <future>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <thread>

namespace driver {

namespace {

// Reads the calling thread's last error, so it has to be called on the thread where the call
// failed, before another API call overwrites the value.
std::runtime_error LastError(std::string_view what) {
    return std::runtime_error(std::string(what) + " failed, error " + std::to_string(GetLastError()));
}

// The count is taken as milliseconds. A negative duration would wrap to a huge wait, and -1 would
// become INFINITE.
DWORD Millis(Duration d) { return static_cast<DWORD>(d.count()); }

}  // namespace

// ---- Process ----

Process Process::Launch(const std::wstring& exe, std::optional<WORD> showCommand,
                        const std::function<void(const Process&)>& beforeItRuns) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (showCommand) {
        // Without this flag Windows ignores wShowWindow, so a caller that gives no show command
        // gets the program's default.
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = *showCommand;
    }
    // Quoted so that a path with spaces stays one argument, and kept in a named string because
    // CreateProcessW may write into the command line buffer.
    std::wstring commandLine = L"\"" + exe + L"\"";
    PROCESS_INFORMATION info{};
    // With a callback the main thread is created suspended, so the callback finishes before the
    // program's entry point is reached.
    const DWORD flags = beforeItRuns ? CREATE_SUSPENDED : 0;
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr, &startup, &info))
        throw LastError("CreateProcessW " + Narrow(exe));
    // From here the Process owns both handles. If the callback or ResumeThread fails, the
    // exception destroys p, and its destructor ends the suspended program instead of leaving it
    // behind.
    Process p;
    p.process_.Reset(info.hProcess);
    p.thread_.Reset(info.hThread);
    p.id_ = info.dwProcessId;
    if (beforeItRuns) {
        beforeItRuns(p);
        if (ResumeThread(info.hThread) == static_cast<DWORD>(-1)) throw LastError("ResumeThread");
    }
    // Not an error when it times out: a program stuck before its loop shows up as a missing
    // window, which the test reports better.
    WaitForInputIdle(info.hProcess, Millis(kPatience));
    return p;
}

Process::~Process() { Kill(); }

// A process handle becomes signalled when the process ends, so a wait of zero that times out means
// it is still running. An empty handle or a failed wait counts as not running.
bool Process::Running() const { return process_ && WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT; }

// Gives nullopt on a timeout, on an empty handle and on a failed query; a limit of zero just
// polls. The code is read after the handle is signalled, so STILL_ACTIVE cannot be mistaken for a
// real exit code.
std::optional<DWORD> Process::WaitForExit(Duration limit) const {
    if (!process_ || WaitForSingleObject(process_.Get(), Millis(limit)) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    if (!GetExitCodeProcess(process_.Get(), &code)) return std::nullopt;
    return code;
}

void Process::Kill() {
    if (!Running()) return;
    TerminateProcess(process_.Get(), 0xDEAD);
    // TerminateProcess returns before the process is gone, so this waits until its windows and
    // files are released, within the usual patience.
    WaitForSingleObject(process_.Get(), Millis(kPatience));
}

std::vector<HWND> Process::TopLevelWindows() const {
    struct Search {
        DWORD pid;
        std::vector<HWND> found;
    } search{id_, {}};
    // The callback captures nothing, as a plain function pointer requires; its state travels
    // through the LPARAM. EnumWindows calls it before returning, so the local struct outlives its
    // use.
    EnumWindows(
        [](HWND w, LPARAM l) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(l);
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            if (pid == s.pid) s.found.push_back(w);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND Process::WaitForWindow(std::wstring_view className, bool visible, Duration limit) const {
    HWND found = nullptr;
    WaitUntil(
        [&] {
            for (HWND w : TopLevelWindows()) {
                if (ClassName(w) == className && (!visible || IsWindowVisible(w))) {
                    found = w;
                    return true;
                }
            }
            // Ends the polling early once the program has exited. The result is then still null,
            // so a caller cannot tell an exit from a timeout without asking Running or
            // WaitForExit.
            return !Running();
        },
        limit);
    return found;
}

// ---- reading ----

std::wstring ClassName(HWND window) {
    wchar_t name[256] = {};
    const int n = GetClassNameW(window, name, 256);
    return {name, static_cast<std::size_t>(n > 0 ? n : 0)};
}

// Nullopt means that no answer came, through a timeout or an invalid window. An answer of 0 is
// still a value, so callers test for presence and not for a nonzero result.
std::optional<LRESULT> SendBounded(HWND window, UINT message, WPARAM w, LPARAM l, Duration limit) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, message, w, l, SMTO_NORMAL, Millis(limit), &result)) return std::nullopt;
    return static_cast<LRESULT>(result);
}

std::wstring Text(HWND window) {
    const auto length = SendBounded(window, WM_GETTEXTLENGTH, 0, 0);
    if (!length) throw std::runtime_error("WM_GETTEXTLENGTH not answered");
    // One more than the length, for the terminator that WM_GETTEXT counts in its buffer size but
    // not in its result. For "OK" the length is 2, the buffer 3 and the copied count 2; the resize
    // below then drops the terminator, and also any excess if the text became shorter between the
    // two messages.
    std::wstring text(static_cast<std::size_t>(*length) + 1, L'\0');
    const auto copied = SendBounded(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    if (!copied) throw std::runtime_error("WM_GETTEXT not answered");
    text.resize(static_cast<std::size_t>(*copied));
    return text;
}

LONG_PTR Style(HWND window) { return GetWindowLongPtrW(window, GWL_STYLE); }
LONG_PTR ExStyle(HWND window) { return GetWindowLongPtrW(window, GWL_EXSTYLE); }

// Direct children from the top of the Z order down. RunningForm::Started relies on this order to
// tell the controls apart.
std::vector<HWND> Children(HWND parent) {
    std::vector<HWND> children;
    for (HWND w = GetWindow(parent, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) children.push_back(w);
    return children;
}

std::ostream& operator<<(std::ostream& out, const Bounds& b) {
    return out << "(" << b.Left << ", " << b.Top << ", " << b.Width << " x " << b.Height << ")";
}

std::ostream& operator<<(std::ostream& out, const Extent& e) { return out << e.Width << " x " << e.Height; }

Bounds BoundsInParent(HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    // Treats the rectangle as two points and maps both from the screen to the parent's client
    // area. With the client origin at screen (100, 200), a child at (110, 230) gives (10, 30), and
    // its size does not change.
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

Extent ClientSize(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    return {r.right - r.left, r.bottom - r.top};
}

Bounds WindowBounds(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// Works across processes, where GetFocus would see just the caller's own message queue. If the
// query fails the handles stay null, and so Focus returns null.
GUITHREADINFO GuiThreadInfo(HWND windowOfThread) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(windowOfThread, nullptr), &info);
    return info;
}

HWND Focus(HWND windowOfThread) { return GuiThreadInfo(windowOfThread).hwndFocus; }

// ---- the probe ----

namespace {

// Runs `work`, which reaches into another process, and gives up after `limit`. Wine carries
// out another process's VirtualAllocEx, WriteProcessMemory and CreateRemoteThread as calls
// queued to that process, and the caller waits for the answer without any limit: a program
// that never picks the call up would hold the test until the harness ends it. On giving up
// the worker is left behind, blocked; it ends with the test's process.
template <class F>
auto Bounded(const char* what, F work, Duration limit = kPatience) {
    using Result = decltype(work());
    // Shared with the worker because the worker may outlive this call: after a timeout it can
    // still set a result that nobody reads. For the same reason `work` must hold copies, not
    // references to the caller's locals.
    auto outcome = std::make_shared<std::promise<Result>>();
    std::future<Result> result = outcome->get_future();
    // Detached, since joining would bring back the unlimited wait; the future from std::async
    // would also block in its destructor.
    std::thread([outcome, work = std::move(work)]() mutable {
        try {
            if constexpr (std::is_void_v<Result>) {
                work();
                outcome->set_value();
            } else {
                outcome->set_value(work());
            }
        } catch (...) {
            // Carries an exception from the worker to result.get() in the caller; leaving the
            // thread function uncaught it would terminate the test.
            outcome->set_exception(std::current_exception());
        }
    }).detach();
    if (result.wait_for(limit) != std::future_status::ready)
        throw std::runtime_error(std::string("the program under test did not take ") + what + " within " +
                                 std::to_string(limit.count()) + " ms");
    return result.get();
}

// A block of memory in another process, released with it.
class RemoteMemory {
public:
    // The process handle is borrowed and must stay open as long as this object lives. If the
    // allocation fails, the constructor throws and the destructor does not run, so there is no
    // block to release.
    RemoteMemory(HANDLE process, std::size_t size)
        : process_(process), address_(VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)) {
        if (!address_) throw LastError("VirtualAllocEx");
    }
    // A copy would release the same remote block twice.
    RemoteMemory(const RemoteMemory&) = delete;
    RemoteMemory& operator=(const RemoteMemory&) = delete;
    ~RemoteMemory() { VirtualFreeEx(process_, address_, 0, MEM_RELEASE); }
    void* Address() const { return address_; }
    void Write(const void* data, std::size_t size) const {
        SIZE_T done = 0;
        if (!WriteProcessMemory(process_, address_, data, size, &done) || done != size) throw LastError("WriteProcessMemory");
    }
    void Read(void* data, std::size_t size) const {
        SIZE_T done = 0;
        if (!ReadProcessMemory(process_, address_, data, size, &done) || done != size) throw LastError("ReadProcessMemory");
    }

private:
    HANDLE process_;
    void* address_;
};

// Returns the thread's exit code, which has 32 bits. A module handle returned by LoadLibraryW in a
// 64-bit program arrives cut short, so RemoteProbe just compares it with 0 and takes the real base
// address from the module list.
DWORD RunRemoteThread(HANDLE process, LPTHREAD_START_ROUTINE start, void* parameter) {
    UniqueHandle thread(CreateRemoteThread(process, nullptr, 0, start, parameter, 0, nullptr));
    if (!thread) throw LastError("CreateRemoteThread");
    if (WaitForSingleObject(thread.Get(), Millis(kPatience)) != WAIT_OBJECT_0)
        throw std::runtime_error("a thread in the program under test did not finish");
    DWORD code = 0;
    GetExitCodeThread(thread.Get(), &code);
    return code;
}

LPTHREAD_START_ROUTINE AsThreadStart(FARPROC procedure) {
    // Through the one function pointer type every other converts to without complaint.
    return reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void (*)()>(procedure));
}

// RunProbe as loaded into the process: loads the probe there (again, if it is there
// already) and finds it at the same offset from the module's base as here.
LPTHREAD_START_ROUTINE RemoteProbe(HANDLE process, DWORD processId) {
    const std::wstring path = WinePath(DRIVER_PROBE_DLL);
    const HMODULE local = LoadLibraryW(path.c_str());
    if (!local) throw LastError("LoadLibraryW " + Narrow(path));
    // The DLL may be loaded at different bases in the two processes, but the distance to the
    // function is the same. Here a base of 0x10000000 with RunProbe at 0x10001500 gives 0x1500; a
    // remote base of 0x20000000 then gives 0x20001500.
    const auto offset = reinterpret_cast<std::uintptr_t>(GetProcAddress(local, "RunProbe")) - reinterpret_cast<std::uintptr_t>(local);

    // Kernel32 is at the same address in every process of a session.
    const RemoteMemory name(process, (path.size() + 1) * sizeof(wchar_t));
    name.Write(path.c_str(), (path.size() + 1) * sizeof(wchar_t));
    // LoadLibraryW takes one pointer and returns a pointer-sized value, which lets it serve as a
    // thread's start routine with the path as its parameter. The path must therefore lie in the
    // other process's memory.
    const auto loadLibrary = AsThreadStart(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "LoadLibraryW"));
    if (RunRemoteThread(process, loadLibrary, name.Address()) == 0)
        throw std::runtime_error("the program under test could not load the probe");

    UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, processId));
    if (!snapshot) throw LastError("CreateToolhelp32Snapshot");
    MODULEENTRY32W module{};
    module.dwSize = sizeof module;
    wchar_t localName[MAX_PATH] = {};
    GetModuleFileNameW(local, localName, MAX_PATH);
    const std::wstring wanted = localName;
    // Module entries carry the bare file name, so the directory is cut off. Without a separator
    // find_last_of gives npos, adding 1 wraps to 0, and the whole string is kept.
    const std::wstring baseName = wanted.substr(wanted.find_last_of(L"\\/") + 1);
    for (BOOL more = Module32FirstW(snapshot.Get(), &module); more; more = Module32NextW(snapshot.Get(), &module)) {
        if (CompareStringOrdinal(module.szModule, -1, baseName.c_str(), -1, TRUE) == CSTR_EQUAL)
            return reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<std::uintptr_t>(module.modBaseAddr) + offset);
    }
    throw std::runtime_error("the probe is not among the modules of the program under test");
}

// What a question takes besides the window.
using Asking = std::function<void(ProbeRequest&)>;

ProbeRequest ProbeUnbounded(HANDLE process, DWORD processId, ProbeQuestion question, HWND window, const Asking& asking) {
    ProbeRequest request;
    request.Question = question;
    request.Window = reinterpret_cast<std::uintptr_t>(window);
    if (asking) asking(request);
    const RemoteMemory block(process, sizeof request);
    block.Write(&request, sizeof request);
    const DWORD code = RunRemoteThread(process, RemoteProbe(process, processId), block.Address());
    // Read back before the exit code is examined, because the messages for codes 3 and 4 quote the
    // name the probe left in the block.
    block.Read(&request, sizeof request);
    if (code == 3) throw std::runtime_error(std::string("the program makes GDI objects with ") + request.Named + ", which the probe does not count");
    if (code == 4) throw std::runtime_error(std::string("the probe cannot rewire the program's imports: ") + (*request.Named ? request.Named : "VirtualProtect") + " failed");
    if (code != 0 || !request.Answered)
        throw std::runtime_error("the probe got no answer from the window (code " + std::to_string(code) + ")");
    return request;
}

// For a failure's message: how the program under test has ended, if it has.
std::string HowItEnded(const Process& program) {
    // A limit of zero asks without waiting; a program that still runs adds nothing to the message.
    // The code is printed in hexadecimal so that an exception code such as 0xC0000005 can be
    // recognised.
    const auto ended = program.WaitForExit(Duration::zero());
    if (!ended) return "";
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(*ended));
    return std::string("; the program under test has ended, exit code ") + code;
}

// The handle, id and question are captured by value because the worker can outlive this call. Each
// question runs two remote threads, one to load the DLL and one for RunProbe, each with up to
// kPatience, so the outer limit of three lets their own, more exact errors come first.
ProbeRequest Probe(const Process& owner, ProbeQuestion question, HWND window = nullptr, Asking asking = {}) {
    try {
        // The probe's own patience with a window, the loading and the counting besides.
        return Bounded("the probe", [process = owner.Handle(), id = owner.Id(), question, window, asking] {
            return ProbeUnbounded(process, id, question, window, asking);
        }, 3 * kPatience);
    } catch (const std::exception& e) {
        // A program that has died under the probe fails every reach into it: say so.
        throw std::runtime_error(e.what() + HowItEnded(owner));
    }
}

// EnumChildWindows descends into nested children by itself, so each top-level window adds one plus
// all its descendants.
std::int64_t WindowsOf(const Process& process) {
    std::int64_t windows = 0;
    for (HWND top : process.TopLevelWindows()) {
        ++windows;
        EnumChildWindows(
            top,
            [](HWND, LPARAM count) -> BOOL {
                ++*reinterpret_cast<std::int64_t*>(count);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&windows));
    }
    return windows;
}

}  // namespace

// Goes through the probe because a font handle belongs to the process that made it, and its
// description cannot be read from here.
std::optional<LOGFONTW> FontOf(const Process& owner, HWND window) {
    const ProbeRequest answer = Probe(owner, ProbeQuestion::Font, window);
    if (!answer.HasFont) return std::nullopt;
    return answer.Font;
}

bool ShowsErrorIcon(const Process& owner, HWND iconStatic) {
    return Probe(owner, ProbeQuestion::ErrorIcon, iconStatic).IsErrorIcon != 0;
}

void StartCounting(const Process& program) { Probe(program, ProbeQuestion::StartCounting); }

void SimulateMonitor(const Process& program, int ppi, bool frameScales) {
    Probe(program, ProbeQuestion::SimulateMonitor, nullptr, [ppi, frameScales](ProbeRequest& request) {
        request.MonitorPpi = ppi;
        request.FrameScales = frameScales;
    });
}

WindowIconSizes WindowIconsOf(const Process& owner, HWND window) {
    const ProbeRequest answer = Probe(owner, ProbeQuestion::WindowIcons, window);
    return {{answer.SmallIcon[0], answer.SmallIcon[1]}, {answer.BigIcon[0], answer.BigIcon[1]}};
}

ScaledFrameRequests ScaledFrameRequested(const Process& program) {
    const ProbeRequest answer = Probe(program, ProbeQuestion::ScaledFrameRequests);
    // Window handles, unlike font handles, mean the same in every process of the desktop, so the
    // value can be used here directly.
    return {answer.ScaledFrameRequests, reinterpret_cast<HWND>(static_cast<std::uintptr_t>(answer.ScaledFrameWindow)),
            answer.ScaledFrameAnswer != 0};
}

Holdings HoldingsOf(const Process& program) {
    const ProbeRequest answer = Probe(program, ProbeQuestion::Holdings);
    Holdings h;
    h.HeapBlocks = answer.HeapBlocks;
    h.HeapBytes = answer.HeapBytes;
    h.GdiObjects = answer.GdiObjects;
    h.DeviceContexts = answer.DeviceContexts;
    // Windows and private bytes are measured from outside, after the probe has delivered the
    // counts taken inside the program.
    h.Windows = WindowsOf(program);
    PROCESS_MEMORY_COUNTERS_EX memory{};
    memory.cb = sizeof memory;
    if (!GetProcessMemoryInfo(program.Handle(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory))
        throw LastError("GetProcessMemoryInfo");
    h.PrivateBytes = memory.PrivateUsage ? memory.PrivateUsage : memory.PagefileUsage;
    return h;
}

std::vector<std::string> Grown(const Holdings& before, const Holdings& after, std::int64_t heapSlack) {
    std::vector<std::string> grown;
    auto check = [&](const char* what, std::int64_t from, std::int64_t to) {
        if (to > from) grown.push_back(std::string(what) + ": " + std::to_string(from) + " -> " + std::to_string(to));
    };
    check("heap blocks", before.HeapBlocks, after.HeapBlocks);
    // Bytes are compared just when the number of blocks has not grown, so one leak is not reported
    // twice. The slack is added to the old value: with 1000 bytes before and a slack of 64, 1064
    // passes and 1065 is reported as "1064 -> 1065".
    if (after.HeapBlocks <= before.HeapBlocks) check("heap bytes", before.HeapBytes + heapSlack, after.HeapBytes);
    check("GDI objects", before.GdiObjects, after.GdiObjects);
    check("device contexts", before.DeviceContexts, after.DeviceContexts);
    check("windows", before.Windows, after.Windows);
    return grown;
}

std::ostream& operator<<(std::ostream& out, const Holdings& h) {
    return out << "heap " << h.HeapBlocks << " blocks (" << h.HeapBytes << " bytes), GDI objects " << h.GdiObjects
               << ", device contexts " << h.DeviceContexts << ", windows " << h.Windows << "; process private "
               << h.PrivateBytes / 1024 << " KiB";
}

// WM_NULL has no effect of its own, so an answer shows that the window's thread is handling
// messages again. Other functions use it as a barrier after a request or during start-up.
bool Answers(HWND window, Duration limit) { return SendBounded(window, WM_NULL, 0, 0, limit).has_value(); }

// ---- changing ----

void SetClientSize(HWND window, Extent client) {
    const Bounds outer = WindowBounds(window);
    const Extent inner = ClientSize(window);
    // Takes the frame from the window as it stands. An outer size of 516 x 339 around a client
    // area of 500 x 300 means a frame of 16 x 39, so a client area of 600 x 400 needs 616 x 439.
    // The result is exact as long as the frame does not change with the size.
    const LONG frameWidth = outer.Width - inner.Width;
    const LONG frameHeight = outer.Height - inner.Height;
    const RECT wanted{outer.Left, outer.Top, outer.Left + client.Width + frameWidth, outer.Top + client.Height + frameHeight};
    SetWindowBounds(window, wanted);
}

void SetWindowBounds(HWND window, const RECT& outer) {
    // Asynchronous, so that a program that stopped answering cannot hold the test; the
    // request is a sent message, so the WM_NULL after it is handled only once it is done.
    if (!SetWindowPos(window, nullptr, outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top,
                      SWP_NOZORDER | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS))
        throw LastError("SetWindowPos");
    if (!Answers(window)) throw std::runtime_error("the program did not answer after SetWindowPos");
}

// Sent, not posted, so the new state can be checked as soon as this returns. A command that runs
// its own modal loop, such as SC_MOVE, would run into the time limit.
void SystemCommand(HWND window, WPARAM command) {
    if (!SendBounded(window, WM_SYSCOMMAND, command, 0))
        throw std::runtime_error("WM_SYSCOMMAND " + std::to_string(command) + " not answered");
}

// The input goes to whichever window has the keyboard focus, so Activate belongs before it.
// SendInput inserts the batch without other input in between, and returns before the program has
// handled the keys.
void PressKey(WORD virtualKey, bool shift) {
    std::vector<INPUT> inputs;
    auto key = [&](WORD vk, bool up) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = vk;
        in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(in);
    };
    if (shift) key(VK_SHIFT, false);
    key(virtualKey, false);
    key(virtualKey, true);
    if (shift) key(VK_SHIFT, true);
    if (SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) != inputs.size())
        throw LastError("SendInput");
}

void Activate(HWND window) {
    SetForegroundWindow(window);
    // The return value of SetForegroundWindow is not relied on; polling decides, since the switch
    // can complete later.
    if (!WaitUntil([&] { return GetForegroundWindow() == window; }))
        throw std::runtime_error("the window did not come to the foreground");
    Answers(window);
}

void RequestClose(HWND window) {
    // Posted, so a close handler that opens a box or takes long does not hold the caller;
    // RunningForm::Close does the waiting.
    if (!PostMessageW(window, WM_CLOSE, 0, 0)) throw LastError("PostMessage WM_CLOSE");
}

// ---- error box ----

std::optional<ErrorBox> WaitForErrorBox(const Process& process, Duration limit) {
    const HWND window = process.WaitForWindow(L"#32770", true, limit);
    if (!window) return std::nullopt;
    Answers(window);  // the box fills itself in while it starts
    ErrorBox box;
    box.Window = window;
    box.Caption = Text(window);
    // A box without this control leaves Text empty instead of failing.
    if (HWND text = GetDlgItem(window, 0xFFFF)) box.Text = Text(text);
    for (HWND child : Children(window)) {
        if (!IsWindowVisible(child)) continue;
        const std::wstring cls = ClassName(child);
        if (CompareStringOrdinal(cls.c_str(), -1, L"Button", -1, TRUE) == CSTR_EQUAL) box.Buttons.push_back(child);
        // The static types are numbers, not separate bits: SS_ICON is 3, while SS_CENTER is 1 and
        // SS_RIGHT is 2. The type has to be masked out and compared as a whole.
        if (CompareStringOrdinal(cls.c_str(), -1, L"Static", -1, TRUE) == CSTR_EQUAL &&
            (Style(child) & SS_TYPEMASK) == SS_ICON)
            box.HasErrorIcon = box.HasErrorIcon || ShowsErrorIcon(process, child);
    }
    return box;
}

void PressOk(const ErrorBox& box) {
    HWND ok = GetDlgItem(box.Window, IDOK);
    if (!ok) throw std::runtime_error("the box has no OK button");
    // Posted: the click ends the modal loop the box runs, which a sent message would wait for.
    if (!PostMessageW(ok, BM_CLICK, 0, 0)) throw LastError("PostMessage BM_CLICK");
}

}  // namespace driver

// ---- AnchorForm.exe ----

namespace driver {

RunningForm RunningForm::Start(const std::wstring& exe, std::optional<WORD> showCommand) {
    return Started(Process::Launch(exe, showCommand), exe);
}

RunningForm RunningForm::StartOnMonitor(const std::wstring& exe, int ppi, bool frameScales) {
    // Launch runs this while the main thread is suspended, so the simulated density is in place
    // before the program can ask for one.
    auto simulate = [ppi, frameScales](const Process& program) { SimulateMonitor(program, ppi, frameScales); };
    return Started(Process::Launch(exe, std::nullopt, simulate), exe);
}

RunningForm RunningForm::Started(Process program, const std::wstring& exe) {
    // Takes over the process first, so each throw below also ends the program.
    RunningForm r{std::move(program)};
    r.Form = r.Program.WaitForWindow(L"TForm1");
    if (!r.Form) throw std::runtime_error("no visible TForm1 window from " + Narrow(exe) + HowItEnded(r.Program));
    // The controls come right after the form, before it is shown; the barrier makes sure
    // the program has done its start-up.
    Answers(r.Form);
    const std::vector<HWND> children = Children(r.Form);
    if (children.size() != 3) throw std::runtime_error("the form has " + std::to_string(children.size()) + " child windows, not 3");
    // The roles rest on the Z order alone; just the number of children is checked. A program that
    // changed the order would have its controls swapped here without an error.
    r.Memo = children[0];
    r.Button = children[1];
    r.Edit = children[2];
    return r;
}

std::optional<DWORD> RunningForm::Close() {
    // A program that has already ended gives its exit code at once. Otherwise nullopt means that
    // it did not exit in time after the close request.
    if (!Program.Running()) return Program.WaitForExit(0ms);
    RequestClose(Form);
    return Program.WaitForExit();
}

std::ostream& operator<<(std::ostream& out, const Layout& l) {
    return out << "{memo " << l.Memo << ", button " << l.Button << ", edit " << l.Edit << "}";
}

// The anchoring arithmetic can give a negative size in a small client area, but a real window
// cannot have one. A width of -20 becomes 0, while Left and Top stay as calculated.
Layout Shown(Layout logical) {
    for (Bounds* b : {&logical.Memo, &logical.Button, &logical.Edit}) {
        b->Width = std::max(b->Width, LONG{0});
        b->Height = std::max(b->Height, LONG{0});
    }
    return logical;
}

Layout FromShared(const expectations::FormLayout& layout) {
    auto bounds = [](const expectations::Box& b) { return Bounds{b.Left, b.Top, b.Width, b.Height}; };
    return {bounds(layout.Memo), bounds(layout.Button), bounds(layout.Edit)};
}

Layout ExpectedLayout(Extent client, int ppi) {
    return Shown(FromShared(expectations::AnchoredLayout({client.Width, client.Height}, ppi)));
}

Extent FromShared(expectations::ClientSize size) { return {size.Width, size.Height}; }

Layout CurrentLayout(const RunningForm& running) {
    return {BoundsInParent(running.Memo), BoundsInParent(running.Button), BoundsInParent(running.Edit)};
}

bool SendDensityChange(const RunningForm& running, int ppi, const RECT& suggested) {
    const HANDLE process = running.Program.Handle();
    // The message carries an address that the program reads in its own memory, so the rectangle is
    // written there. RemoteMemory does not fit, as its destructor would free the block even when
    // the program has not answered yet.
    void* remote = Bounded("the suggested rectangle", [process, suggested] {
        void* block = VirtualAllocEx(process, nullptr, sizeof suggested, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        if (!block) throw LastError("VirtualAllocEx");
        SIZE_T written = 0;
        if (!WriteProcessMemory(process, block, &suggested, sizeof suggested, &written) || written != sizeof suggested)
            throw LastError("WriteProcessMemory");
        return block;
    });
    // WM_DPICHANGED carries the horizontal density in the low word and the vertical one in the
    // high word, here equal: 144 gives 0x00900090.
    const WORD density = static_cast<WORD>(ppi);
    const bool handled =
        SendBounded(running.Form, WM_DPICHANGED, MAKEWPARAM(density, density), reinterpret_cast<LPARAM>(remote)).has_value();
    // A program that did not answer may still read the rectangle later; it goes with the process.
    if (handled) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    return handled;
}

bool MoveToMonitor(const RunningForm& running, int ppi, const RECT& suggested, bool frameScales) {
    // The monitor changes first, so that a density the program asks for while handling the message
    // agrees with the one it is told.
    SimulateMonitor(running.Program, ppi, frameScales);
    return SendDensityChange(running, ppi, suggested);
}

// Scales the whole window, frame included: 516 x 339 going from 96 to 144 becomes 774 x 509, as
// MulDiv rounds 508.5 up. SuggestedRect scales the client area and keeps the frame: with a client
// area of 500 x 300 it gives 766 x 489.
RECT ScaledWindowRect(HWND form, int newPpi, int oldPpi) {
    const Bounds outer = WindowBounds(form);
    return {outer.Left, outer.Top, outer.Left + MulDiv(outer.Width, newPpi, oldPpi), outer.Top + MulDiv(outer.Height, newPpi, oldPpi)};
}

RECT SuggestedRect(HWND form, int newPpi, int oldPpi) {
    const Bounds outer = WindowBounds(form);
    const Extent client = ClientSize(form);
    const Extent scaled = FromShared(expectations::Scale(expectations::ClientSize{client.Width, client.Height}, newPpi, oldPpi));
    return {outer.Left, outer.Top, outer.Left + outer.Width - client.Width + scaled.Width,
            outer.Top + outer.Height - client.Height + scaled.Height};
}

LONG MeasuredTahomaLineHeight(int ppi) {
    // A negative height asks for the character height without internal leading; at 144 it is -17,
    // from 16.5 rounded. The tmHeight returned below is the full cell height. If Tahoma is not
    // installed, the font mapper picks a substitute and that one is measured.
    HFONT font = CreateFontW(-MulDiv(11, ppi, 96), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Tahoma");
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    // The old font goes back in first, because a font still selected into a device context must
    // not be deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(font);
    return metrics.tmHeight;
}

}  // namespace driver
