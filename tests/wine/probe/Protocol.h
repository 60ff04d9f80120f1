#pragma once
// The driver's questions to its probe (a DLL it loads into the program under test), each with
// its answer, and what can keep the probe from answering: the one place both sides take them
// from. A question is a type below with its Answer, listed in Questions; the probe answers it
// with a handler of its own, and a missing handler fails the probe's build.
//
// On the probe's pipe (PipeName) each question is one message, Asked<Q>, and its answer one
// message back, Answered<Q>.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>

namespace protocol {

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
    std::uint64_t Window = 0;
    struct Answer {
        std::int32_t HasFont = 0;  // 0: the system's font
        LOGFONTW Font{};
    };
};

// Whether an icon static shows the system's error icon.
struct ErrorIcon {
    std::uint64_t Window = 0;
    struct Answer {
        std::int32_t IsErrorIcon = 0;
    };
};

// The sizes of the icons a window was given (WM_GETICON); 0 where none was given.
struct WindowIcons {
    std::uint64_t Window = 0;
    struct Answer {
        std::int32_t Small[2] = {}, Big[2] = {};  // width and height
    };
};

// Count the GDI objects and device contexts the program makes from now on.
struct StartCounting {
    struct Answer {};
};

// What the program holds: its live heap blocks, and what was counted since StartCounting.
struct Holdings {
    struct Answer {
        std::int64_t HeapBlocks = 0, HeapBytes = 0, GdiObjects = 0, DeviceContexts = 0;
    };
};

// The program's windows are on a monitor of `Ppi` from now on, on the Windows `System`.
struct SimulateMonitor {
    std::int32_t Ppi = 0;
    SimulatedSystem System = SimulatedSystem::FrameRefused;
    struct Answer {};
};

// The program's requests for a frame at its monitor's density (EnableNonClientDpiScaling).
struct ScaledFrameRequests {
    struct Answer {
        std::int64_t Count = 0;
        std::uint64_t LastWindow = 0;  // HWND of the latest
        std::int32_t LastAnswer = 0;   // what the system answered it
    };
};

// Keep `Rectangle` in the program's memory, for a message that points at it; the next one
// takes its place.
struct PlaceRectangle {
    RECT Rectangle{};
    struct Answer {
        std::uint64_t Address = 0;
    };
};

using Questions = std::tuple<Font, ErrorIcon, WindowIcons, StartCounting, Holdings, SimulateMonitor, ScaledFrameRequests, PlaceRectangle>;

// ---- what keeps the probe from answering ----

enum class Outcome : std::uint32_t {
    Answered = 0,
    WindowDidNotAnswer = 1,  // the window asked about did not answer within the probe's patience
    UnknownQuestion = 2,     // the message is no question of this header's
    UncountedMaker = 3,      // the program imports a GDI maker the probe cannot count (Named)
    CannotRewire = 4,        // the program's import table cannot be written (Named: the call that failed)
    ImportsMissing = 5,      // the program imports a density function the simulated Windows lacks
};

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
    Q Question{};
};

// What every answer begins with. With an outcome other than Answered the answer is left empty;
// a message the probe does not know gets the head alone.
struct AnswerHead {
    Outcome Result = Outcome::Answered;
    char Named[64] = {};  // what kept the probe from answering, where the outcome names one
};

template <class Q>
struct Answered {
    AnswerHead Head{};
    typename Q::Answer Answer{};
};

// The largest message either way, for the pipe's buffers.
template <class... Q>
constexpr std::size_t LargestOf(std::tuple<Q...>*) {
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
