// Runs inside the program under test and answers the driver's questions (Protocol.h) on its
// pipe: Wine does not carry WM_GETFONT between processes, and fonts and shared icons are handles
// of the process that made them. Why it is loaded at the entry point: docs/testing.md, "Why the
// probe is loaded before the program runs".
#include <windows.h>

#include <cstring>
#include <tuple>

#include "Protocol.h"

namespace {

using protocol::Outcome;

// The bound on each message, not on a whole question: WindowIcons sends two, so it may take twice
// this.
constexpr UINT kPatienceMs = 10000;

bool Send(HWND window, UINT message, LRESULT& answer, WPARAM parameter = 0) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, message, parameter, 0, SMTO_NORMAL, kPatienceMs, &result)) return false;
    answer = static_cast<LRESULT>(result);
    return true;
}

// An icon's width and height; 0 × 0 for no icon.
SIZE SizeOf(HICON icon) {
    SIZE size{};
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info)) return size;
    BITMAP bitmap{};
    if (GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap)) {
        size.cx = bitmap.bmWidth;
        size.cy = info.hbmColor ? bitmap.bmHeight : bitmap.bmHeight / 2;  // a mask holds both halves
    }
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    return size;
}

// Where the driver's rectangles are kept for the program to read.
RECT placed{};

}  // namespace

// ---- the questions answered here; the others are answered by the parts that do their work ----

namespace protocol {

Outcome Font::Handle(const Question& asked, Font& answer, Name&) {
    LRESULT font = 0;
    if (!Send(asked.Window, WM_GETFONT, font)) return Outcome::WindowDidNotAnswer;
    answer.Given = font != 0 && GetObjectW(reinterpret_cast<HFONT>(font), sizeof answer.Logical, &answer.Logical) != 0;
    return Outcome::Answered;
}

Outcome ErrorIcon::Handle(const Question& asked, ErrorIcon& answer, Name&) {
    LRESULT icon = 0;
    if (!Send(asked.Window, STM_GETICON, icon)) return Outcome::WindowDidNotAnswer;
    // IDI_ERROR by number: its macro follows UNICODE.
    answer.IsErrorIcon = icon != 0 && reinterpret_cast<HICON>(icon) == LoadIconW(nullptr, MAKEINTRESOURCEW(32513));
    return Outcome::Answered;
}

Outcome WindowIcons::Handle(const Question& asked, WindowIcons& answer, Name&) {
    LRESULT small = 0, big = 0;
    if (!Send(asked.Window, WM_GETICON, small, ICON_SMALL) || !Send(asked.Window, WM_GETICON, big, ICON_BIG)) return Outcome::WindowDidNotAnswer;
    answer.Small = SizeOf(reinterpret_cast<HICON>(small));
    answer.Big = SizeOf(reinterpret_cast<HICON>(big));
    return Outcome::Answered;
}

Outcome PlaceRectangle::Handle(const Question& asked, PlaceRectangle& answer, Name&) {
    placed = asked.Rectangle;
    answer.Address = reinterpret_cast<LPARAM>(&placed);
    return Outcome::Answered;
}

}  // namespace protocol

// ---- the pipe ----

namespace {

struct Message {
    unsigned char Bytes[protocol::kLargestMessage];
    DWORD Size = 0;
};

template <class T>
void Reply(Message& reply, const T& answer) {
    std::memcpy(reply.Bytes, &answer, sizeof answer);
    reply.Size = sizeof answer;
}

// The reply to `message` if its kind is Q's; false if it is another's.
template <class Q>
bool AnswerIfAsked(const Message& message, std::uint32_t kind, Message& reply) {
    if (kind != protocol::KindOf<Q>::value) return false;
    protocol::Asked<Q> asked;
    if (message.Size != sizeof asked) {
        Reply(reply, protocol::AnswerHead{Outcome::SizeMismatch, {}});
        return true;
    }
    std::memcpy(&asked, message.Bytes, sizeof asked);
    protocol::Answered<Q> answered;
    answered.Head.Result = Q::Handle(asked.Question, answered.Answer, answered.Head.Named);
    if (answered.Head.Result == Outcome::Answered) Reply(reply, answered);
    else Reply(reply, answered.Head);
    return true;
}

template <class... Q>
void AnswerMessage(const Message& message, Message& reply, std::tuple<Q...>*) {
    std::uint32_t kind = 0;
    if (message.Size >= sizeof kind) {
        std::memcpy(&kind, message.Bytes, sizeof kind);
        if ((AnswerIfAsked<Q>(message, kind, reply) || ...)) return;
    }
    Reply(reply, protocol::AnswerHead{Outcome::UnknownQuestion, {}});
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
