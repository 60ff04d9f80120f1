// A form whose description anchors its controls itself and asks for a client area the window
// system refuses, narrower than a window with a caption can be (AnchoredForm, in anchored/):
// opened on each simulated Windows at each common density, and as Wine is. Every control
// must sit where its anchors put it for the client area the window really has, captured
// against the description's, and the window must have the description's size in inches as far
// as the system allows. The expectations come from the description's numbers alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "Driver.h"
#include "SimulatedSystems.h"

using namespace driver;

namespace {

constexpr int kSystemPpi = ANCHORFORM_WINE_DPI;

// ---- the description, as AnchoredForm.form gives it (at 96 pixels per inch) ----

constexpr expectations::ClientSize kDescribedClient{40, 300};

enum Side : unsigned { kLeft = 1, kTop = 2, kRight = 4, kBottom = 8 };
struct Described {
    const char* Name;
    expectations::Box Bounds;
    unsigned Anchors;
    bool SizesToFont;  // an edit of AutoSize, as edits are unless the description says otherwise
};
// In creation order, which is their z-order.
constexpr Described kControls[] = {
    {"TopRight", {4, 4, 32, 21}, kTop | kRight, true},
    {"Across", {4, 30, 32, 21}, kLeft | kTop | kRight, true},
    {"FixedHeight", {4, 56, 32, 25}, kTop | kRight, false},
    {"Whole", {4, 86, 32, 150}, kLeft | kTop | kRight | kBottom, false},
    {"BottomRight", {4, 240, 32, 25}, kRight | kBottom, false},
    {"BottomLeft", {4, 275, 32, 21}, kLeft | kBottom, true},
};

// Where the anchors put a control of the description at `ppi` in a client area `client`: its
// edges scaled from the description's, each on its own; an edit that sizes itself is a line of
// its font (the description's Tahoma of 11 pixels at 96) high. Then on each axis anchored to
// its far side, the control keeps its distance from that side in the description's client
// area scaled alike: it stretches where it is anchored to the near side too, and moves where
// not. A size below zero shows as none.
Bounds AnchoredAt(const Described& control, int ppi, Extent client) {
    auto scaled = [ppi](int value) { return LONG{expectations::Scale(value, ppi, expectations::DesignPpi)}; };
    const expectations::Box& b = control.Bounds;
    LONG left = scaled(b.Left), top = scaled(b.Top);
    LONG width = scaled(b.Left + b.Width) - left, height = scaled(b.Top + b.Height) - top;
    if (control.SizesToFont) height = expectations::EditHeight(ppi);
    const expectations::ClientSize reference = expectations::At(ppi, kDescribedClient);
    const LONG wider = client.Width - reference.Width, taller = client.Height - reference.Height;
    if (control.Anchors & kRight) (control.Anchors & kLeft ? width : left) += wider;
    if (control.Anchors & kBottom) (control.Anchors & kTop ? height : top) += taller;
    return {left, top, std::max(width, LONG{0}), std::max(height, LONG{0})};
}

// ---- the openings ----

struct Opening {
    std::optional<simulated::System> On;  // none: Wine as it is, at the system's density
    int Ppi;
};
void PrintTo(const Opening& opening, std::ostream* out) {
    *out << (opening.On ? opening.On->Name : "Wine") << " at " << opening.Ppi;
}

std::vector<Opening> Openings() {
    std::vector<Opening> openings{{std::nullopt, kSystemPpi}};
    for (const simulated::System& system : simulated::kSystems)
        for (const int ppi : {96, 144, 192}) openings.push_back({system, ppi});
    return openings;
}

class AnchoredDescription : public ::testing::TestWithParam<Opening> {
protected:
    void SetUp() override {
        const Opening opening = GetParam();
        auto simulate = [opening](const Process& program) {
            if (opening.On) Ask<protocol::SimulateMonitor>(program, opening.Ppi, opening.On->Kind);
        };
        program_ = LaunchWithProbe(WinePath(ANCHORED_FORM_EXE), std::nullopt, simulate);
        form_ = program_.WaitForWindow(L"TAnchoredForm");
        ASSERT_NE(form_, nullptr) << "no visible TAnchoredForm window" << HowItEnded(program_);
        ASSERT_TRUE(Answers(form_));
        controls_ = Children(form_);
        ASSERT_EQ(controls_.size(), std::size(kControls));
    }
    void TearDown() override {
        if (!form_ || !program_.Running()) return;
        RequestClose(form_);
        EXPECT_EQ(program_.WaitForExit(), 0u);
    }

    Extent Asked() const { return FromShared(expectations::At(GetParam().Ppi, kDescribedClient)); }

    void ExpectEachWhereItsAnchorsPutIt(const char* when) const {
        ASSERT_TRUE(Answers(form_));
        const Extent client = ClientSize(form_);
        for (std::size_t i = 0; i < controls_.size(); ++i)
            EXPECT_EQ(BoundsInParent(controls_[i]), AnchoredAt(kControls[i], GetParam().Ppi, client))
                << kControls[i].Name << ", " << when << ", client " << client;
    }

    Process program_;
    HWND form_ = nullptr;
    std::vector<HWND> controls_;
};

// Each control follows the client area the window has: at start, whatever size the window was
// first reported at, and through resizes by the user, one of them refused again.
TEST_P(AnchoredDescription, EachControlFollowsTheClientAreaTheWindowHas) {
    ASSERT_NE(ClientSize(form_).Width, Asked().Width) << "the system took the width asked for: no refusal to follow";
    ExpectEachWhereItsAnchorsPutIt("at start");
    const int ppi = GetParam().Ppi;
    for (const expectations::ClientSize at96 : {expectations::ClientSize{300, 200}, expectations::ClientSize{20, 350}}) {
        SetClientSize(form_, FromShared(expectations::At(ppi, at96)));
        ExpectEachWhereItsAnchorsPutIt("resized");
    }
}

// The window opens at the description's size in inches on its monitor, as far as the system
// lets a window be: not at a size the system gave it at another density, scaled.
TEST_P(AnchoredDescription, OpensAtTheDescribedSizeAsFarAsTheSystemAllows) {
    EXPECT_EQ(ClientSize(form_), AllowedClientSize(Asked(), FrameSize(form_))) << "asked for " << Asked();
}

INSTANTIATE_TEST_SUITE_P(Monitor, AnchoredDescription, ::testing::ValuesIn(Openings()),
                         [](const ::testing::TestParamInfo<Opening>& opening) {
                             return std::string(opening.param.On ? opening.param.On->Name : "Wine") + "At" +
                                    std::to_string(opening.param.Ppi);
                         });

}  // namespace
