// Runs inside the program under test. Some things are only visible from there: Wine does
// not carry WM_GETFONT between processes, fonts and shared icons are handles of the process
// that made them, and what the program holds is counted from within it.
//
// While the program is held at its entry point, the driver has it make its pipe and then
// starts its serving thread, on threads of its own in the program; every later question comes
// on the pipe.
// A thread the driver started in the running program would be a hazard: Wine starts it from
// whatever the program's thread is doing, in a signal handler, and a program caught inside
// the C library's malloc (painting, say) then waits for its own heap's lock for ever, or has
// its heap corrupted.
#include <windows.h>

#include <cstring>
#include <tuple>

#include "Holdings.h"
#include "Monitor.h"
#include "Protocol.h"

namespace {

using protocol::Outcome;

constexpr UINT kPatienceMs = 10000;

bool Ask(HWND window, UINT message, LRESULT& answer, WPARAM parameter = 0) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, message, parameter, 0, SMTO_NORMAL, kPatienceMs, &result)) return false;
    answer = static_cast<LRESULT>(result);
    return true;
}

HWND WindowOf(std::uint64_t window) { return reinterpret_cast<HWND>(static_cast<UINT_PTR>(window)); }

// An icon's width and height; none for no icon.
void SizeOf(HICON icon, std::int32_t (&size)[2]) {
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info)) return;
    BITMAP bitmap{};
    if (GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap)) {
        size[0] = bitmap.bmWidth;
        size[1] = info.hbmColor ? bitmap.bmHeight : bitmap.bmHeight / 2;  // a mask holds both halves
    }
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
}

// Where the driver's rectangles are kept for the program to read (WM_DPICHANGED's).
RECT placed{};

// ---- one handler a question ----

Outcome Handle(const protocol::Font& asked, protocol::Answered<protocol::Font>& reply) {
    LRESULT font = 0;
    if (!Ask(WindowOf(asked.Window), WM_GETFONT, font)) return Outcome::WindowDidNotAnswer;
    auto& answer = reply.Answer;
    answer.HasFont = font != 0 && GetObjectW(reinterpret_cast<HFONT>(font), sizeof answer.Font, &answer.Font) != 0;
    return Outcome::Answered;
}

Outcome Handle(const protocol::ErrorIcon& asked, protocol::Answered<protocol::ErrorIcon>& reply) {
    LRESULT icon = 0;
    if (!Ask(WindowOf(asked.Window), STM_GETICON, icon)) return Outcome::WindowDidNotAnswer;
    // IDI_ERROR by number: its macro follows UNICODE.
    reply.Answer.IsErrorIcon = icon != 0 && reinterpret_cast<HICON>(icon) == LoadIconW(nullptr, MAKEINTRESOURCEW(32513));
    return Outcome::Answered;
}

Outcome Handle(const protocol::WindowIcons& asked, protocol::Answered<protocol::WindowIcons>& reply) {
    LRESULT small = 0, big = 0;
    const HWND window = WindowOf(asked.Window);
    if (!Ask(window, WM_GETICON, small, ICON_SMALL) || !Ask(window, WM_GETICON, big, ICON_BIG)) return Outcome::WindowDidNotAnswer;
    SizeOf(reinterpret_cast<HICON>(small), reply.Answer.Small);
    SizeOf(reinterpret_cast<HICON>(big), reply.Answer.Big);
    return Outcome::Answered;
}

Outcome Handle(const protocol::StartCounting&, protocol::Answered<protocol::StartCounting>& reply) {
    return probe::StartCounting(reply.Head.Named);
}

Outcome Handle(const protocol::Holdings&, protocol::Answered<protocol::Holdings>& reply) {
    const probe::HeldByProgram held = probe::HeldNow();
    reply.Answer = {held.HeapBlocks, held.HeapBytes, held.GdiObjects, held.DeviceContexts};
    return Outcome::Answered;
}

Outcome Handle(const protocol::SimulateMonitor& asked, protocol::Answered<protocol::SimulateMonitor>&) {
    return probe::SimulateMonitor(asked.Ppi, asked.System);
}

Outcome Handle(const protocol::ScaledFrameRequests&, protocol::Answered<protocol::ScaledFrameRequests>& reply) {
    const probe::ScaledFrameRequests asked = probe::ScaledFrameRequested();
    reply.Answer = {asked.Count, reinterpret_cast<std::uintptr_t>(asked.LastWindow), asked.LastAnswer};
    return Outcome::Answered;
}

Outcome Handle(const protocol::PlaceRectangle& asked, protocol::Answered<protocol::PlaceRectangle>& reply) {
    placed = asked.Rectangle;
    reply.Answer.Address = reinterpret_cast<std::uintptr_t>(&placed);
    return Outcome::Answered;
}

// ---- the pipe ----

struct Message {
    unsigned char Bytes[protocol::kLargestMessage];
    DWORD Size = 0;
};

// The answer to `message` if it asks Q; false if it asks another question.
template <class Q>
bool AnswerIfAsked(const Message& message, std::uint32_t kind, Message& reply) {
    if (kind != protocol::KindOf<Q>::value) return false;
    protocol::Answered<Q> answered;
    protocol::Asked<Q> asked;
    if (message.Size == sizeof asked) {
        std::memcpy(&asked, message.Bytes, sizeof asked);
        answered.Head.Result = Handle(asked.Question, answered);
    } else {
        answered.Head.Result = Outcome::UnknownQuestion;
    }
    std::memcpy(reply.Bytes, &answered, sizeof answered);
    reply.Size = sizeof answered;
    return true;
}

template <class... Q>
void AnswerMessage(const Message& message, Message& reply, std::tuple<Q...>*) {
    std::uint32_t kind = 0;
    if (message.Size >= sizeof kind) std::memcpy(&kind, message.Bytes, sizeof kind);
    if ((AnswerIfAsked<Q>(message, kind, reply) || ...)) return;
    const protocol::AnswerHead refused{Outcome::UnknownQuestion, {}};
    std::memcpy(reply.Bytes, &refused, sizeof refused);
    reply.Size = sizeof refused;
}

HANDLE pipe = INVALID_HANDLE_VALUE;

}  // namespace

// Makes the pipe, before the driver asks anything; 0, or why it could not.
extern "C" __declspec(dllexport) DWORD WINAPI MakePipe(void*) {
    wchar_t name[64];
    protocol::PipeName(GetCurrentProcessId(), name);
    constexpr DWORD kBuffer = protocol::kLargestMessage;
    pipe = CreateNamedPipeW(name, PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, kBuffer, kBuffer, 0, nullptr);
    return pipe == INVALID_HANDLE_VALUE ? GetLastError() : 0;
}

// Answers on the pipe, one question at a time, for as long as the program runs; the driver's
// waits are bounded. Started by the driver, which sees that Wine has not lost it.
extern "C" __declspec(dllexport) DWORD WINAPI Serve(void*) {
    for (;;) {
        if (!ConnectNamedPipe(pipe, nullptr) && GetLastError() != ERROR_PIPE_CONNECTED) {
            // A client gone before it was served (ERROR_NO_DATA) still holds the instance.
            DisconnectNamedPipe(pipe);
            continue;
        }
        Message message, reply;
        DWORD written = 0;
        if (ReadFile(pipe, message.Bytes, sizeof message.Bytes, &message.Size, nullptr)) {
            AnswerMessage(message, reply, static_cast<protocol::Questions*>(nullptr));
            WriteFile(pipe, reply.Bytes, reply.Size, &written, nullptr);
            FlushFileBuffers(pipe);
        }
        DisconnectNamedPipe(pipe);
    }
}
