// The Linux program natively on Wayland, on a compositor with two outputs: one at scale 1,
// one at scale 2 (a headless sway, whose outputs exist only in memory). The window moves
// between them as a user drags it from one monitor to the other, and the scale of the output
// it is on changes under it, in runs, in each state sway can put it in. Geometry comes from the
// compositor (its tree of windows, in the outputs' logical coordinates) and from screenshots
// of the outputs in device pixels.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "WaylandDesktop.h"

using namespace xdriver;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr const char* kScale1 = "HEADLESS-1";
constexpr const char* kScale2 = "HEADLESS-2";

// A screenshot of one output in device pixels (grim's PPM: "P6 width height 255" and RGB).
struct Image {
    int Width = 0, Height = 0;
    std::string Rgb;
    std::uint32_t At(int x, int y) const {
        const auto i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x)) * 3;
        return static_cast<std::uint32_t>(static_cast<unsigned char>(Rgb[i]) << 16 | static_cast<unsigned char>(Rgb[i + 1]) << 8 |
                                          static_cast<unsigned char>(Rgb[i + 2]));
    }
    static Image FromPpm(const std::string& data) {
        std::istringstream in(data);
        std::string magic;
        int maximum = 0;
        Image image;
        in >> magic >> image.Width >> image.Height >> maximum;
        if (magic != "P6" || maximum != 255 || image.Width <= 0 || image.Height <= 0) throw std::runtime_error("not a PPM screenshot");
        in.get();
        image.Rgb = data.substr(static_cast<std::size_t>(in.tellg()));
        if (image.Rgb.size() < static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height) * 3)
            throw std::runtime_error("short PPM screenshot");
        return image;
    }
};

struct Rect {
    int X = 0, Y = 0, Width = 0, Height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
    bool Contains(const Rect& r) const {
        return r.X >= X && r.Y >= Y && r.X + r.Width <= X + Width && r.Y + r.Height <= Y + Height;
    }
};
std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << r.X << "," << r.Y << " " << r.Width << "x" << r.Height;
}
Rect RectOf(const json& node) { return {node.at("x").get<int>(), node.at("y").get<int>(), node.at("width").get<int>(), node.at("height").get<int>()}; }

// A headless sway with two outputs, started as the other desktops are (WaylandDesktop.h): as
// the unprivileged user "nobody" under root (sway refuses root), in a runtime directory that
// root's programs (the program under test, the screenshots) reach as well.
class Sway {
public:
    Sway() {
        if (!WaitUntil([&] { return FindSwaySocket(); }, kStartPatience))
            throw std::runtime_error("sway did not start:\n" + ReadFile(Log()));
        if (!WaitUntil([&] { return Message({"-t", "get_outputs"}).has_value(); }))
            throw std::runtime_error("sway does not answer");
        Command("create_output");
        if (!WaitUntil([&] { return Output(kScale2).has_value(); })) throw std::runtime_error("sway made no second output");
        Command(std::string("output ") + kScale2 + " scale 2");
        if (!WaitUntil([&] { return Output(kScale2).has_value() && Output(kScale2)->at("scale").get<double>() == 2.0; }))
            throw std::runtime_error("no output at scale 2");
        Command(std::string("focus output ") + kScale1);
    }
    Sway(const Sway&) = delete;
    Sway& operator=(const Sway&) = delete;

    // What a client needs to reach the compositor, and nothing of an X display.
    std::map<std::string, std::string> ClientEnvironment() const {
        const auto env = desktop_.ProgramEnvironment();
        return {{"XDG_RUNTIME_DIR", env.at("XDG_RUNTIME_DIR")}, {"WAYLAND_DISPLAY", env.at("WAYLAND_DISPLAY")}};
    }

    // swaymsg's answer, if it gave one in time.
    std::optional<json> Message(const std::vector<std::string>& args) {
        const fs::path out = runtime_ / ("swaymsg-" + std::to_string(++messages_) + ".json");
        std::vector<std::string> argv = {"swaymsg", "--raw"};
        argv.insert(argv.end(), args.begin(), args.end());
        Process swaymsg(argv, {{"SWAYSOCK", swaySocket_}}, out);
        // A refusal comes as JSON too, with a status of its own, and says why.
        if (!swaymsg.WaitForExit()) return std::nullopt;
        const std::string text = ReadFile(out);
        fs::remove(out);
        try {
            return json::parse(text);
        } catch (const json::exception&) {
            return std::nullopt;
        }
    }
    void Command(const std::string& command) {
        const auto answer = Message({command});
        if (!answer || !answer->is_array() || answer->empty() || !answer->at(0).value("success", false))
            throw std::runtime_error("sway refused: " + command + (answer ? " " + answer->dump() : ""));
    }

    std::optional<json> Output(const std::string& name) {
        const auto outputs = Message({"-t", "get_outputs"});
        if (outputs)
            for (const json& o : *outputs)
                if (o.value("name", "") == name) return o;
        return std::nullopt;
    }

    // The window of a process and the output it is on, from the compositor's tree, with the id
    // sway gives each toplevel it maps.
    struct Placement {
        Rect Logical;
        std::string Output;
        long long Id = 0;
    };
    std::optional<Placement> WindowOf(pid_t pid) {
        const auto tree = Message({"-t", "get_tree"});
        if (!tree) return std::nullopt;
        std::optional<Placement> found;
        std::function<void(const json&, const std::string&)> walk = [&](const json& node, const std::string& output) {
            const std::string here = node.value("type", "") == "output" ? node.value("name", "") : output;
            if (node.contains("pid") && node.at("pid").is_number() && node.at("pid").get<pid_t>() == pid)
                found = Placement{RectOf(node.at("rect")), here, node.at("id").get<long long>()};
            for (const char* children : {"nodes", "floating_nodes"})
                if (node.contains(children))
                    for (const json& child : node.at(children)) walk(child, here);
        };
        walk(*tree, "");
        return found;
    }

    Image Screenshot(const std::string& output) { return Grim({"-o", output}); }
    // A region of the desktop in logical pixels, in the device pixels of its output.
    Image Screenshot(const Rect& logical) {
        return Grim({"-g", std::to_string(logical.X) + "," + std::to_string(logical.Y) + " " + std::to_string(logical.Width) + "x" +
                               std::to_string(logical.Height)});
    }

    WaylandDesktop& Desktop() { return desktop_; }

    fs::path Log() const { return desktop_.Log(); }
    // A file for a client's output, gone with the compositor.
    fs::path ClientLog() const { return desktop_.ClientLog("program"); }

private:
    Image Grim(const std::vector<std::string>& where) {
        const fs::path file = runtime_ / "screenshot.ppm";
        fs::remove(file);
        std::vector<std::string> argv = {"grim", "-t", "ppm"};
        argv.insert(argv.end(), where.begin(), where.end());
        argv.push_back(file.string());
        Process grim(argv, ClientEnvironment(), runtime_ / "grim.log");
        if (grim.WaitForExit() != 0) throw std::runtime_error("grim failed: " + ReadFile(runtime_ / "grim.log"));
        return Image::FromPpm(ReadFile(file));
    }

    bool FindSwaySocket() {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(runtime_, error)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("sway-ipc.") && name.ends_with(".sock")) swaySocket_ = entry.path().string();
        }
        return !swaySocket_.empty();
    }

    WaylandDesktop desktop_{xdriver::Compositor::Sway, "1"};
    fs::path runtime_ = desktop_.Session().Home();
    std::string swaySocket_;
    int messages_ = 0;
};

// ---- reading the controls from a screenshot ----

constexpr std::uint32_t kFormBackground = 0xEFEFEF;  // clBtnFace as the style paints it

// One edge of a control as the screenshot shows it: where, in device pixels from the
// window's corner, the control's frame begins when one comes from outside along a line.
struct Edge {
    const char* Name;
    int Expected;  // in logical pixels: a left or top edge, or a right or bottom one (exclusive)
    bool Leading;  // left or top
    bool Horizontal;
    int Across;    // the line, in logical pixels
};

std::vector<Edge> EdgesOf(const expectations::FormLayout& l, expectations::ClientSize client) {
    std::vector<Edge> edges;
    auto shown = [&](const expectations::Box& b) {
        return b.Width > 6 && b.Height > 6 && b.Left >= 4 && b.Top >= 4 && b.Left + b.Width + 4 <= client.Width &&
               b.Top + b.Height + 4 <= client.Height;
    };
    const auto& m = l.Memo;
    if (shown(m)) {
        edges.push_back({"memo left", m.Left, true, true, m.Top + m.Height / 2});
        edges.push_back({"memo right", m.Left + m.Width, false, true, m.Top + m.Height / 2});
        edges.push_back({"memo top", m.Top, true, false, m.Left + m.Width / 2});
        edges.push_back({"memo bottom", m.Top + m.Height, false, false, m.Left + m.Width / 2});
    }
    const auto& b = l.Button;
    if (shown(b)) {
        edges.push_back({"button right", b.Left + b.Width, false, true, b.Top + b.Height / 2});
        edges.push_back({"button top", b.Top, true, false, b.Left + b.Width / 2});
        edges.push_back({"button bottom", b.Top + b.Height, false, false, b.Left + b.Width / 2});
    }
    const auto& e = l.Edit;
    if (shown(e)) {
        edges.push_back({"edit left", e.Left, true, true, e.Top + e.Height / 2});
        edges.push_back({"edit top", e.Top, true, false, e.Left + e.Width / 2});
        edges.push_back({"edit bottom", e.Top + e.Height, false, false, e.Left + e.Width / 2});
    }
    return edges;
}

// Checks every edge of the expected layout in a screenshot of a window whose client area
// starts at `origin` (device pixels) on an output of `scale`: the frame must begin inside
// the one logical pixel the edge names, that is within `scale` device pixels (the style's
// hairlines are one device pixel wide).
std::vector<std::string> EdgeMisfits(const Image& shot, int originX, int originY, int scale,
                                     const expectations::FormLayout& expected, expectations::ClientSize client) {
    std::vector<std::string> misfits;
    for (const Edge& edge : EdgesOf(expected, client)) {
        // From three logical pixels outside the edge inward, up to three beyond it.
        const int start = edge.Leading ? (edge.Expected - 3) * scale : (edge.Expected + 3) * scale - 1;
        const int step = edge.Leading ? 1 : -1;
        const int across = edge.Across * scale;
        int found = -1;
        for (int i = 0, p = start; i < 6 * scale; ++i, p += step) {
            const int x = originX + (edge.Horizontal ? p : across), y = originY + (edge.Horizontal ? across : p);
            if (x < 0 || y < 0 || x >= shot.Width || y >= shot.Height) break;
            if (shot.At(x, y) != kFormBackground) {
                found = p;
                break;
            }
        }
        const int low = edge.Leading ? edge.Expected * scale : (edge.Expected - 1) * scale;
        if (found < low || found > low + scale - 1)
            misfits.push_back(std::string(edge.Name) + ": expected at device pixel " + std::to_string(low) +
                              (scale > 1 ? ".." + std::to_string(low + scale - 1) : "") + ", found " +
                              (found < 0 ? "nothing" : std::to_string(found)));
    }
    return misfits;
}

// The ink of a text within a rectangle (device pixels): the bounding box of its dark pixels,
// how many there are, and how many pixels are between dark and the light background: the
// glyphs' anti-aliased rims. Drawn at twice the size, a glyph's rim grows with its outline
// and its body with its area, so the rims' share halves; a picture stretched to twice the
// size keeps the share (pixels doubled) or grows it (smoothed).
struct Ink {
    Rect Box;
    int Dark = 0, Rim = 0;
    std::vector<std::uint32_t> Pixels;  // the box's pixels, row by row
    double RimShare() const { return Dark ? static_cast<double>(Rim) / Dark : 0; }
};
Ink InkIn(const Image& shot, Rect area) {
    Ink ink;
    int left = area.X + area.Width, top = area.Y + area.Height, right = area.X - 1, bottom = area.Y - 1;
    for (int y = area.Y; y < area.Y + area.Height; ++y)
        for (int x = area.X; x < area.X + area.Width; ++x) {
            const std::uint32_t p = shot.At(x, y);
            const std::uint32_t lightest = std::max({(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF});
            if (lightest < 0x80) {
                ++ink.Dark;
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
            } else if (lightest < 0xD0) {
                ++ink.Rim;
            }
        }
    if (right < left) return ink;
    ink.Box = {left, top, right - left + 1, bottom - top + 1};
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) ink.Pixels.push_back(shot.At(x, y));
    return ink;
}

// ---- the program on the compositor ----

// Where a process's threads are, from the debugger, if the machine has one (written to `out`).
std::string BacktraceOf(pid_t pid, const fs::path& out) {
    Process gdb({"gdb", "-batch", "-p", std::to_string(pid), "-ex", "thread apply all bt"}, {}, out);
    if (!gdb.WaitForExit()) gdb.Stop();
    return ReadFile(out);
}

class Wayland : public ::testing::Test {
protected:
    void SetUp() override {
        // The program as a desktop starts it: no platform chosen for it, no X display.
        auto env = compositor.ClientEnvironment();
        program.emplace(std::vector<std::string>{"env", "-u", "DISPLAY", "-u", "QT_QPA_PLATFORM", ANCHORFORM_PROGRAM}, env,
                        log);
        ASSERT_TRUE(WaitUntil([&] { return compositor.WindowOf(program->Pid()).has_value(); }, kStartPatience))
            << "no window from the program:\n" << ReadFile(log) << "\nsway:\n" << ReadFile(compositor.Log());
    }
    void TearDown() override {
        if (program && program->Running()) {
            compositor.Command("[pid=" + std::to_string(program->Pid()) + "] kill");
            const auto status = program->WaitForExit();
            EXPECT_EQ(status, 0) << "the program did not end when the compositor closed its window; its output:\n"
                                 << ReadFile(log) << "\nwhere its threads were:\n" << Backtrace(program->Pid());
        }
    }

    std::string Backtrace(pid_t pid) { return BacktraceOf(pid, compositor.ClientLog().parent_path() / "backtrace.txt"); }

    std::string Criteria() const { return "[pid=" + std::to_string(program->Pid()) + "] "; }

    // The window's client area in the output's screenshot, in device pixels.
    struct Shot {
        Image Picture;
        int X = 0, Y = 0, Scale = 1;
    };

    // Waits until the compositor has the window wholly on `output` with a client area of
    // `client` (logical pixels), and a screenshot of the output shows the layout at the
    // output's scale (a new scale reaches the screen with the program's next frame). Returns
    // what is amiss.
    std::vector<std::string> ExpectShown(const std::string& output, const expectations::FormLayout& layout,
                                         expectations::ClientSize client, Shot* last = nullptr) {
        std::vector<std::string> misfits;
        Shot shot;
        WaitUntil([&] {
            misfits.clear();
            const auto window = compositor.WindowOf(program->Pid());
            const auto o = compositor.Output(output);
            if (!window || !o) {
                misfits.push_back("no window, or no output " + output);
                return false;
            }
            const Rect area = RectOf(o->at("rect"));
            std::ostringstream where;
            where << "the window at " << window->Logical << " on " << window->Output;
            if (window->Output != output || !area.Contains(window->Logical) || window->Logical.Width != client.Width ||
                window->Logical.Height != client.Height) {
                misfits.push_back(where.str() + ", not wholly on " + output + " (" + std::to_string(area.Width) + "x" +
                                  std::to_string(area.Height) + ") with a client area of " + std::to_string(client.Width) + "x" +
                                  std::to_string(client.Height));
                return false;
            }
            const int scale = static_cast<int>(o->at("scale").get<double>());
            shot = {compositor.Screenshot(output), (window->Logical.X - area.X) * scale, (window->Logical.Y - area.Y) * scale, scale};
            misfits = EdgeMisfits(shot.Picture, shot.X, shot.Y, shot.Scale, layout, client);
            return misfits.empty();
        });
        if (last) *last = std::move(shot);
        return misfits;
    }

    // The button's caption, within its frame.
    static Ink Caption(const Shot& shot) {
        const auto& b = expectations::DesignLayout.Button;
        return InkIn(shot.Picture, {shot.X + (b.Left + 3) * shot.Scale, shot.Y + (b.Top + 3) * shot.Scale, (b.Width - 6) * shot.Scale,
                                  (b.Height - 6) * shot.Scale});
    }

    Sway compositor;
    fs::path log = compositor.ClientLog();
    std::optional<Process> program;
};

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
}

TEST_F(Wayland, MovedBetweenOutputsOfScaleOneAndTwo) {
    const expectations::FormLayout design = expectations::DesignLayout;
    Shot at1, at2;
    auto misfits = ExpectShown(kScale1, design, expectations::DesignClient, &at1);
    EXPECT_TRUE(misfits.empty()) << "on the scale-1 output:\n" << Lines(misfits);
    const Ink caption1 = Caption(at1);
    ASSERT_FALSE(caption1.Pixels.empty()) << "no caption on the button";

    // Exactly twice the design in device pixels: the same logical size, every edge doubled.
    compositor.Command(Criteria() + "move container to output " + kScale2);
    misfits = ExpectShown(kScale2, design, expectations::DesignClient, &at2);
    EXPECT_TRUE(misfits.empty()) << "on the scale-2 output:\n" << Lines(misfits);

    // The caption drawn at twice the size, not the small one stretched: its ink twice as
    // large (to a pixel of the glyphs' own rounding), with sharper rims than a stretched one.
    // The compositor may show the last frame stretched until the program's first at scale 2
    // arrives; the edges are where they belong either way.
    const auto drawnAtTwice = [&](const Ink& caption) {
        return std::abs(caption.Box.Width - 2 * caption1.Box.Width) <= 2 &&
               std::abs(caption.Box.Height - 2 * caption1.Box.Height) <= 2 && caption.RimShare() < 0.75 * caption1.RimShare();
    };
    WaitUntil([&] {
        if (drawnAtTwice(Caption(at2))) return true;
        at2.Picture = compositor.Screenshot(kScale2);
        return false;
    });
    const Ink caption2 = Caption(at2);
    EXPECT_NEAR(caption2.Box.Width, 2 * caption1.Box.Width, 2) << "caption " << caption1.Box << " at 1, " << caption2.Box << " at 2";
    EXPECT_NEAR(caption2.Box.Height, 2 * caption1.Box.Height, 2) << "caption " << caption1.Box << " at 1, " << caption2.Box << " at 2";
    EXPECT_LT(caption2.RimShare(), 0.75 * caption1.RimShare())
        << "rims per dark pixel: " << caption1.RimShare() << " at 1, " << caption2.RimShare() << " at 2";

    compositor.Command(Criteria() + "move container to output " + kScale1);
    Shot back;
    misfits = ExpectShown(kScale1, design, expectations::DesignClient, &back);
    EXPECT_TRUE(misfits.empty()) << "back on the scale-1 output:\n" << Lines(misfits);
    // As above: the last frame at scale 2 may be shown shrunk until the next one arrives.
    WaitUntil([&] {
        if (Caption(back).Pixels == caption1.Pixels) return true;
        back.Picture = compositor.Screenshot(kScale1);
        return false;
    });
    EXPECT_EQ(Caption(back).Pixels, caption1.Pixels) << "the caption differs from before the moves";
}

// Resized on the scale-2 output: the resize table (in the compositor's logical pixels), each
// row doubled on the screen.
TEST_F(Wayland, ResizedOnTheScaleTwoOutput) {
    compositor.Command(Criteria() + "move container to output " + kScale2);
    const auto output = compositor.Output(kScale2);
    ASSERT_TRUE(output.has_value());
    const Rect area = RectOf(output->at("rect"));
    for (const expectations::Row& step : expectations::ResizeSteps(96)) {
        SCOPED_TRACE(step.Name);
        compositor.Command(Criteria() + "resize set width " + std::to_string(step.Client.Width) + " px height " +
                           std::to_string(step.Client.Height) + " px");
        // sway resizes about the window's centre; back into the output's corner, so that the
        // largest row fits on it too.
        compositor.Command(Criteria() + "move absolute position " + std::to_string(area.X) + " " + std::to_string(area.Y));
        const auto misfits = ExpectShown(kScale2, step.Layout, step.Client);
        EXPECT_TRUE(misfits.empty()) << Lines(misfits);
    }
}

// ---- runs of scale changes ----

// The states sway's commands put the window in and take it out of. sway has neither a
// maximised nor a minimised state: a full screen is what fills the output, and the scratchpad
// hides a window as minimising does (xdg-shell has no minimised state to tell the client).
struct SwayState {
    const char* Name;
    const char* Enter;  // sway's command for the window, or nullptr for a normal one
    const char* Leave;
    bool FillsTheOutput;
    bool Shown;
};

const SwayState kSwayStates[] = {
    {"Normal", nullptr, nullptr, false, true},
    {"FullScreen", "fullscreen enable", "fullscreen disable", true, true},
    {"HiddenInTheScratchpad", "move scratchpad", "scratchpad show", false, false},
};

// A run of scale changes of the output the window is on, from 1.
struct ScaleRun {
    const char* Name;
    std::vector<int> Scales;  // in turn
    // Where given, the user resizes the normal window to this (logical pixels) between the
    // first change and the next.
    std::optional<expectations::ClientSize> ResizedAfterFirst;
};

struct ScaleRunInAState {
    const SwayState* State;
    ScaleRun Run;
};
void PrintTo(const ScaleRunInAState& row, std::ostream* out) { *out << row.State->Name << row.Run.Name; }

std::vector<ScaleRunInAState> ScaleRunsInEachState() {
    std::vector<int> roundTrips;
    for (int i = 0; i < 10; ++i) roundTrips.insert(roundTrips.end(), {2, 1});
    const ScaleRun runs[] = {
        {"OneChange", {2}, {}},
        {"ThereAndBack", {2, 1}, {}},
        {"TwoChangesInARow", {2, 3}, {}},
        {"TenRoundTrips", roundTrips, {}},
    };
    std::vector<ScaleRunInAState> rows;
    for (const SwayState& state : kSwayStates)
        for (const ScaleRun& run : runs) rows.push_back({&state, run});
    rows.push_back({&kSwayStates[0], {"ResizedBetweenTwoChanges", {2, 1}, expectations::ClientSize{701, 401}}});
    return rows;
}

class WaylandScaleRun : public Wayland, public ::testing::WithParamInterface<ScaleRunInAState> {
protected:
    // The window's output made large enough that the window fits on it at scale 3 too (640 x 360
    // logical), and the window in its corner at a size of the shared table.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Wayland::SetUp());
        compositor.Command(std::string("output ") + kScale1 + " mode 1920x1080");
        ResizeInTheCorner(before);
    }

    void ResizeInTheCorner(expectations::ClientSize client) {
        compositor.Command(Criteria() + "resize set width " + std::to_string(client.Width) + " px height " +
                           std::to_string(client.Height) + " px");
        // sway resizes about the window's centre.
        compositor.Command(Criteria() + "move absolute position 0 0");
    }

    void ChangeScale(int scale) {
        compositor.Command(std::string("output ") + kScale1 + " scale " + std::to_string(scale));
        ASSERT_TRUE(WaitUntil([&] {
            const auto o = compositor.Output(kScale1);
            return o && o->at("scale").get<double>() == scale;
        })) << "the output did not take scale " << scale;
    }

    // The window laid out at the design density for `client`, in the compositor's logical
    // pixels and on the screenshot at the output's scale.
    void ExpectLaidOut(expectations::ClientSize client) {
        const auto misfits = ExpectShown(kScale1, expectations::AnchoredLayout(client, expectations::DesignPpi), client);
        EXPECT_TRUE(misfits.empty()) << Lines(misfits);
    }

    // In the scratchpad, on no output of the desktop's.
    bool Hidden() {
        const auto window = compositor.WindowOf(program->Pid());
        return window && window->Output != kScale1 && window->Output != kScale2;
    }

    const expectations::ClientSize before = expectations::BeforeMaximise;
};

// The layer lays out at 96 in the compositor's logical pixels, and Qt draws that at the
// output's scale: through every run of scale changes, in every state, the window keeps its
// logical size and layout exactly, and a full-screen one fills the output at each scale.
TEST_P(WaylandScaleRun, KeepsTheLogicalSizeAndLayout) {
    const SwayState& state = *GetParam().State;
    const ScaleRun& run = GetParam().Run;
    expectations::ClientSize normal = before;
    ExpectLaidOut(normal);
    if (state.Enter) compositor.Command(Criteria() + state.Enter);
    if (state.FillsTheOutput) {
        const Rect area = RectOf(compositor.Output(kScale1)->at("rect"));
        ExpectLaidOut({area.Width, area.Height});
    }
    if (!state.Shown) {
        ASSERT_TRUE(WaitUntil([&] { return Hidden(); })) << "the window is still shown";
    }

    std::string path = "1";
    for (std::size_t i = 0; i < run.Scales.size(); ++i) {
        const int scale = run.Scales[i];
        path += " to " + std::to_string(scale);
        SCOPED_TRACE("change " + std::to_string(i + 1) + ", scale " + path);
        const auto shown = compositor.WindowOf(program->Pid());
        ASSERT_NO_FATAL_FAILURE(ChangeScale(scale));
        // A shown window is drawn again at the new scale as a new toplevel. The next change waits
        // for it: sway 1.7 sends no configure for a change of an output that lands while it maps
        // a full-screen window there, which then keeps the size it was mapped at (docs/testing.md).
        if (state.Shown) {
            ASSERT_TRUE(WaitUntil([&] {
                const auto now = compositor.WindowOf(program->Pid());
                return shown && now && now->Id != shown->Id;
            })) << "the window was not made again at scale " << scale;
        }
        if (state.FillsTheOutput) {
            // Its size is sway's, the output's at the new scale; the layout for it is the program's.
            const Rect area = RectOf(compositor.Output(kScale1)->at("rect"));
            ExpectLaidOut({area.Width, area.Height});
        } else if (state.Shown) {
            ExpectLaidOut(normal);
        } else {
            EXPECT_TRUE(Hidden()) << "the window is shown again";
        }
        if (i == 0 && run.ResizedAfterFirst) {
            normal = *run.ResizedAfterFirst;
            ResizeInTheCorner(normal);
            ExpectLaidOut(normal);
        }
    }

    SCOPED_TRACE("back from " + std::string(state.Name) + " after scale " + path);
    if (state.Leave) compositor.Command(Criteria() + state.Leave);
    ExpectLaidOut(normal);
    // Resized by the user afterwards, it still lays out at the design density. The program takes
    // that resize after every change before it, so a change taken wrongly shows here at the latest.
    ResizeInTheCorner(expectations::DesignClient);
    ExpectLaidOut(expectations::DesignClient);
}

INSTANTIATE_TEST_SUITE_P(States, WaylandScaleRun, ::testing::ValuesIn(ScaleRunsInEachState()),
                         [](const ::testing::TestParamInfo<ScaleRunInAState>& row) {
                             return std::string(row.param.State->Name) + row.param.Run.Name;
                         });


// ---- drawn again at the new scale ----

// A run of changes of the scale of the window's output, from the scale the window started at.
// After each step, the window's picture is held against that of a window of the same logical
// size started at the step's scale.
struct RedrawRun {
    const char* Name;
    int Start;
    std::vector<std::vector<int>> Steps;  // each step's scales, given to sway in one command
    bool FullScreen = false;
};
void PrintTo(const RedrawRun& run, std::ostream* out) { *out << run.Name; }

const RedrawRun kRedrawRuns[] = {
    {"OneToTwo", 1, {{2}}},
    {"TwoToOne", 2, {{1}}},
    {"OneToTwoToOne", 1, {{2}, {1}}},
    {"OneToThree", 1, {{3}}},
    {"OneToTwoFullScreen", 1, {{2}}, true},
    // Two changes in one instant: the window must end at the last one's scale.
    {"TwoAndThreeAtOnce", 1, {{2, 3}}},
};

// The window's client area as the compositor shows it, in device pixels.
struct Picture {
    Image Pixels;
    int Scale = 1;
    expectations::ClientSize Client;
};

// How many device pixels of two pictures of the form differ, outside the memo: its interior
// holds what the user typed and a caret that blinks on its own clock, its frame the focus of
// whichever window is active. What is compared holds the edit's and the button's antialiased
// captions, where a picture drawn at another scale and resampled shows.
struct Difference {
    int Differing = 0, Compared = 0;
};
std::ostream& operator<<(std::ostream& out, const Difference& d) {
    return out << d.Differing << " of " << d.Compared << " device pixels outside the memo differ";
}
Difference DifferenceOf(const Picture& a, const Picture& b) {
    if (a.Scale != b.Scale || a.Client != b.Client || a.Pixels.Width != b.Pixels.Width || a.Pixels.Height != b.Pixels.Height)
        return {1, 0};
    const expectations::Box m = expectations::AnchoredLayout(a.Client, expectations::DesignPpi).Memo;
    const Rect memo{(m.Left - 1) * a.Scale, (m.Top - 1) * a.Scale, (m.Width + 2) * a.Scale, (m.Height + 2) * a.Scale};
    Difference d;
    for (int y = 0; y < a.Pixels.Height; ++y)
        for (int x = 0; x < a.Pixels.Width; ++x) {
            if (memo.Contains({x, y, 1, 1})) continue;
            ++d.Compared;
            if (a.Pixels.At(x, y) != b.Pixels.At(x, y)) ++d.Differing;
        }
    return d;
}

// What the user left in the memo: its text, caret and selection, and whether it has the focus,
// as the accessibility bus has them.
struct MemoState {
    std::string Text;
    int Caret = -1;
    json Selections;
    bool Focused = false;
    friend bool operator==(const MemoState&, const MemoState&) = default;
};
std::ostream& operator<<(std::ostream& out, const MemoState& m) {
    return out << "\"" << m.Text << "\", caret " << m.Caret << ", selections " << m.Selections.dump() << (m.Focused ? ", focused" : ", not focused");
}

// The scale of the output the window is on changes under it: Qt 6.4 alone goes on drawing at
// the old scale, which the compositor then shows enlarged or reduced; the program's window is
// drawn again at the new one, as one started there, and keeps what the user left in it.
class WaylandRedraw : public ::testing::TestWithParam<RedrawRun> {
protected:
    void SetUp() override {
        // Side by side, apart at every scale: the other output holds the window started there.
        compositor.Command(std::string("output ") + kScale1 + " mode 1920x1080 position 0 0 scale " + std::to_string(run.Start));
        compositor.Command(std::string("output ") + kScale2 + " mode 1920x1080 position 1920 0 scale " + std::to_string(run.Start));
        compositor.Command(std::string("focus output ") + kScale1);
        Start(program, Program());
        ASSERT_NO_FATAL_FAILURE(Arrange(*program, Client(run.Start)));
    }
    void TearDown() override {
        Close(reference);
        Close(program);
        keyboard.reset();
    }

    // The program under test, and the one every window it is held against runs.
    virtual const char* Program() const { return ANCHORFORM_PROGRAM; }

    // A program of the desktop's session (on its accessibility bus), as the desktop starts it:
    // no platform chosen for it, no X display; on the output that has the focus.
    void Start(std::optional<Process>& started, const char* path) {
        auto& desktop = compositor.Desktop();
        auto command = desktop.Session().Launcher();
        // Copied where the session's user reaches it, once: a second window of it runs the same copy.
        if (!owned_.contains(path)) owned_[path] = desktop.Session().Own(path);
        command.insert(command.end(), {"env", "-u", "DISPLAY", "-u", "QT_QPA_PLATFORM", owned_[path].string()});
        logs_[&started] = desktop.ClientLog("program-" + std::to_string(++started_));
        started.emplace(command, desktop.ProgramEnvironment(), logs_[&started]);
        if (!WaitUntil([&] { return compositor.WindowOf(started->Pid()).has_value(); }, kStartPatience))
            throw std::runtime_error("no window from " + std::string(path) + ":\n" + ReadFile(compositor.Log()));
    }

    void Close(std::optional<Process>& p) {
        if (!p || !p->Running()) return;
        compositor.Command("[pid=" + std::to_string(p->Pid()) + "] kill");
        const auto status = p->WaitForExit();
        EXPECT_EQ(status, 0) << "a program did not end when the compositor closed its window; its output:\n"
                             << ReadFile(logs_[&p]) << "\nwhere its threads were:\n"
                             << (status ? "" : BacktraceOf(p->Pid(), compositor.ClientLog().parent_path() / "backtrace.txt"));
        p.reset();
    }

    // The client size the window has at `scale`: the design's, or the whole output's.
    expectations::ClientSize Client(int scale) const {
        return run.FullScreen ? expectations::ClientSize{1920 / scale, 1080 / scale} : expectations::DesignClient;
    }

    // The window at `client`, in its output's corner or filling it.
    void Arrange(const Process& p, expectations::ClientSize client) {
        const std::string criteria = "[pid=" + std::to_string(p.Pid()) + "] ";
        if (run.FullScreen) {
            compositor.Command(criteria + "fullscreen enable");
        } else {
            compositor.Command(criteria + "resize set width " + std::to_string(client.Width) + " px height " + std::to_string(client.Height) + " px");
            // In the corner of its own output.
            compositor.Command(criteria + "move position 0 0");
        }
        ASSERT_TRUE(WaitUntil([&] {
            const auto w = compositor.WindowOf(p.Pid());
            return w && w->Logical.Width == client.Width && w->Logical.Height == client.Height;
        })) << "the window did not take " << client.Width << "x" << client.Height;
    }

    std::optional<Picture> PictureOf(const Process& p) {
        const auto window = compositor.WindowOf(p.Pid());
        if (!window) return std::nullopt;
        const auto output = compositor.Output(window->Output);
        if (!output || !RectOf(output->at("rect")).Contains(window->Logical)) return std::nullopt;
        return Picture{compositor.Screenshot(window->Logical), static_cast<int>(output->at("scale").get<double>()),
                       {window->Logical.Width, window->Logical.Height}};
    }

    // A window of the program's logical size started at `scale` on the other output (already at
    // that scale): its picture once it has drawn its layout, taken while it is the active window
    // (as the program's is taken), and the window closed again.
    Picture StartedAt(int scale) {
        compositor.Command(std::string("focus output ") + kScale2);
        Start(reference, Program());
        Arrange(*reference, Client(scale));
        std::optional<Picture> picture;
        // Its first frames may still be on their way: the same picture twice in a row.
        WaitUntil([&] {
            auto now = PictureOf(*reference);
            const bool same = now && picture && DifferenceOf(*now, *picture).Differing == 0;
            picture = std::move(now);
            return same && picture->Scale == scale;
        }, kPatience, 200ms);
        if (!picture || picture->Scale != scale) throw std::runtime_error("no picture of a window started at scale " + std::to_string(scale));
        Close(reference);
        compositor.Command(std::string("focus output ") + kScale1);
        return *picture;
    }

    // The other output first takes the last scale: Qt's style draws the bevels it keeps (a
    // button's) at the highest scale of all outputs, for every window of the program, so the
    // window started there must see the same outputs as the program's.
    void ChangeScales(const std::vector<int>& scales) {
        compositor.Command(std::string("output ") + kScale2 + " scale " + std::to_string(scales.back()));
        std::string command;
        for (int s : scales) command += (command.empty() ? "" : ", ") + std::string("output ") + kScale1 + " scale " + std::to_string(s);
        compositor.Command(command);
        ASSERT_TRUE(WaitUntil([&] {
            const auto o = compositor.Output(kScale1);
            return o && o->at("scale").get<double>() == scales.back();
        })) << "the output did not take scale " << scales.back();
    }

    std::optional<MemoState> Memo(const Process& p) {
        const auto tree = AccessibleTree::Read(compositor.Desktop().Session(), p.Pid());
        if (!tree) return std::nullopt;
        for (const json& text : tree->WithRole("text"))
            if (HasState(text, "multi-line"))
                return MemoState{text.value("text", ""), text.value("caret", -1), text.value("selections", json::array()),
                                 HasState(text, "focused")};
        return std::nullopt;
    }

    // Types into the focused memo and selects part of what it typed, by real key presses. The
    // keyboard stays plugged in until the test ends: a headless sway has none of its own, and a
    // window loses its activation with the last keyboard of the seat.
    MemoState Typed(const Process& p) {
        const fs::path log = compositor.ClientLog().parent_path() / "wtype.log";
        keyboard.emplace(std::vector<std::string>{"wtype", "-s", "300", "typed ", "-M", "shift", "-k", "Left", "-k", "Left", "-m", "shift",
                                                  "-s", "290000"},
                         compositor.ClientEnvironment(), log);
        // Typed at the start, then the last two characters selected: the caret before them. Read
        // only once all the keys have arrived, as each is read on its own.
        const MemoState typed{"typed Memo1\n", 4, json::array({json::array({4, 6})}), true};
        std::optional<MemoState> memo;
        WaitUntil([&] { return (memo = Memo(p)) == typed; }, kPatience, 200ms);
        if (memo != typed)
            throw std::runtime_error("the memo did not take the keys: " + (memo ? ::testing::PrintToString(*memo) : std::string("no memo")) +
                                     "\nwtype: " + ReadFile(log));
        return *memo;
    }

    const RedrawRun& run = GetParam();
    Sway compositor;
    std::optional<Process> program, reference, keyboard;
    std::map<std::string, fs::path> owned_;
    std::map<const std::optional<Process>*, fs::path> logs_;  // each started program's output
    int started_ = 0;
};

TEST_P(WaylandRedraw, DrawnAsOneStartedAtTheNewScale) {
    const MemoState left = Typed(*program);
    std::string path = std::to_string(run.Start);
    for (const std::vector<int>& step : run.Steps) {
        for (int s : step) path += " to " + std::to_string(s);
        SCOPED_TRACE("scale " + path);
        ASSERT_NO_FATAL_FAILURE(ChangeScales(step));
        const int scale = step.back();
        std::optional<MemoState> memo;
        EXPECT_TRUE(WaitUntil([&] { return (memo = Memo(*program)) == left; }, kPatience, 200ms))
            << "the memo was " << left << ", now " << (memo ? ::testing::PrintToString(*memo) : "not on the bus");

        const Picture expected = StartedAt(scale);
        std::optional<Picture> shown;
        Difference d{1, 0};
        WaitUntil([&] {
            shown = PictureOf(*program);
            d = shown ? DifferenceOf(*shown, expected) : Difference{1, 0};
            return d.Differing == 0;
        }, kPatience, 200ms);
        EXPECT_EQ(d.Differing, 0) << d << " from a window started at scale " << scale
                                  << (shown ? ", shown at scale " + std::to_string(shown->Scale) : ", not shown");
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, WaylandRedraw, ::testing::ValuesIn(kRedrawRuns),
                         [](const ::testing::TestParamInfo<RedrawRun>& row) { return std::string(row.param.Name); });

// The same measure on a plain Qt Widgets program (tests/qt/peer): Qt 6.4 alone goes on drawing
// at the old scale, which the compositor shows resampled. Should Qt draw again at the new
// scale itself, this fails: the binding's new platform window is then no longer needed.
class WaylandRedrawPlainQt : public WaylandRedraw {
protected:
    const char* Program() const override { return PLAIN_FORM; }
};

TEST_P(WaylandRedrawPlainQt, StaysAtTheOldScale) {
    for (const std::vector<int>& step : run.Steps) {
        ASSERT_NO_FATAL_FAILURE(ChangeScales(step));
        const int scale = step.back();
        const Picture expected = StartedAt(scale);
        Difference d{1, 0};
        // As long as the program's own window takes to be drawn again at most.
        WaitUntil([&] {
            const auto shown = PictureOf(*program);
            d = shown ? DifferenceOf(*shown, expected) : Difference{1, 0};
            return d.Differing == 0;
        }, 3s, 200ms);
        EXPECT_GT(d.Differing, 0) << "Qt drew the plain program again at scale " << scale;
        std::cout << "plain Qt, scale " << run.Start << " to " << scale << ": " << d << " from one started there\n";
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, WaylandRedrawPlainQt, ::testing::Values(kRedrawRuns[0], kRedrawRuns[1], kRedrawRuns[3]),
                         [](const ::testing::TestParamInfo<RedrawRun>& row) { return std::string(row.param.Name); });


}  // namespace

