// How AnchorForm.exe and a program built the same way end: closing, an error while starting
// (its form description missing from the executable), and an error thrown by an event
// handler while the program runs.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "Driver.h"

using namespace driver;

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

bool HasFormResource(const std::wstring& exe) {
    HMODULE module = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) throw std::runtime_error("cannot open " + Narrow(exe) + " as data");
    const bool found = FindResourceW(module, L"TFORM1", MAKEINTRESOURCEW(10)) != nullptr;  // RT_RCDATA
    FreeLibrary(module);
    return found;
}

// Renames the RT_RCDATA entry TFORM1 in the executable's resource directory, in place. The
// name keeps its length and its place in the sorted directory ("TFORM1" -> "TFORM0").
bool RenameFormResourceInPlace(const std::wstring& exe) {
    std::vector<char> image = ReadFile(exe);
    auto at = [&](std::size_t offset, std::size_t size) -> char* {
        if (offset + size > image.size()) throw std::runtime_error("the executable is cut short");
        return image.data() + offset;
    };
    auto read = [&]<class T>(std::size_t offset, T& value) { std::memcpy(&value, at(offset, sizeof value), sizeof value); };

    IMAGE_DOS_HEADER dos{};
    read(0, dos);
    IMAGE_NT_HEADERS64 nt{};
    read(static_cast<std::size_t>(dos.e_lfanew), nt);
    const IMAGE_DATA_DIRECTORY& resources = nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_RESOURCE];
    const std::size_t sections = static_cast<std::size_t>(dos.e_lfanew) + offsetof(IMAGE_NT_HEADERS64, OptionalHeader) +
                                 nt.FileHeader.SizeOfOptionalHeader;
    std::size_t rsrc = 0;
    for (std::size_t i = 0; i < nt.FileHeader.NumberOfSections; ++i) {
        IMAGE_SECTION_HEADER section{};
        read(sections + i * sizeof section, section);
        if (resources.VirtualAddress >= section.VirtualAddress &&
            resources.VirtualAddress < section.VirtualAddress + section.Misc.VirtualSize)
            rsrc = resources.VirtualAddress - section.VirtualAddress + section.PointerToRawData;
    }
    if (!rsrc) return false;

    auto entries = [&](std::size_t directory) {
        IMAGE_RESOURCE_DIRECTORY d{};
        read(directory, d);
        std::vector<std::pair<std::size_t, IMAGE_RESOURCE_DIRECTORY_ENTRY>> list;
        for (std::size_t i = 0; i < std::size_t{d.NumberOfNamedEntries} + d.NumberOfIdEntries; ++i) {
            const std::size_t offset = directory + sizeof d + i * sizeof(IMAGE_RESOURCE_DIRECTORY_ENTRY);
            IMAGE_RESOURCE_DIRECTORY_ENTRY e{};
            read(offset, e);
            list.emplace_back(offset, e);
        }
        return list;
    };
    for (const auto& [typeOffset, type] : entries(rsrc)) {
        if (type.NameIsString || type.Id != 10 || !type.DataIsDirectory) continue;
        for (const auto& [nameOffset, name] : entries(rsrc + type.OffsetToDirectory)) {
            if (!name.NameIsString) continue;
            const std::size_t string = rsrc + name.NameOffset;
            WORD length = 0;
            read(string, length);
            std::wstring text(length, L'\0');
            std::memcpy(text.data(), at(string + 2, length * 2u), length * 2u);
            if (text != L"TFORM1") continue;
            const wchar_t renamed[] = L"TFORM0";
            std::memcpy(at(string + 2, 12), renamed, 12);
            WriteFile(exe, image);
            return true;
        }
    }
    return false;
}

// A copy of AnchorForm.exe without its form description, named `title`.exe.
std::wstring CopyWithoutForm(const std::wstring& title) {
    const std::wstring copy = WinePath(DRIVER_WORK_DIR) + L"\\" + title + L".exe";
    if (!CopyFileW(WinePath(ANCHORFORM_EXE).c_str(), copy.c_str(), FALSE)) throw std::runtime_error("cannot copy AnchorForm.exe");
    if (HANDLE update = BeginUpdateResourceW(copy.c_str(), FALSE)) {
        UpdateResourceW(update, MAKEINTRESOURCEW(10), L"TFORM1", MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), nullptr, 0);
        EndUpdateResourceW(update, FALSE);
    }
    // Wine can report success and leave a MinGW-built file as it was; then rename the entry.
    if (HasFormResource(copy)) RenameFormResourceInPlace(copy);
    return copy;
}

TEST(MissingForm, ShowsOneErrorBoxAndExitsCleanly) {
    const std::wstring copy = CopyWithoutForm(L"NoForm");
    ASSERT_FALSE(HasFormResource(copy)) << "the copy still holds TFORM1";

    Process program = Process::Launch(copy);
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
    Process program = Process::Launch(WinePath(THROWING_FORM_EXE));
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
