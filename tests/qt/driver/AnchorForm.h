#pragma once
// AnchorForm, the program under test: started on a session's display, its form and controls
// found and read from the X server, the layout they show held to the shared oracle.

#include <X11/Xlib.h>

#include <filesystem>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Base.h"
#include "Process.h"
#include "Session.h"
#include "Windows.h"

namespace xdriver {

// ---- AnchorForm, the program under test ----

inline constexpr const char* kCaption = "GUI\u3000フォームのサイズ変更にコンポーネント位置を追従";

// How X shows a control placed at a logical rectangle: a control without area is unmapped.
struct Shown {
    Box Bounds;
    bool Viewable = true;
    friend bool operator==(const Shown&, const Shown&) = default;
};
struct ShownLayout {
    Shown Memo, Button, Edit;
    friend bool operator==(const ShownLayout&, const ShownLayout&) = default;
};
std::ostream& operator<<(std::ostream& out, const Shown& s);
std::ostream& operator<<(std::ostream& out, const ShownLayout& l);
ShownLayout AsShown(const FormLayout& logical);

class RunningForm {
public:
    // Starts the program on the session's display and waits until its form is up with its
    // controls, the window manager has made it the active window and the X server has put the
    // keyboard focus in it: what is typed or clicked from then on reaches the program after
    // the focus, and so after the form's first activation (where it puts the focus in its
    // first control). Throws if it does not come to that. The children are made native X
    // windows (QT_USE_NATIVE_WINDOWS) so that their rectangles can be read from outside.
    // `env` is added to the program's environment; `launcher`, when given, is the command
    // that runs it (another user's, say), with the program's path appended.
    RunningForm(Session& session, const std::filesystem::path& program, std::map<std::string, std::string> env = {},
                std::vector<std::string> launcher = {});

    ::Window Form() const { return form_; }
    Process& Program() { return program_; }
    ClientSize Client() const { return ClientSizeOf(session_.X(), form_); }
    // The controls as X shows them now; an unmapped control with no area is reported as such.
    ShownLayout Layout() const;
    // The controls' rectangles whether shown or not (a minimised form's, say).
    FormLayout Placed() const;
    ::Window Memo() const { return controls_.at(0); }
    ::Window Button() const { return controls_.at(1); }
    ::Window Edit() const { return controls_.at(2); }

    // Resizes as a window manager would and waits until the window has the size and the
    // controls the layout expected for it (up to kPatience); the caller asserts.
    void ResizeAndSettle(ClientSize size, const ShownLayout& expected);
    // Waits until the layout is `expected` (up to kPatience); returns the last seen.
    ShownLayout SettledLayout(const ShownLayout& expected) const;

    // What the program has written to its standard output and error, for a failure's report.
    std::string Log() const;

    // Closes as the user does and returns the exit status, if it ended in time.
    std::optional<int> Close();

private:
    Session& session_;
    std::filesystem::path log_;
    Process program_;
    ::Window form_ = 0;
    std::vector<::Window> controls_;
};

}  // namespace xdriver
