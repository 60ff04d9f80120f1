// Japanese typed into AnchorForm.exe under Wine through an input method, as a Japanese user
// of a Linux desktop types into a Windows program: fcitx5 with Mozc, which Wine reaches
// through XIM. The keys are real X key presses (Windows' own SendInput would pass the input
// method by), made and the candidate window read by with-input-method.sh on the build
// machine's side; the text is read back with WM_GETTEXT.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "Driver.h"

using namespace driver;

namespace {

constexpr int kPpi = ANCHORFORM_WINE_DPI;

// What the build machine's X display does for the test (tests/wine/with-input-method.sh).
class XDisplay {
public:
    XDisplay() {
        const char* dir = std::getenv("ANCHORFORM_X_REQUESTS");
        if (!dir) throw std::runtime_error("not run by with-input-method.sh: no ANCHORFORM_X_REQUESTS");
        dir_ = WinePath(dir);
    }
    // Real key presses, one after the other, by their X names ("n", "space", "Return").
    void Keys(const std::string& keys) {
        if (Ask("key " + keys) != "done") throw std::runtime_error("keys not pressed: " + keys);
    }
    // A real click at a point of the screen (which is Wine's desktop, at the X screen's origin).
    void Click(POINT at) {
        if (Ask("click " + std::to_string(at.x) + " " + std::to_string(at.y)) != "done") throw std::runtime_error("no click");
    }
    // The input method's candidate window, if one is shown: left, top, width, height.
    std::optional<Bounds> CandidateWindow() {
        std::istringstream answer(Ask("candidate"));
        Bounds b;
        if (!(answer >> b.Left >> b.Top >> b.Width >> b.Height)) return std::nullopt;
        return b;
    }

private:
    std::string Ask(const std::string& request) {
        const std::wstring name = dir_ + L"\\request-" + std::to_wstring(next_);
        const std::wstring answer = dir_ + L"\\answer-" + std::to_wstring(next_);
        ++next_;
        // Whole when it appears: written aside, then renamed.
        std::ofstream(std::filesystem::path(name + L".tmp"), std::ios::binary) << request << "\n";
        if (!MoveFileExW((name + L".tmp").c_str(), name.c_str(), MOVEFILE_REPLACE_EXISTING))
            throw std::runtime_error("cannot hand over the request " + request);
        std::string text;
        if (!WaitUntil([&] {
                std::ifstream in{std::filesystem::path(answer)};
                return static_cast<bool>(std::getline(in, text));
            }))
            throw std::runtime_error("no answer to " + request);
        return text;
    }

    std::wstring dir_;
    int next_ = 0;
};

class InputMethod : public ::testing::Test {
protected:
    void SetUp() override {
        // Clicked into, as a user does: Windows' own activation of a window started after
        // another has gone leaves the X keyboard focus, and the keys, behind.
        RECT memo{};
        GetWindowRect(app.Memo, &memo);
        x.Click({(memo.left + memo.right) / 2, (memo.top + memo.bottom) / 2});
        ASSERT_TRUE(WaitUntil([&] { return Focus(app.Form) == app.Memo; }));
        // Wine's focus can be the memo's a moment before the X server's is the window's, and
        // keys pressed in between go nowhere: pressed again until they arrive.
        bool home = false;
        for (int i = 0; i < 5 && !home; ++i) {
            x.Keys("ctrl+Home");
            home = WaitUntil([&] { return Selection(app.Memo) == std::pair<DWORD, DWORD>{0, 0}; }, 4s);
        }
        ASSERT_TRUE(home) << "Ctrl+Home never reached the memo";
    }
    void TearDown() override { EXPECT_EQ(app.Close(), 0u); }

    // Waits until the control's text is `expected`; returns the last seen.
    std::wstring SettledText(HWND control, const std::wstring& expected) {
        std::wstring seen;
        WaitUntil([&] { return (seen = Text(control)) == expected; });
        return seen;
    }
    std::pair<DWORD, DWORD> Selection(HWND edit) {
        DWORD start = 0, end = 0;
        SendBounded(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return {start, end};
    }

    XDisplay x;
    RunningForm app = RunningForm::Start(WinePath(ANCHORFORM_EXE));
    const std::wstring memoText = Text(app.Memo);  // "Memo1" and its line break
};

TEST_F(InputMethod, CommitsIntoTheMemoAtTheCaret) {
    x.Keys("Home Right Right");
    ASSERT_TRUE(WaitUntil([&] { return Selection(app.Memo) == std::pair<DWORD, DWORD>{2, 2}; }));
    x.Keys("n i h o n space Return");
    const std::wstring expected = memoText.substr(0, 2) + L"日本" + memoText.substr(2);
    EXPECT_EQ(Narrow(SettledText(app.Memo, expected)), Narrow(expected));
    EXPECT_EQ(Selection(app.Memo), (std::pair<DWORD, DWORD>{4, 4})) << "the caret after what was committed";
    // Laid out in a Japanese font, as on Windows: two ideographs, each at least a full em of
    // the form's font wide. Without such a font, Wine draws a box of some two thirds of that.
    const auto x2 = SendBounded(app.Memo, EM_POSFROMCHAR, 2, 0), x4 = SendBounded(app.Memo, EM_POSFROMCHAR, 4, 0);
    ASSERT_TRUE(x2 && x4);
    const int width = static_cast<short>(LOWORD(*x4)) - static_cast<short>(LOWORD(*x2));
    const int em = expectations::Scale(11, kPpi, 96);
    EXPECT_GE(width, 2 * em) << "日本 drawn " << width << " pixels wide in a font of " << em;
    EXPECT_LE(width, 3 * em) << "日本 drawn " << width << " pixels wide in a font of " << em;
}

TEST_F(InputMethod, CommitsIntoTheEditReplacingItsSelection) {
    x.Keys("Tab Tab");
    ASSERT_TRUE(WaitUntil([&] { return Focus(app.Form) == app.Edit; }));
    ASSERT_EQ(Selection(app.Edit), (std::pair<DWORD, DWORD>{0, 5})) << "tabbed into, the edit selects its text";
    x.Keys("n i h o n space Return");
    EXPECT_EQ(Narrow(SettledText(app.Edit, L"日本")), "日本");
    EXPECT_EQ(Text(app.Memo), memoText);
}

// While composing, the input method shows the reading and its suggestions; Escape throws
// them away and leaves the text as it was, so that what is typed next starts afresh.
TEST_F(InputMethod, EscapeCancelsThePreedit) {
    x.Keys("End");
    ASSERT_TRUE(WaitUntil([&] { return Selection(app.Memo) == std::pair<DWORD, DWORD>{5, 5}; }));
    x.Keys("n i h o n");
    EXPECT_TRUE(WaitUntil([&] { return x.CandidateWindow().has_value(); })) << "nothing shown while composing";
    EXPECT_EQ(Text(app.Memo), memoText) << "what is being composed is not text yet";
    x.Keys("Escape");
    EXPECT_TRUE(WaitUntil([&] { return !x.CandidateWindow(); })) << "still composing";
    EXPECT_EQ(Text(app.Memo), memoText);
    EXPECT_EQ(Selection(app.Memo), (std::pair<DWORD, DWORD>{5, 5}));
    // Had anything of it stayed, it would come out with the next word.
    x.Keys("n i h o n space Return");
    const std::wstring expected = memoText.substr(0, 5) + L"日本" + memoText.substr(5);
    EXPECT_EQ(Narrow(SettledText(app.Memo, expected)), Narrow(expected));
}

// Where the candidate list opens. Wine 8 places XIM's candidate window itself, under the
// bottom-left corner of the top-level window, whatever the caret: its X11 input method
// driver leaves the candidate position a program gives (ImmSetCandidateWindow) unhandled,
// and its EDIT control gives none. So the list must open there, just under the window
// (within a line's height), in the screen's pixels at every density; the caret is measured
// beside it for the record.
TEST_F(InputMethod, CandidateWindowOpensUnderTheWindow) {
    x.Keys("End");
    ASSERT_TRUE(WaitUntil([&] { return Selection(app.Memo) == std::pair<DWORD, DWORD>{5, 5}; }));
    GUITHREADINFO info{};
    ASSERT_TRUE(WaitUntil([&] { return (info = GuiThreadInfo(app.Form)).hwndCaret == app.Memo; }));
    POINT caret{info.rcCaret.left, info.rcCaret.bottom};
    MapWindowPoints(info.hwndCaret, nullptr, &caret, 1);
    const LONG line = info.rcCaret.bottom - info.rcCaret.top;
    ASSERT_GT(line, 0);
    RECT form{};
    GetWindowRect(app.Form, &form);

    x.Keys("n i h o n");
    ASSERT_TRUE(WaitUntil([&] { return x.CandidateWindow().has_value(); }));
    // The first conversion; the second Space lists the candidates. (Wine leaves the reading
    // and the conversion to be drawn by the input method, in that same window.)
    x.Keys("space");
    x.Keys("space");
    std::optional<Bounds> list;
    ASSERT_TRUE(WaitUntil([&] { return (list = x.CandidateWindow()) && list->Height > 4 * line; }));
    std::cout << "[ measured ] at " << kPpi << " ppi: window " << form.left << "," << form.top << " to " << form.right << ","
              << form.bottom << ", caret bottom-left " << caret.x << "," << caret.y << " (line " << line << "), candidate window "
              << *list << ": from the window's bottom-left " << list->Left - form.left << "," << list->Top - form.bottom
              << ", from the caret " << list->Left - caret.x << "," << list->Top - caret.y << "\n";
    EXPECT_EQ(list->Left, form.left);
    EXPECT_GE(list->Top, form.bottom);
    EXPECT_LE(list->Top, form.bottom + line);
    x.Keys("Escape Escape");
}

}  // namespace
