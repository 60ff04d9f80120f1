// The Linux program natively on the Wayland desktops of Debian 12: GNOME's compositor (mutter),
// KDE's (KWin) and sway, each headless with its output at scale 1 and 2, and KWin's also at
// 1.5. The window and its controls are read back as a screen reader reads them, through the
// accessibility bus, in the compositor's logical pixels: on Wayland the layer lays out at the
// design density there, and Qt draws that at the output's scale. Where the compositor can be
// driven from outside (KWin's scripting), it also resizes, maximises and restores the window.
#include <gtest/gtest.h>

#include <functional>

#include "WaylandDesktop.h"

using namespace xdriver;
using nlohmann::json;

namespace {

struct Desktop {
    Compositor Kind;
    const char* Scale;  // as the compositor's settings take it
    int ClientScale;    // the integer scale a client is told, which Qt 6.4 draws at
};

std::string NameOf(const Desktop& d) {
    std::string scale = d.Scale;
    for (char& c : scale)
        if (c == '.') c = '_';
    return std::string(xdriver::NameOf(d.Kind)) + "AtScale" + scale;
}

void PrintTo(const Desktop& d, std::ostream* out) { *out << NameOf(d); }

// The client area's size and every control's bounds within it, as the accessibility bus has them.
struct Seen {
    ClientSize Client;
    FormLayout Layout;
};
std::ostream& operator<<(std::ostream& out, const Seen& s) { return out << "client " << s.Client << ", " << s.Layout; }

Seen SeenIn(const AccessibleTree& tree) {
    const json form = tree.ShownWindow();
    const Box area = BoxOf(form, "screen");
    const json& controls = form.at("children");
    if (controls.size() != 3) throw std::runtime_error("not three controls: " + form.dump(1));
    auto within = [&](const json& control) {
        const Box b = BoxOf(control, "screen");
        return Box{b.Left - area.Left, b.Top - area.Top, b.Width, b.Height};
    };
    return {{area.Width, area.Height}, {within(controls.at(0)), within(controls.at(1)), within(controls.at(2))}};
}

class WaylandDesktops : public ::testing::TestWithParam<Desktop> {
protected:
    void SetUp() override {
        // The program as the desktop starts it: no platform chosen for it, no X display.
        auto command = desktop.Session().Launcher();
        command.insert(command.end(), {"env", "-u", "DISPLAY", "-u", "QT_QPA_PLATFORM", desktop.Session().Own(ANCHORFORM_PROGRAM).string()});
        program.emplace(command, desktop.ProgramEnvironment(), desktop.ClientLog("program"));
    }

    AccessibleTree Tree() { return AccessibleTree::ReadWhenReady(desktop.Session(), program->Pid()); }

    // Waits until the accessibility bus shows a client area of `client` laid out for it at the
    // design density; what it showed last.
    Seen WaitForLayout(ClientSize client) {
        Seen seen;
        WaitUntil([&] {
            seen = SeenIn(Tree());
            return seen.Client == client && seen.Layout == expectations::AnchoredLayout(client, expectations::DesignPpi);
        }, kPatience, 200ms);
        return seen;
    }

    const Desktop param = GetParam();
    WaylandDesktop desktop{param.Kind, param.Scale};
    std::optional<Process> program;
};

// The window opens at the design's size in logical pixels with every control where the
// design puts it, at every scale: the output's scale is Qt's to draw at, never the layout's.
TEST_P(WaylandDesktops, OpensAtTheDesignSizeInLogicalPixels) {
    EXPECT_EQ(desktop.OutputScales(), std::vector<int>{param.ClientScale}) << "the output's scale as a client is told it";

    const Seen seen = SeenIn(Tree());
    EXPECT_EQ(seen.Client, expectations::DesignClient) << seen;
    EXPECT_EQ(seen.Layout, expectations::DesignLayout) << seen;
}

INSTANTIATE_TEST_SUITE_P(Desktops, WaylandDesktops,
                         ::testing::Values(Desktop{Compositor::Sway, "1", 1}, Desktop{Compositor::Sway, "2", 2},
                                           Desktop{Compositor::Mutter, "1", 1}, Desktop{Compositor::Mutter, "2", 2},
                                           Desktop{Compositor::KWin, "1", 1}, Desktop{Compositor::KWin, "2", 2},
                                           // Qt 6.4 knows no fractional scale: it is told 2 and draws
                                           // at 2, and KWin scales that down to the output.
                                           Desktop{Compositor::KWin, "1.5", 2}),
                         [](const ::testing::TestParamInfo<Desktop>& p) { return NameOf(p.param); });

// ---- KWin, driven by its scripts ----

// The program's window as KWin has it, in logical pixels: its frame, KWin's decoration and
// all, its surface, which is the client area, and the area a maximised window fills.
struct KWinWindow {
    Box Frame, Client, MaximisedArea;
    ClientSize ClientArea() const { return {Client.Width, Client.Height}; }
};
Box BoxOfRect(const json& r) { return {r.at("x").get<int>(), r.at("y").get<int>(), r.at("width").get<int>(), r.at("height").get<int>()}; }

class KWinDesktop : public WaylandDesktops {
protected:
    // `action` done to the window `w`, then the window as KWin has it once `done` holds: a
    // Wayland window takes a new size only once the program has drawn it. The last answer,
    // whether it held or not.
    KWinWindow Window(const std::string& action, const std::function<bool(const KWinWindow&)>& done) {
        const std::string find = "const w = workspace.clientList().find(c => c.pid == " + std::to_string(program->Pid()) + ");\n";
        if (!action.empty() && !desktop.KWinScript(find + action + "\nreport(true);"))
            throw std::runtime_error("KWin did not run: " + action + "\n" + ReadFile(desktop.Log()));
        std::optional<KWinWindow> now;
        WaitUntil([&] {
            const auto answer = desktop.KWinScript(
                find + "report(w ? {frame: w.frameGeometry, client: w.bufferGeometry, "
                       "area: workspace.clientArea(KWin.MaximizeArea, w)} : null);");
            if (!answer || answer->is_null()) return false;
            now = KWinWindow{BoxOfRect(answer->at("frame")), BoxOfRect(answer->at("client")), BoxOfRect(answer->at("area"))};
            return done(*now);
        }, kPatience, 200ms);
        if (!now) throw std::runtime_error("KWin has no window of the program:\n" + ReadFile(desktop.Log()));
        return *now;
    }
    KWinWindow Resized(ClientSize client, int titleBar) {
        return Window("w.frameGeometry = {x: 0, y: 0, width: " + std::to_string(client.Width) +
                          ", height: " + std::to_string(client.Height + titleBar) + "};",
                      [&](const KWinWindow& w) { return w.ClientArea() == client; });
    }

    // What the accessibility bus shows for the client area KWin gives the window, which must
    // sit inside KWin's frame, under its title bar.
    void ExpectExactInsideTheFrame(const KWinWindow& w) {
        EXPECT_EQ(w.Client.Left, w.Frame.Left);
        EXPECT_EQ(w.Client.Width, w.Frame.Width);
        EXPECT_GT(w.Client.Top, w.Frame.Top) << "no title bar above the client area";
        EXPECT_EQ(w.Client.Top + w.Client.Height, w.Frame.Top + w.Frame.Height);
        const Seen seen = WaitForLayout(w.ClientArea());
        EXPECT_EQ(seen.Client, w.ClientArea());
        EXPECT_EQ(seen.Layout, expectations::AnchoredLayout(w.ClientArea(), expectations::DesignPpi)) << "for " << w.ClientArea();
    }
};

// KWin's server-side decoration (Breeze) around the window, and the client area inside it
// exactly the design's; then resized to each size of the resize table by KWin, as a user
// drags the frame, maximised and restored: the layout follows the client area each time.
TEST_P(KWinDesktop, ResizedMaximisedAndRestoredInsideKWinsFrame) {
    KWinWindow w = Window("", [](const KWinWindow& shown) { return shown.ClientArea() == expectations::DesignClient; });
    {
        SCOPED_TRACE("as opened");
        EXPECT_EQ(w.ClientArea(), expectations::DesignClient);
        ExpectExactInsideTheFrame(w);
    }
    const int titleBar = w.Frame.Height - w.Client.Height;
    for (const expectations::Row& step : expectations::ResizeSteps(expectations::DesignPpi)) {
        SCOPED_TRACE(step.Name);
        // How a control without area shows is the X suite's to check; the rows past it here.
        const auto& l = step.Layout;
        if (l.Memo.Width < 1 || l.Memo.Height < 1 || l.Button.Width < 1 || l.Edit.Width < 1) continue;
        w = Resized(step.Client, titleBar);
        EXPECT_EQ(w.ClientArea(), step.Client);
        ExpectExactInsideTheFrame(w);
    }
    const KWinWindow before = Resized({754, 406}, titleBar);
    const KWinWindow maximised = Window("w.setMaximize(true, true);", [](const KWinWindow& m) { return m.Frame == m.MaximisedArea; });
    {
        SCOPED_TRACE("maximised");
        EXPECT_EQ(maximised.Frame, maximised.MaximisedArea);
        ExpectExactInsideTheFrame(maximised);
    }
    const KWinWindow restored = Window("w.setMaximize(false, false);", [&](const KWinWindow& r) { return r.Client == before.Client; });
    SCOPED_TRACE("restored");
    EXPECT_EQ(restored.Client, before.Client);
    ExpectExactInsideTheFrame(restored);
}

INSTANTIATE_TEST_SUITE_P(Desktops, KWinDesktop,
                         ::testing::Values(Desktop{Compositor::KWin, "1", 1}, Desktop{Compositor::KWin, "2", 2},
                                           Desktop{Compositor::KWin, "1.5", 2}),
                         [](const ::testing::TestParamInfo<Desktop>& p) { return NameOf(p.param); });

}  // namespace
