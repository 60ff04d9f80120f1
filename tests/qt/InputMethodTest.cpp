// Japanese typed into the Linux program through an input method, as a Japanese user types:
// fcitx5 with Mozc, Qt's fcitx module, real key presses (XTEST). What lands in the controls
// is read back from outside through AT-SPI's text interface; the candidate window from the
// X server's list of windows. At the design density and at twice it.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "Desktop.h"

using namespace xdriver;
using nlohmann::json;

namespace {

// The control's accessible object, by its place in the form (the tab order).
enum class Control { Memo = 0, Button = 1, Edit = 2 };

class InputMethod : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        // What is typed first goes to the memo, where the first activation puts the focus.
        ASSERT_EQ(SettledFocus(desktop, app.Program().Pid(), "Memo1"), "Memo1");
        // Typed before the program's input context is on, keys would go in as plain letters.
        ASSERT_TRUE(WaitUntil([&] { return desktop.InputMethodActive(); }, kStartPatience, 200ms));
    }
    void TearDown() override { EXPECT_EQ(app.Close(), 0); }

    json Accessible(Control which) {
        const AccessibleTree tree = AccessibleTree::ReadWhenReady(desktop, app.Program().Pid());
        for (const json& window : tree.Application().at("children"))
            if (HasState(window, "showing")) return window.at("children").at(static_cast<std::size_t>(which));
        throw std::runtime_error("no window shown: " + tree.Application().dump(1));
    }
    std::string TextOf(Control which) { return Accessible(which).value("text", ""); }
    // Waits until the control's text is `expected`; returns the last seen.
    std::string SettledText(Control which, const std::string& expected) {
        std::string seen;
        WaitUntil([&] { return (seen = TextOf(which)) == expected; }, kPatience, 200ms);
        return seen;
    }

    void Type(std::initializer_list<unsigned long> keys) {
        for (unsigned long key : keys) PressKey(session.X(), key);
    }
    // The reading of 日本, converted (Space) and committed (Return).
    void TypeNihon() { Type({XK_n, XK_i, XK_h, XK_o, XK_n, XK_space, XK_Return}); }

    // Visits the pixels of the memo's text line just right of the caret, three line heights
    // along, leaving out the caret's own column (it blinks): where the preedit is drawn while
    // composing. `visit` takes a pixel's screen column and its packed 0xRRGGBB.
    template <class Visit>
    void RightOfCaret(const Box& caret, Visit visit) {
        const Box memo = BoxOf(Accessible(Control::Memo), "screen");
        int width = 0, height = 0;
        const auto pixels = Pixels(session.X(), app.Memo(), width, height);
        const int left = caret.Left - memo.Left + 2, top = caret.Top - memo.Top;
        for (int y = std::max(0, top); y < std::min(height, top + caret.Height); ++y)
            for (int x = std::max(0, left); x < std::min(width, left + 3 * caret.Height); ++x)
                visit(memo.Left + x, pixels[static_cast<std::size_t>(y * width + x)]);
    }

    // Dark pixels just right of the caret.
    int InkRightOfCaret(const Box& caret) {
        int ink = 0;
        RightOfCaret(caret, [&](int, std::uint32_t p) {
            if ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF) < 3 * 128) ++ink;
        });
        return ink;
    }

    // The screen column just right of the last pixel right of the caret that is not the memo's
    // white: the end of a preedit drawn there (a converted word is drawn selected, light on the
    // highlight colour, so any colour counts, not only dark ink).
    int InkEndRightOfCaret(const Box& caret) {
        int end = caret.Left + 2;
        RightOfCaret(caret, [&](int column, std::uint32_t p) {
            if ((p >> 16 & 0xFF) < 240 || (p >> 8 & 0xFF) < 240 || (p & 0xFF) < 240) end = std::max(end, column + 1);
        });
        return end;
    }

    const int ppi = GetParam();
    Session session{ppi};
    DesktopSession desktop{session, /*inputMethod=*/true};
    RunningForm app{session, desktop.Own(ANCHORFORM_PROGRAM), desktop.ProgramEnvironment(), desktop.Launcher()};
};

TEST_P(InputMethod, CommitsIntoTheMemoAtTheCaret) {
    Type({XK_Home, XK_Right, XK_Right});
    ASSERT_TRUE(WaitUntil([&] { return Accessible(Control::Memo).value("caret", -1) == 2; }, kPatience, 200ms));
    TypeNihon();
    EXPECT_EQ(SettledText(Control::Memo, "Me日本mo1\n"), "Me日本mo1\n");
    EXPECT_EQ(Accessible(Control::Memo).value("caret", -1), 4) << "the caret after what was committed";
}

TEST_P(InputMethod, CommitsIntoTheEditReplacingItsSelection) {
    Type({XK_Tab, XK_Tab});
    // Tabbed into, the edit has selected all its text.
    ASSERT_TRUE(WaitUntil([&] {
        const json edit = Accessible(Control::Edit);
        return HasState(edit, "focused") && edit.at("selections") == json::array({json::array({0, 5})});
    }, kPatience, 200ms)) << Accessible(Control::Edit).dump();
    TypeNihon();
    EXPECT_EQ(SettledText(Control::Edit, "日本"), "日本");
    EXPECT_EQ(TextOf(Control::Memo), "Memo1\n");
}

// The preedit shows at the caret while composing; Escape throws it away and leaves the text
// as it was, so that what is typed next starts afresh.
TEST_P(InputMethod, EscapeCancelsThePreedit) {
    Type({XK_End});
    json memo;
    ASSERT_TRUE(WaitUntil([&] { return (memo = Accessible(Control::Memo)).value("caret", -1) == 5; }, kPatience, 200ms));
    const Box caret = BoxOf(memo, "caretScreen");
    ASSERT_EQ(InkRightOfCaret(caret), 0) << "nothing after Memo1 on its line";

    Type({XK_n, XK_i, XK_h, XK_o, XK_n});
    EXPECT_TRUE(WaitUntil([&] { return InkRightOfCaret(caret) > caret.Height; })) << "no preedit drawn at the caret";
    EXPECT_EQ(TextOf(Control::Memo), "Memo1\n") << "a preedit is not text yet";

    Type({XK_Escape});
    EXPECT_TRUE(WaitUntil([&] { return InkRightOfCaret(caret) == 0 && !desktop.CandidateWindow(); }))
        << InkRightOfCaret(caret) << " dark pixels of a preedit left";
    memo = Accessible(Control::Memo);
    EXPECT_EQ(memo.value("text", ""), "Memo1\n");
    EXPECT_EQ(memo.value("caret", -1), 5);

    // Had anything of it stayed, it would come out with the next word.
    TypeNihon();
    EXPECT_EQ(SettledText(Control::Memo, "Memo1日本\n"), "Memo1日本\n");
}

// The candidate list opens just below the caret, read from the X server: its top-left within
// a line's height of the caret's bottom-left. Mozc lists candidates for the segment being
// converted, under its start, where the caret was before typing; now and then it opens them
// under the end of the converted word instead, where the caret of the composition stands
// (the cursor rectangle fcitx has last been told of): either is at the caret.
TEST_P(InputMethod, CandidateWindowOpensAtTheCaret) {
    Type({XK_End});
    json memo;
    ASSERT_TRUE(WaitUntil([&] { return (memo = Accessible(Control::Memo)).value("caret", -1) == 5; }, kPatience, 200ms));
    const Box caret = BoxOf(memo, "caretScreen");
    const int line = caret.Height;
    ASSERT_GT(line, 0);

    // Step by step, each when Mozc has shown what the one before did: suggestions under the
    // reading, none while it shows the first conversion, then the list.
    std::optional<Box> candidates;
    Type({XK_n, XK_i, XK_h, XK_o, XK_n});
    ASSERT_TRUE(WaitUntil([&] { return (candidates = desktop.CandidateWindow()).has_value(); })) << "no suggestions shown";
    Type({XK_space});
    ASSERT_TRUE(WaitUntil([&] { return !(candidates = desktop.CandidateWindow()); })) << "suggestions still shown: " << *candidates;
    int wordEnd = 0;
    ASSERT_TRUE(WaitUntil([&] { return (wordEnd = InkEndRightOfCaret(caret)) > caret.Left + line; })) << "no conversion drawn";
    Type({XK_space});
    // The list of candidates, taller than the suggestions were.
    ASSERT_TRUE(WaitUntil([&] { return (candidates = desktop.CandidateWindow()) && candidates->Height > 4 * line; }))
        << "no candidate list shown" << (candidates ? ": a window at " : "") << (candidates ? *candidates : Box{});
    const int dx = candidates->Left - caret.Left, dy = candidates->Top - (caret.Top + caret.Height);
    std::cout << "[ measured ] at " << ppi << " ppi: caret bottom-left " << caret.Left << "," << caret.Top + caret.Height
              << ", candidate window " << *candidates << ": offset " << dx << "," << dy << " (line " << line << ")\n";
    EXPECT_LE(std::min(std::abs(dx), std::abs(candidates->Left - wordEnd)), line)
        << "candidate window " << *candidates << ", caret " << caret << ", the converted word ends at " << wordEnd;
    EXPECT_GE(dy, 0) << "candidate window " << *candidates << ", caret " << caret;
    EXPECT_LE(dy, line) << "candidate window " << *candidates << ", caret " << caret;
    Type({XK_Escape, XK_Escape});
}

INSTANTIATE_TEST_SUITE_P(AtDensity, InputMethod, ::testing::Values(96, 192),
                         [](const ::testing::TestParamInfo<int>& p) { return std::to_string(p.param) + "ppi"; });

}  // namespace
