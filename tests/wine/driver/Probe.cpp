// The probe loaded into the program under test before it runs, and asked questions on its pipe.
#include "Probe.h"

#include <psapi.h>
#include <tlhelp32.h>

#include <cstring>
#include <ostream>

#include "Reach.h"
#include "Remote.h"

namespace driver {

namespace {

// The probe loaded into the program: its exports are at the same offsets from its base there
// as here.
class LoadedProbe {
public:
    // Loads the DLL here as well as there: the local copy gives the offsets of its exports, the
    // remote one the base to add them to. Each step needs the one before it, and any failure
    // throws, so a constructed object has both bases.
    LoadedProbe(HANDLE process, DWORD processId) {
        const std::wstring path = WinePath(DRIVER_PROBE_DLL);
        local_ = LoadLibraryW(path.c_str());
        if (!local_) throw LastError("LoadLibraryW " + Narrow(path));
        // Kernel32 is at the same address in every process of a session.
        const RemoteMemory name(process, (path.size() + 1) * sizeof(wchar_t));
        // The size counts the terminating null, which LoadLibraryW in the other process needs to
        // find the end of the path.
        name.Write(path.c_str(), (path.size() + 1) * sizeof(wchar_t));
        const auto loadLibrary = AsThreadStart(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "LoadLibraryW"));
        // The thread's exit code is LoadLibraryW's result cut to 32 bits. It can tell failure
        // (zero) from success but cannot serve as a 64-bit base address, which is why the module
        // list is searched next.
        if (RunRemoteThread(process, loadLibrary, name.Address()) == 0) throw std::runtime_error("the program under test could not load the probe");
        remote_ = BaseInProcess(processId);
    }
    // With the DLL at 0x180000000 here and at 0x210000000 there, an export found at 0x180001230 is
    // called at 0x210001230. The result is an address for a thread in the other process, not one
    // to call here.
    LPTHREAD_START_ROUTINE Export(const char* name) const {
        const auto offset = reinterpret_cast<std::uintptr_t>(GetProcAddress(local_, name)) - reinterpret_cast<std::uintptr_t>(local_);
        return reinterpret_cast<LPTHREAD_START_ROUTINE>(remote_ + offset);
    }

private:
    std::uintptr_t BaseInProcess(DWORD processId) const {
        UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, processId));
        if (!snapshot) throw LastError("CreateToolhelp32Snapshot");
        MODULEENTRY32W module{};
        module.dwSize = sizeof module;
        wchar_t localName[MAX_PATH] = {};
        GetModuleFileNameW(local_, localName, MAX_PATH);
        const std::wstring wanted = localName;
        // Without a separator find_last_of returns npos, and npos + 1 wraps to 0, so the whole
        // string is taken as the name.
        const std::wstring baseName = wanted.substr(wanted.find_last_of(L"\\/") + 1);
        for (BOOL more = Module32FirstW(snapshot.Get(), &module); more; more = Module32NextW(snapshot.Get(), &module)) {
            // File names ignore case on Windows, so the comparison does too. Only the base name is
            // compared, not the directory.
            if (CompareStringOrdinal(module.szModule, -1, baseName.c_str(), -1, TRUE) == CSTR_EQUAL)
                return reinterpret_cast<std::uintptr_t>(module.modBaseAddr);
        }
        throw std::runtime_error("the probe is not among the modules of the program under test");
    }

    HMODULE local_ = nullptr;
    // An address in the other process; it is only used for arithmetic here and never dereferenced.
    std::uintptr_t remote_ = 0;
};

// Why the probe gave no answer to the question of `kind`, `askedSize` bytes, as a failure says it.
std::string WhyUnanswered(const protocol::AnswerHead& head, std::uint32_t kind, std::size_t askedSize) {
    using protocol::Outcome;
    // The name is a fixed array that may be filled to its last byte, so its length is bounded by
    // the array rather than by a terminator.
    const std::string named(head.Named, strnlen(head.Named, sizeof head.Named));
    const std::string question = "question " + std::to_string(kind);
    switch (head.Result) {
    case Outcome::Answered: break;
    case Outcome::WindowDidNotAnswer: return "the window asked about did not answer the probe";
    case Outcome::UnknownQuestion: return "the probe knows no " + question + ": it was built from another Protocol.h";
    case Outcome::SizeMismatch:
        return "the probe's " + question + " is not " + std::to_string(askedSize) + " bytes long: it was built from another Protocol.h";
    case Outcome::UncountedMaker: return "the program makes GDI objects with " + named + ", which the probe does not count";
    case Outcome::CannotRewire: return "the probe cannot rewire the program's imports: VirtualProtect failed";
    case Outcome::ImportsMissing: return "the program imports a density function the simulated Windows lacks";
    }
    // The switch has no default, so a value outside the named outcomes, as a probe built from
    // another protocol could send, ends up here with its number.
    return "the probe answered with an outcome of no name (" + std::to_string(static_cast<std::uint32_t>(head.Result)) + ")";
}

using Bytes = std::vector<unsigned char>;

// One message each way on the probe's pipe: what came back, or why nothing did.
Bytes Transact(DWORD processId, const Bytes& asked, std::size_t largestAnswer) {
    // The buffer is as large as the answer expected and is cut down afterwards to the bytes that
    // arrived, so Check can see a short answer. A longer one makes CallNamedPipeW fail, which
    // throws.
    wchar_t name[64];
    protocol::PipeName(processId, name);
    Bytes answer(largestAnswer);
    DWORD read = 0;
    if (!CallNamedPipeW(name, const_cast<unsigned char*>(asked.data()), static_cast<DWORD>(asked.size()), answer.data(),
                        static_cast<DWORD>(answer.size()), &read, Millis(kPatience))) {
        if (GetLastError() == ERROR_FILE_NOT_FOUND)
            throw std::runtime_error("the probe does not serve in the program under test: it is loaded as the program starts (LaunchWithProbe)");
        throw LastError("CallNamedPipe to the probe");
    }
    answer.resize(read);
    return answer;
}

// Throws, saying why, unless `answer` is an answer of `size` bytes.
void Check(const Bytes& answer, std::size_t size, std::uint32_t kind, std::size_t askedSize) {
    // The outcome is looked at before the size, so a refusal that is shorter than a full answer is
    // reported with its reason and not as a wrong length. The bytes are copied into a head because
    // the buffer holds no such object.
    protocol::AnswerHead head;
    if (answer.size() >= sizeof head) {
        std::memcpy(&head, answer.data(), sizeof head);
        if (head.Result != protocol::Outcome::Answered) throw std::runtime_error(WhyUnanswered(head, kind, askedSize));
    }
    if (answer.size() != size)
        throw std::runtime_error("the probe's answer is " + std::to_string(answer.size()) + " bytes long, not " + std::to_string(size));
}

// Loads the probe into a program held at its entry point, has it make its pipe and starts its
// serving thread.
void ServeProbe(const Process& program) {
    // The handle and id are captured by value, since a reach that runs out of time may still be
    // going after this function has returned.
    Bounded("the probe", [process = program.Handle(), id = program.Id()] {
        const LoadedProbe probe(process, id);
        // MakePipe runs to its end before Serve is started, so the pipe exists by the time the
        // program is let go and the first question is asked. A result other than zero is its error
        // code.
        if (const DWORD error = RunRemoteThread(process, probe.Export("MakePipe"), nullptr))
            throw std::runtime_error("the probe could not make its pipe in the program (error " + std::to_string(error) + ")");
        StartRemoteThread(process, probe.Export("Serve"), "the probe's serving thread in the program under test");
    }, 3 * kPatience);
}

std::int64_t WindowsOf(const Process& process) {
    std::int64_t windows = 0;
    for (HWND top : process.TopLevelWindows()) {
        ++windows;
        // EnumChildWindows goes down through children of children by itself, so one call per
        // top-level window counts all its descendants. The callback captures nothing, as a plain
        // function pointer is needed, and gets the counter through its LPARAM.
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

// The callback handed to Launch is never empty, so the program is held at its entry point even
// when `beforeItRuns` is not given. Capturing that by reference works because Launch calls it
// before returning.
Process LaunchWithProbe(const std::wstring& exe, std::optional<WORD> showCommand, const std::function<void(const Process&)>& beforeItRuns) {
    return Process::Launch(exe, showCommand, [&beforeItRuns](const Process& program) {
        ServeProbe(program);
        if (beforeItRuns) beforeItRuns(program);
    });
}

void Exchange(const Process& program, const void* asked, std::size_t askedSize, void* answered, std::size_t answeredSize) {
    const auto* bytes = static_cast<const unsigned char*>(asked);
    std::uint32_t kind = 0;
    // The question's kind is the first field of what Ask sends. It is read back only to name the
    // question in a failure.
    std::memcpy(&kind, bytes, sizeof kind);
    try {
        // The probe's own patience with a window, and the pipe's besides. The reach holds its
        // own copies: one that runs out of time is left to itself.
        const Bytes answer = Bounded("the probe's question", [id = program.Id(), message = Bytes(bytes, bytes + askedSize), answeredSize] {
            return Transact(id, message, answeredSize);
        }, 2 * kPatience);
        // This must come before the copy: it makes certain that the answer holds exactly
        // `answeredSize` bytes, so the copy neither reads past the answer nor leaves part of
        // `answered` unfilled.
        Check(answer, answeredSize, kind, askedSize);
        std::memcpy(answered, answer.data(), answeredSize);
    } catch (const std::exception& e) {
        // A program that has died under the probe fails every reach into it: say so.
        throw std::runtime_error(e.what() + HowItEnded(program));
    }
}

// The counts are taken one after another from a running program, not as one snapshot, so they are
// comparable only while the program is idle.
ProgramHoldings HoldingsOf(const Process& program) {
    ProgramHoldings h;
    h.Counted = Ask<protocol::Holdings>(program);
    h.Windows = WindowsOf(program);
    PROCESS_MEMORY_COUNTERS_EX memory{};
    memory.cb = sizeof memory;
    if (!GetProcessMemoryInfo(program.Handle(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory))
        throw LastError("GetProcessMemoryInfo");
    // Falls back to PagefileUsage when PrivateUsage is reported as zero.
    h.PrivateBytes = memory.PrivateUsage ? memory.PrivateUsage : memory.PagefileUsage;
    return h;
}

std::vector<std::string> Grown(const ProgramHoldings& before, const ProgramHoldings& after, std::int64_t heapSlack) {
    std::vector<std::string> grown;
    auto check = [&](const char* what, std::int64_t from, std::int64_t to) {
        if (to > from) grown.push_back(std::string(what) + ": " + std::to_string(from) + " -> " + std::to_string(to));
    };
    const protocol::Holdings &was = before.Counted, &is = after.Counted;
    check("heap blocks", was.HeapBlocks, is.HeapBlocks);
    // Bytes are compared only when the block count has not grown, so new blocks are not reported a
    // second time as bytes. From 50000 bytes with a slack of 16384, 66384 passes and 66385 is
    // reported, with the slack included in the first figure: "66384 -> 66385".
    if (is.HeapBlocks <= was.HeapBlocks) check("heap bytes", was.HeapBytes + heapSlack, is.HeapBytes);
    check("GDI objects", was.GdiObjects, is.GdiObjects);
    check("device contexts", was.DeviceContexts, is.DeviceContexts);
    check("windows", before.Windows, after.Windows);
    return grown;
}

// The private bytes are divided as integers, so a part of a KiB is dropped: 2047 bytes show as 1
// KiB.
std::ostream& operator<<(std::ostream& out, const ProgramHoldings& h) {
    const protocol::Holdings& c = h.Counted;
    return out << "heap " << c.HeapBlocks << " blocks (" << c.HeapBytes << " bytes), GDI objects " << c.GdiObjects
               << ", device contexts " << c.DeviceContexts << ", windows " << h.Windows << "; process private "
               << h.PrivateBytes / 1024 << " KiB";
}

}  // namespace driver
