#pragma once
// The driver's questions to its probe (a DLL it loads into the program under test): each
// answer is one struct here, filled by the probe and read by the tests, with the question it
// answers and the probe's handler for it; and what can keep the probe from answering. Both
// sides are built together, for one machine, so a message is the structs' bytes.
//
// A question is a struct listed in Questions, with
// - `Question`, what the asker gives (empty where it gives nothing), and the answer's fields;
// - `Handle`, which fills the answer and says whether it could (Outcome), naming what kept it
//   where its outcome names one. The probe defines it, in the part that does the work; a
//   question without one does not link into the probe.
// The driver asks with Ask<Q>(program, the question's fields...) and gets a Q (driver/Probe.h).
//
// On the probe's pipe (PipeName) each question is one message, Asked<Q>, and its answer one
// message back, Answered<Q>.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>

namespace protocol {

// ---- what keeps the probe from answering ----

enum class Outcome : std::uint32_t {
    Answered = 0,
    WindowDidNotAnswer = 1,  // the window asked about did not answer within the probe's patience
    UnknownQuestion = 2,     // the message's kind is none of Questions
    SizeMismatch = 3,        // the message's kind is a question of Questions, its size not that question's
    UncountedMaker = 4,      // the program imports a GDI maker the probe cannot count (named)
    CannotRewire = 5,        // the program's import table cannot be written (VirtualProtect failed)
    ImportsMissing = 6,      // the program imports a density function the simulated Windows lacks
};

// What kept the probe from answering, where the outcome names one.
using Name = char[64];

// The Windows a simulated monitor is on, as the program finds it.
enum class SimulatedSystem : std::int32_t {
    // Windows 10 1607 and later (GetDpiForWindow); a request for a frame at the window's
    // density goes to Wine, which refuses it, as Windows does where it does not scale a frame.
    FrameRefused = 0,
    // The same, the frame granted, as Windows 10 and 11 grant it.
    FrameScaled = 1,
    // Windows 8.1 and Windows 10 before 1607: a monitor's density (GetDpiForMonitor), none of
    // the density functions that came with 1607 and later.
    MonitorDensityOnly = 2,
};

// ---- the questions ----

// The font a window uses (WM_GETFONT, then its LOGFONT).
struct Font {
    struct Question {
        HWND Window = nullptr;
    };
    bool Given = false;  // false: the window uses the system's font
    LOGFONTW Logical{};
    static Outcome Handle(const Question&, Font&, Name&);
};

// Whether an icon static shows the system's error icon.
struct ErrorIcon {
    struct Question {
        HWND Window = nullptr;
    };
    bool IsErrorIcon = false;
    static Outcome Handle(const Question&, ErrorIcon&, Name&);
};

// The sizes of the small (caption) and big (task switcher) icons the window was given with
// WM_SETICON; 0 × 0 where it was given none and shows its class's.
struct WindowIcons {
    struct Question {
        HWND Window = nullptr;
    };
    SIZE Small{}, Big{};
    static Outcome Handle(const Question&, WindowIcons&, Name&);
};

// From now on, count the program's own calls that make or free GDI objects and device
// contexts (its imports of them are pointed at counting wrappers). Fails with UncountedMaker
// (naming the function) or CannotRewire.
struct StartCounting {
    struct Question {};
    static Outcome Handle(const Question&, StartCounting&, Name&);
};

// What the program holds now: its live blocks on the C runtime's heap, and the GDI objects and
// device contexts it made and has not given back since StartCounting. The heap is walked under
// its lock, so blocks made or freed on the program's thread meanwhile wait for the count.
struct Holdings {
    struct Question {};
    std::int64_t HeapBlocks = 0, HeapBytes = 0;
    std::int64_t GdiObjects = 0;      // made minus deleted
    std::int64_t DeviceContexts = 0;  // got or made, minus released or deleted
    static Outcome Handle(const Question&, Holdings&, Name&);
};

// From now on every window of the program is on a monitor of `Ppi` pixels per inch, however the
// program reaches the density functions (imported, or by name, in any DLL); `System` is the
// Windows it finds. Fails with CannotRewire, or ImportsMissing where it imports a function
// `System` lacks (it would not start there).
struct SimulateMonitor {
    struct Question {
        std::int32_t Ppi = 0;
        SimulatedSystem System = SimulatedSystem::FrameRefused;
    };
    static Outcome Handle(const Question&, SimulateMonitor&, Name&);
};

// The program's requests for a frame drawn at its monitor's density (EnableNonClientDpiScaling).
struct ScaledFrameRequests {
    struct Question {};
    std::int64_t Count = 0;
    HWND LastWindow = nullptr;  // the window of the latest
    BOOL LastAnswer = FALSE;    // what the system answered it
    static Outcome Handle(const Question&, ScaledFrameRequests&, Name&);
};

// Keep `Rectangle` in the program's memory, for a message that points at it (WM_DPICHANGED's
// suggestion); the next one takes its place.
struct PlaceRectangle {
    struct Question {
        RECT Rectangle{};
    };
    LPARAM Address = 0;  // where it is kept, as the message's parameter
    static Outcome Handle(const Question&, PlaceRectangle&, Name&);
};

using Questions = std::tuple<Font, ErrorIcon, WindowIcons, StartCounting, Holdings, SimulateMonitor, ScaledFrameRequests, PlaceRectangle>;

// ---- the messages ----

// A question's number on the pipe: its place in Questions.
template <class Q, class List = Questions>
struct KindOf;
template <class Q, class... Rest>
struct KindOf<Q, std::tuple<Q, Rest...>> : std::integral_constant<std::uint32_t, 0> {};
template <class Q, class First, class... Rest>
struct KindOf<Q, std::tuple<First, Rest...>> : std::integral_constant<std::uint32_t, 1 + KindOf<Q, std::tuple<Rest...>>::value> {};

template <class Q>
struct Asked {
    std::uint32_t Kind = KindOf<Q>::value;
    typename Q::Question Question{};
};

// What every answer begins with. Answered, the answer follows; otherwise the head comes alone.
struct AnswerHead {
    Outcome Result = Outcome::Answered;
    Name Named = {};
};

template <class Q>
struct Answered {
    AnswerHead Head{};
    Q Answer{};
};

// A message is its struct's bytes, and an answer's head comes first in them; the largest
// message either way sizes the pipe's buffers.
template <class... Q>
constexpr std::size_t LargestOf(std::tuple<Q...>*) {
    static_assert((... && (std::is_trivially_copyable_v<Asked<Q>> && std::is_trivially_copyable_v<Answered<Q>> &&
                           std::is_standard_layout_v<Answered<Q>>)),
                  "a question or an answer that is not plain bytes");
    std::size_t largest = 0;
    ((largest = sizeof(Asked<Q>) > largest ? sizeof(Asked<Q>) : largest), ...);
    ((largest = sizeof(Answered<Q>) > largest ? sizeof(Answered<Q>) : largest), ...);
    return largest;
}
inline constexpr std::size_t kLargestMessage = LargestOf(static_cast<Questions*>(nullptr));

// The pipe a probe serves on, by the program's process id.
inline void PipeName(DWORD processId, wchar_t (&name)[64]) {
    wsprintfW(name, L"\\\\.\\pipe\\anchorform-probe-%lu", static_cast<unsigned long>(processId));
}

}  // namespace protocol
