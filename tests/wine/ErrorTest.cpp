// How AnchorForm.exe and a program built the same way end: closing, an error while starting
// (its form description missing from the executable), an error thrown by an event handler
// while the program runs, and a density change the form refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>

#include "Driver.h"
#include "ResourceReading.h"

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif

using namespace driver;
using resources::Module;
using resources::ResourceName;

namespace {

// ---- closing ----

struct CloseCase {
    const char* name;
    UINT message;
    WPARAM wParam;
};

TEST(Closing, EndsTheProgramWithExitCodeZero) {
    const CloseCase cases[] = {
        {"WM_CLOSE", WM_CLOSE, 0},
        {"system menu Close", WM_SYSCOMMAND, SC_CLOSE},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        RunningForm app = RunningForm::Start(WinePath(ANCHORFORM_EXE));
        ASSERT_TRUE(PostMessageW(app.Form, c.message, c.wParam, 0));
        EXPECT_EQ(app.Program.WaitForExit(), 0u);
    }
}

// ---- a form description missing from the executable ----

std::vector<char> ReadFile(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::wstring& path, const std::vector<char>& bytes) {
    std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// RT_RCDATA, in the wide form whether or not this program is built for UNICODE.
const wchar_t* const kFormType = MAKEINTRESOURCEW(10);

// Whether the program would find the form description by its name.
bool HasResource(const std::wstring& exe, const wchar_t* name) {
    const Module module = Module::OpenAsData(exe);
    if (!module) throw std::runtime_error("cannot open " + Narrow(exe) + " as data");
    return module.Has(kFormType, ResourceName(name));
}
bool HasFormResource(const std::wstring& exe) { return HasResource(exe, L"TFORM1"); }

// A resource name as the resource directory keeps it: its length, then its UTF-16 characters.
std::string CountedName(std::wstring_view name) {
    const auto length = static_cast<WORD>(name.size());
    std::string bytes(sizeof length + name.size() * sizeof(wchar_t), '\0');
    std::memcpy(bytes.data(), &length, sizeof length);
    std::memcpy(bytes.data() + sizeof length, name.data(), name.size() * sizeof(wchar_t));
    return bytes;
}

// Renames the form description TFORM1 to TFORM0 in the executable, in place: the name keeps
// its length and its place in the sorted directory. Nothing else in the file spells the name
// the directory's way, which is checked, and the file is read back as the program would read
// it.
bool RenameFormResourceInPlace(const std::wstring& exe) {
    std::vector<char> image = ReadFile(exe);
    const std::string from = CountedName(L"TFORM1"), to = CountedName(L"TFORM0");
    const auto found = std::search(image.begin(), image.end(), from.begin(), from.end());
    if (found == image.end() || std::search(found + 1, image.end(), from.begin(), from.end()) != image.end())
        return false;
    std::copy(to.begin(), to.end(), found);
    WriteFile(exe, image);
    return !HasResource(exe, L"TFORM1") && HasResource(exe, L"TFORM0");
}

// A copy of AnchorForm.exe without its form description, named `title`.exe.
std::wstring CopyWithoutForm(const std::wstring& title) {
    const std::wstring copy = WinePath(DRIVER_WORK_DIR) + L"\\" + title + L".exe";
    if (!CopyFileW(WinePath(ANCHORFORM_EXE).c_str(), copy.c_str(), FALSE)) throw std::runtime_error("cannot copy AnchorForm.exe");
    if (HANDLE update = BeginUpdateResourceW(copy.c_str(), FALSE)) {
        UpdateResourceW(update, kFormType, L"TFORM1", MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), nullptr, 0);
        EndUpdateResourceW(update, FALSE);
    }
    // Wine can report success and leave a MinGW-built file as it was; then rename the entry.
    if (HasFormResource(copy)) RenameFormResourceInPlace(copy);
    return copy;
}

TEST(MissingForm, ShowsOneErrorBoxAndExitsCleanly) {
    const std::wstring copy = CopyWithoutForm(L"NoForm");
    ASSERT_FALSE(HasFormResource(copy)) << "the copy still holds TFORM1";

    Process program = LaunchWithProbe(copy);
    const auto box = WaitForErrorBox(program);
    ASSERT_TRUE(box.has_value()) << "no error box";
    EXPECT_EQ(box->Caption, L"NoForm");
    EXPECT_EQ(box->Text, L"Resource TForm1 not found.");
    EXPECT_EQ(box->Buttons.size(), 1u);
    EXPECT_EQ(GetDlgCtrlID(box->Buttons.at(0)), IDOK);
    EXPECT_TRUE(box->HasErrorIcon);
    int boxes = 0;
    for (HWND w : program.TopLevelWindows()) {
        EXPECT_NE(ClassName(w), L"TForm1") << "a main window exists";
        boxes += ClassName(w) == L"#32770";
    }
    EXPECT_EQ(boxes, 1);

    PressOk(*box);
    // A second box would keep the program from ending.
    EXPECT_EQ(program.WaitForExit(), 0u);
}

// ---- an event handler that throws ----

struct HandlerCase {
    const wchar_t* buttonCaption;  // also the message the handler throws
    const wchar_t* boxText;
};

// A full stop is added unless the message is empty or ends in a character not after '.'.
const HandlerCase kHandlerCases[] = {
    {L"The handler refused the click", L"The handler refused the click."},
    {L"Already a full stop.", L"Already a full stop."},
    {L"", L""},
    {L"Ends in a comma,", L"Ends in a comma,"},
    {L"Ends in a hyphen-", L"Ends in a hyphen-"},
    {L"Ends in a slash/", L"Ends in a slash/."},
    {L"クリックを拒否しました", L"クリックを拒否しました."},
};

TEST(ThrowingHandler, ErrorIsShownAndTheProgramGoesOn) {
    Process program = LaunchWithProbe(WinePath(THROWING_FORM_EXE));
    const HWND form = program.WaitForWindow(L"TThrowingForm");
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(Answers(form));
    const std::vector<HWND> buttons = Children(form);
    ASSERT_EQ(buttons.size(), std::size(kHandlerCases));

    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const HandlerCase& c = kHandlerCases[i];
        SCOPED_TRACE(Narrow(c.buttonCaption));
        ASSERT_EQ(Text(buttons[i]), c.buttonCaption);
        // Posted: the handler's error box is modal, and would hold a sent message.
        ASSERT_TRUE(PostMessageW(buttons[i], BM_CLICK, 0, 0));
        const auto box = WaitForErrorBox(program);
        ASSERT_TRUE(box.has_value()) << "no error box";
        EXPECT_EQ(box->Caption, L"ThrowingForm");
        EXPECT_EQ(box->Text, c.boxText) << Narrow(box->Text);
        EXPECT_EQ(box->Buttons.size(), 1u);
        EXPECT_TRUE(box->HasErrorIcon);

        PressOk(*box);
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box->Window); })) << "the box stays";
        ASSERT_TRUE(Answers(form)) << "the program stopped answering after the error";
        ASSERT_TRUE(program.Running());
    }

    RequestClose(form);
    EXPECT_EQ(program.WaitForExit(), 0u);
}

}  // namespace

namespace {

// ---- a density change the form refuses ----

// The window takes only what the form answers: refused, it keeps its place and size, and the
// error is shown. The form of the tests' own refuses every density; AnchorForm's refuses one
// that no monitor can have.
struct RefusedChange {
    const char* Name;
    const char* Program;
    const wchar_t* FormClass;
    WORD Density;
    const wchar_t* BoxText;
};
const RefusedChange kRefusedChanges[] = {
    {"FormThatThrows", THROWING_FORM_EXE, L"TThrowingForm", 192, L"The form refused the density 192."},
    {"DensityZero", ANCHORFORM_EXE, L"TForm1", 0, L"Cannot scale Form1: its window reports a density of 0."},
};
void PrintTo(const RefusedChange& c, std::ostream* out) { *out << c.Name; }

class ThrowingDensityChange : public ::testing::TestWithParam<RefusedChange> {};

TEST_P(ThrowingDensityChange, TheWindowStaysAsItIsAndTheErrorIsShown) {
    const RefusedChange& c = GetParam();
    Process program = LaunchWithProbe(WinePath(c.Program));
    const HWND form = program.WaitForWindow(c.FormClass);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(Answers(form));
    const Bounds before = WindowBounds(form);
    const RECT suggested{before.Left + 10, before.Top + 10, before.Left + 10 + before.Width * 2, before.Top + 10 + before.Height * 2};
    // Posted: the error box is modal, and would hold a sent message. The program reads the
    // rectangle when it takes the message.
    ASSERT_TRUE(PostMessageW(form, WM_DPICHANGED, MAKEWPARAM(c.Density, c.Density), Ask<protocol::PlaceRectangle>(program, suggested).Address));

    const auto box = WaitForErrorBox(program);
    ASSERT_TRUE(box.has_value()) << "no error box";
    EXPECT_EQ(box->Text, c.BoxText) << Narrow(box->Text);
    EXPECT_EQ(WindowBounds(form), before) << "the window took what the form did not answer";
    PressOk(*box);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box->Window); })) << "the box stays";
    ASSERT_TRUE(Answers(form));
    EXPECT_EQ(WindowBounds(form), before);
    RequestClose(form);
    EXPECT_EQ(program.WaitForExit(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Refusals, ThrowingDensityChange, ::testing::ValuesIn(kRefusedChanges),
                         [](const ::testing::TestParamInfo<RefusedChange>& c) { return std::string(c.param.Name); });

}  // namespace
