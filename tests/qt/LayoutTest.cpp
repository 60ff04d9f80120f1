// The Linux program keeps its controls anchored through every change of size a window
// manager makes, at the density the desktop announces (Xft.dpi) when it starts: the very
// numbers the Windows program shows (tests/shared/Expectations.h).
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <tuple>
#include <type_traits>

#include "Driver.h"

using namespace xdriver;
using expectations::AnchoredLayout;

namespace {

// The program on a desktop of a density, started for each test; the parameter is the density
// or begins with it.
template <class Param>
class ProgramAt : public ::testing::TestWithParam<Param> {
protected:
    void TearDown() override { EXPECT_EQ(app.Close(), 0); }
    int Ppi() const {
        if constexpr (std::is_same_v<Param, int>) return this->GetParam();
        else return std::get<0>(this->GetParam());
    }
    ClientSize At(ClientSize at96) const { return expectations::At(Ppi(), at96); }
    Session session{Ppi()};
    RunningForm app{session, ANCHORFORM_PROGRAM};
};

class Layout : public ProgramAt<int> {};

std::string AtPpi(const ::testing::TestParamInfo<int>& info) { return "at" + std::to_string(info.param); }

INSTANTIATE_TEST_SUITE_P(CommonScales, Layout, ::testing::ValuesIn(expectations::CommonPpis), AtPpi);

TEST_P(Layout, OpensAtTheDesignScaledToTheScreen) {
    const ClientSize design = At(expectations::DesignClient);
    EXPECT_TRUE(WaitUntil([&] { return app.Client() == design; })) << "client " << app.Client();
    const ShownLayout expected = AsShown(expectations::DesignLayoutAt(Ppi()));
    EXPECT_EQ(app.SettledLayout(expected), expected);
    // The edit is a line of its scaled font high, measured the Windows way, plus its margins.
    EXPECT_EQ(app.Layout().Edit.Bounds.Height, expectations::EditHeight(Ppi()));
}

// One window taken through the shared table's sizes, in order, as a user dragging its frame.
TEST_P(Layout, FollowsEveryClientSizeChange) {
    for (const expectations::Row& step : expectations::ResizeSteps(Ppi())) {
        SCOPED_TRACE(step.Name);
        const ShownLayout expected = AsShown(step.Layout);
        app.ResizeAndSettle(step.Client, expected);
        EXPECT_EQ(app.Client(), step.Client);
        EXPECT_EQ(app.Layout(), expected);
    }
}

// Maximised and minimised through the window manager, each from a size of the shared table,
// and restored: what the window shows meanwhile differs, the way back to that size and its
// layout does not.
struct StateChange {
    const char* Name;
    ClientSize Before;  // at 96 pixels per inch
    // Asks the window manager for the state and waits until the window is in it; then back.
    void (*Enter)(Session& session, const RunningForm& app, ClientSize before);
    void (*Leave)(Session& session, const RunningForm& app, ClientSize before);
    bool FollowsTheScreen;  // laid out anew for a larger client area meanwhile, or left alone
};
void PrintTo(const StateChange& change, std::ostream* out) { *out << change.Name; }
const StateChange kStateChanges[] = {
    {"MaximiseFollowsTheScreen", expectations::BeforeMaximise,
     [](Session& session, const RunningForm& app, ClientSize before) {
         RequestMaximised(session.X(), app.Form(), true);
         ASSERT_TRUE(WaitUntil([&] { return HasState(session.X(), app.Form(), "_NET_WM_STATE_MAXIMIZED_HORZ"); }));
         // Larger than the restored size both ways once the window manager has maximised it.
         ASSERT_TRUE(WaitUntil([&] { return app.Client().Width > before.Width && app.Client().Height > before.Height; }))
             << "client " << app.Client();
     },
     [](Session& session, const RunningForm& app, ClientSize before) {
         RequestMaximised(session.X(), app.Form(), false);
         ASSERT_TRUE(WaitUntil([&] { return app.Client() == before; })) << "client " << app.Client();
     },
     true},
    {"MinimiseLeavesTheLayoutAlone", expectations::BeforeMinimise,
     [](Session& session, const RunningForm& app, ClientSize) {
         RequestIconic(session.X(), app.Form());
         ASSERT_TRUE(WaitUntil([&] { return WmState(session.X(), app.Form()) == IconicState; }));
     },
     [](Session& session, const RunningForm& app, ClientSize) {
         RequestActive(session.X(), app.Form());
         ASSERT_TRUE(WaitUntil([&] { return WmState(session.X(), app.Form()) == NormalState; }));
     },
     false},
};

class LayoutThroughAState : public ProgramAt<std::tuple<int, StateChange>> {
protected:
    const StateChange& Change() const { return std::get<1>(GetParam()); }
};

std::string ChangeAtPpi(const ::testing::TestParamInfo<std::tuple<int, StateChange>>& info) {
    return std::string(std::get<1>(info.param).Name) + "_at" + std::to_string(std::get<0>(info.param));
}

INSTANTIATE_TEST_SUITE_P(CommonScales, LayoutThroughAState,
                         ::testing::Combine(::testing::ValuesIn(expectations::CommonPpis), ::testing::ValuesIn(kStateChanges)),
                         ChangeAtPpi);

TEST_P(LayoutThroughAState, RestoreReturnsTheSizeAndLayoutBefore) {
    const StateChange& change = Change();
    const ClientSize size = At(change.Before);
    const ShownLayout before = AsShown(AnchoredLayout(size, Ppi()));
    app.ResizeAndSettle(size, before);
    ASSERT_EQ(app.Layout(), before);
    const expectations::FormLayout placed = app.Placed();

    ASSERT_NO_FATAL_FAILURE(change.Enter(session, app, size));
    if (change.FollowsTheScreen) {
        const ClientSize client = app.Client();
        const ShownLayout expected = AsShown(AnchoredLayout(client, Ppi()));
        EXPECT_EQ(app.SettledLayout(expected), expected) << "client " << client;
    } else {
        EXPECT_EQ(app.Placed(), placed);
    }

    ASSERT_NO_FATAL_FAILURE(change.Leave(session, app, size));
    EXPECT_EQ(app.Client(), size);
    EXPECT_EQ(app.SettledLayout(before), before);
}

class Window : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(app.Close(), 0); }
    Session session{96};
    RunningForm app{session, ANCHORFORM_PROGRAM};
};

// The caption arrives at the window manager exactly: 27 characters, the fourth an
// ideographic space, the rest Japanese.
TEST_F(Window, CaptionIsExact) {
    const auto caption = Utf8Property(session.X(), app.Form(), "_NET_WM_NAME");
    ASSERT_TRUE(caption.has_value());
    EXPECT_EQ(*caption, "GUI\u3000フォームのサイズ変更にコンポーネント位置を追従");
    std::u32string characters;
    for (std::size_t i = 0; i < caption->size();) {
        const auto lead = static_cast<unsigned char>((*caption)[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>((*caption)[i + k]) & 0x3F);
        characters += c;
        i += length;
    }
    EXPECT_EQ(characters.size(), 27u);
    EXPECT_EQ(characters.at(3), U'\u3000');
}

// The window carries the application icon in the sizes window managers draw it; the theme
// has the large one.
TEST_F(Window, CarriesTheIconInTheSmallSizes) {
    const auto icon = CardinalProperty(session.X(), app.Form(), "_NET_WM_ICON", XA_CARDINAL);
    std::vector<long> sizes;
    for (std::size_t i = 0; i + 1 < icon.size(); i += 2 + static_cast<std::size_t>(icon[i] * icon[i + 1])) {
        EXPECT_EQ(icon[i], icon[i + 1]) << "square";
        sizes.push_back(icon[i]);
    }
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<long>{16, 24, 32, 48}));
}

}  // namespace
