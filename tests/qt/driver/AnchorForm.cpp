// The Linux program under test: started on a session's display, its form and layout read.
#include "AnchorForm.h"

#include <X11/Xatom.h>

#include <functional>
#include <ostream>
#include <sstream>
#include <stdexcept>

namespace xdriver {

std::ostream& operator<<(std::ostream& out, const Shown& s) {
    if (!s.Viewable) return out << "(not shown)";
    return out << s.Bounds;
}
std::ostream& operator<<(std::ostream& out, const ShownLayout& l) {
    return out << "memo " << l.Memo << ", button " << l.Button << ", edit " << l.Edit;
}

ShownLayout AsShown(const FormLayout& logical) {
    // A box with no width or no height loses its position too: 0 by 20 at (5, 5) becomes an empty
    // Box marked not viewable. Layout() blanks unviewable windows the same way, so the two compare
    // equal.
    auto shown = [](const Box& b) { return b.Width > 0 && b.Height > 0 ? Shown{b, true} : Shown{{}, false}; };
    return {shown(logical.Memo), shown(logical.Button), shown(logical.Edit)};
}

namespace {
// Raised before each use, so the first log is program-1.log. Process opens logs for appending, and
// a repeated name would mix two runs' output.
int runs = 0;
}

// The members start the program before the body runs, and log_ must be declared ahead of program_,
// which uses it. If the body throws, program_ is still destroyed, which stops the child.
RunningForm::RunningForm(Session& session, const std::filesystem::path& program, std::map<std::string, std::string> env,
                         std::vector<std::string> launcher)
    : session_(session),
      log_(session.WorkDir() / ("program-" + std::to_string(++runs) + ".log")),
      program_([&] {
                   // The program's path goes last: a launcher {a, b} gives a b path, and an empty
                   // one gives the path alone.
                   launcher.push_back(program.string());
                   return launcher;
               }(),
               [&] {
                   // emplace leaves a value the caller has already set for this name.
                   env.emplace("QT_USE_NATIVE_WINDOWS", "1");
                   return env;
               }(),
               log_) {
    ::Display* x = session_.X();
    // The result is dropped because form_ tells the failures apart: zero means no window matched,
    // while a form found with the wrong number of children fails at the later count.
    WaitUntil([&] {
        for (::Window w : ClientWindowsOf(x, program_.Pid()))
            if (Utf8Property(x, w, "_NET_WM_NAME") == std::string(kCaption) && GeometryOf(x, w).Viewable) form_ = w;
        return form_ != 0 && Children(x, form_).size() == 3;
    }, kStartPatience);
    if (!form_) {
        // What there is of the program, for the report.
        std::ostringstream seen;
        // A std::function, so that the walk can call itself. It descends into other processes'
        // windows too, since the program's own may lie beneath them.
        std::function<void(::Window)> walk = [&](::Window w) {
            const auto pids = CardinalProperty(x, w, "_NET_WM_PID", XA_CARDINAL);
            if (!pids.empty() && pids[0] == program_.Pid())
                seen << "window " << w << " name '" << Utf8Property(x, w, "_NET_WM_NAME").value_or("") << "' WM_STATE "
                     << WmState(x, w) << " viewable " << GeometryOf(x, w).Viewable << " children "
                     << Children(x, w).size() << "\n";
            for (::Window child : Children(x, w)) walk(child);
        };
        walk(DefaultRootWindow(x));
        throw std::runtime_error("the form did not appear (running: " + std::to_string(program_.Running()) + ")\n" +
                                 seen.str() + "program log:\n" + Log());
    }
    // The order matters: Memo(), Button() and Edit() pick controls by index 0, 1 and 2.
    controls_ = Children(x, form_);
    if (controls_.size() != 3) throw std::runtime_error("the form has not three controls");
    // Up and running once the window manager has activated the form and the X server has put
    // the keyboard focus in it: the program is told of the focus before any later input.
    if (!WaitUntil([&] { return ActiveWindow(x) == form_ && HasInputFocus(x, form_); }, kStartPatience))
        throw std::runtime_error("the form was not made the active window with the keyboard focus (active: " +
                                 std::to_string(ActiveWindow(x)) + ", the form: " + std::to_string(form_) +
                                 ")\nprogram log:\n" + Log());
}

FormLayout RunningForm::Placed() const {
    return {GeometryOf(session_.X(), Memo()).Bounds, GeometryOf(session_.X(), Button()).Bounds,
            GeometryOf(session_.X(), Edit()).Bounds};
}

ShownLayout RunningForm::Layout() const {
    auto shown = [&](::Window w) {
        const Geometry g = GeometryOf(session_.X(), w);
        return g.Viewable ? Shown{g.Bounds, true} : Shown{{}, false};
    };
    return {shown(Memo()), shown(Button()), shown(Edit())};
}

ShownLayout RunningForm::SettledLayout(const ShownLayout& expected) const {
    ShownLayout seen;
    // On a timeout the last differing layout stays in seen, so the caller can report it.
    WaitUntil([&] { return (seen = Layout()) == expected; });
    return seen;
}

void RunningForm::ResizeAndSettle(ClientSize size, const ShownLayout& expected) {
    RequestClientSize(session_.X(), form_, size);
    // Both are checked because the window can have its new size before the controls have moved. A
    // timeout is not reported here.
    WaitUntil([&] { return Client() == size && Layout() == expected; });
}

std::string RunningForm::Log() const { return ReadFile(log_); }

std::optional<int> RunningForm::Close() {
    RequestClose(session_.X(), form_);
    // Empty if the program is still running after kPatience; the destructor of program_ then stops
    // it.
    return program_.WaitForExit();
}


}  // namespace xdriver
