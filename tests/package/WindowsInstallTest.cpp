// The Windows artefacts as a user meets them, in a Wine prefix made fresh for this run: the
// installer in silent mode, the program it installed, its silent uninstaller, and the portable
// zip's program started from a folder with a non-ASCII name.
//
// The tests of the installer build on each other, in the order written (install, run,
// uninstall); each asserts what it needs of the one before.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Driver.h"
#include "ResourceReading.h"

using namespace driver;
using resources::Module;
using resources::ResourceName;
namespace fs = std::filesystem;

namespace {

const wchar_t* const kUninstallKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\AnchorForm";
const wchar_t* const kVendor = L"The AnchorForm developers";

fs::path KnownFolder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    if (FAILED(SHGetKnownFolderPath(id, 0, nullptr, &path))) throw std::runtime_error("SHGetKnownFolderPath");
    const fs::path result(path);
    CoTaskMemFree(path);
    return result;
}

fs::path InstallDir() { return KnownFolder(FOLDERID_ProgramFiles) / L"AnchorForm"; }
fs::path ShortcutDir() { return KnownFolder(FOLDERID_CommonPrograms) / L"AnchorForm"; }

// ---- the registry ----

class Key {
public:
    Key(HKEY root, const std::wstring& path, REGSAM access = KEY_READ) {
        if (RegOpenKeyExW(root, path.c_str(), 0, access, &key_) != ERROR_SUCCESS) key_ = nullptr;
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    ~Key() {
        if (key_) RegCloseKey(key_);
    }
    explicit operator bool() const { return key_ != nullptr; }
    HKEY Get() const { return key_; }

    std::optional<std::wstring> String(const wchar_t* name) const {
        DWORD type = 0, bytes = 0;
        if (RegQueryValueExW(key_, name, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
        std::wstring text(bytes / sizeof(wchar_t), L'\0');
        if (RegQueryValueExW(key_, name, nullptr, nullptr, reinterpret_cast<BYTE*>(text.data()), &bytes) != ERROR_SUCCESS)
            return std::nullopt;
        text.resize(wcsnlen(text.c_str(), text.size()));
        return text;
    }
    std::optional<DWORD> Dword(const wchar_t* name) const {
        DWORD type = 0, value = 0, bytes = sizeof value;
        if (RegQueryValueExW(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &bytes) != ERROR_SUCCESS || type != REG_DWORD)
            return std::nullopt;
        return value;
    }

private:
    HKEY key_ = nullptr;
};

// Every key and value name below `path`, as "path\key" and "path\key:value".
void ListRegistry(HKEY root, const std::wstring& path, REGSAM view, std::set<std::wstring>& out) {
    Key key(root, path, KEY_READ | view);
    if (!key) return;
    out.insert(path);
    wchar_t name[16384];
    for (DWORD i = 0;; ++i) {
        DWORD length = static_cast<DWORD>(std::size(name));
        if (RegEnumValueW(key.Get(), i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        out.insert(path + L":" + name);
    }
    std::vector<std::wstring> subkeys;
    for (DWORD i = 0;; ++i) {
        DWORD length = static_cast<DWORD>(std::size(name));
        if (RegEnumKeyExW(key.Get(), i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        subkeys.emplace_back(name);
    }
    for (const std::wstring& sub : subkeys) ListRegistry(root, path + L"\\" + sub, view, out);
}

// ---- what is on the system ----

// What an installer may leave behind: files and folders where programs and installers put
// them, and the keys and values of the software hives, in both registry views. Folders that
// lead out of the prefix (Wine links some of the user's folders to the build machine's home)
// are not the prefix's and are not walked.
struct Snapshot {
    std::set<std::wstring> Entries;

    static Snapshot Take() {
        Snapshot s;
        const fs::path places[] = {KnownFolder(FOLDERID_ProgramFiles), KnownFolder(FOLDERID_ProgramFilesX86),
                                   KnownFolder(FOLDERID_ProgramData), KnownFolder(FOLDERID_RoamingAppData),
                                   KnownFolder(FOLDERID_LocalAppData), KnownFolder(FOLDERID_PublicDesktop)};
        const fs::path outside[] = {KnownFolder(FOLDERID_Templates)};
        for (const fs::path& place : places) {
            std::error_code error;
            for (fs::recursive_directory_iterator it(place, fs::directory_options::skip_permission_denied, error), end;
                 !error && it != end; it.increment(error)) {
                s.Entries.insert(L"file " + it->path().wstring());
                const DWORD attributes = GetFileAttributesW(it->path().c_str());
                if ((attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) ||
                    std::find(std::begin(outside), std::end(outside), it->path()) != std::end(outside))
                    it.disable_recursion_pending();
            }
        }
        // The user's desktop may be the build machine's: only what lies on it.
        std::error_code error;
        for (fs::directory_iterator it(KnownFolder(FOLDERID_Desktop), error), end; !error && it != end; it.increment(error))
            s.Entries.insert(L"file " + it->path().wstring());
        std::set<std::wstring> keys;
        ListRegistry(HKEY_LOCAL_MACHINE, L"Software", KEY_WOW64_64KEY, keys);
        ListRegistry(HKEY_LOCAL_MACHINE, L"Software", KEY_WOW64_32KEY, keys);
        ListRegistry(HKEY_CURRENT_USER, L"Software", 0, keys);
        for (const std::wstring& k : keys) s.Entries.insert(L"key " + k);
        return s;
    }

    std::vector<std::wstring> AddedSince(const Snapshot& before) const {
        std::vector<std::wstring> added;
        std::set_difference(Entries.begin(), Entries.end(), before.Entries.begin(), before.Entries.end(),
                            std::back_inserter(added));
        return added;
    }
};

std::string Describe(const std::vector<std::wstring>& entries) {
    std::string text;
    for (const std::wstring& e : entries) text += "\n  " + Narrow(e);
    return text;
}

// Runs a command line to its end, as a shell would; nothing if it ran out of time.
std::optional<DWORD> RunToEnd(std::wstring commandLine, Duration limit = 120s) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        throw std::runtime_error("cannot start " + Narrow(commandLine));
    UniqueHandle process(info.hProcess), thread(info.hThread);
    if (WaitForSingleObject(process.Get(), static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0) {
        TerminateProcess(process.Get(), 1);
        WaitForSingleObject(process.Get(), 10000);
        return std::nullopt;
    }
    DWORD code = 1;
    GetExitCodeProcess(process.Get(), &code);
    return code;
}

std::uintmax_t BytesUnder(const fs::path& dir) {
    std::uintmax_t bytes = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file()) bytes += entry.file_size();
    return bytes;
}

struct ShortcutTarget {
    fs::path Path;
    fs::path IconFile;
    int IconIndex = -1;
};

std::optional<ShortcutTarget> ReadShortcut(const fs::path& link) {
    IShellLinkW* shellLink = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&shellLink))))
        return std::nullopt;
    std::optional<ShortcutTarget> result;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        wchar_t path[MAX_PATH] = L"", icon[MAX_PATH] = L"";
        int index = -1;
        if (SUCCEEDED(file->Load(link.c_str(), STGM_READ)) &&
            SUCCEEDED(shellLink->GetPath(path, MAX_PATH, nullptr, SLGP_RAWPATH)) &&
            SUCCEEDED(shellLink->GetIconLocation(icon, MAX_PATH, &index)))
            result = ShortcutTarget{path, icon, index};
        file->Release();
    }
    shellLink->Release();
    return result;
}

// The icon group a shell shows for icon index 0 of a program: its first.
std::optional<ResourceName> FirstIconGroup(const fs::path& exe) {
    const Module module = Module::OpenAsData(exe.wstring());
    if (!module) return std::nullopt;
    const auto groups = module.Names(MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
    if (groups.empty()) return std::nullopt;
    return groups.front();
}

std::wstring Lower(std::wstring text) {
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return static_cast<wchar_t>(towlower(c)); });
    return text;
}

Layout DesignLayout() { return Shown(FromShared(expectations::DesignLayout)); }
Extent DesignClient() { return {expectations::DesignClient.Width, expectations::DesignClient.Height}; }

// Starts a program as the user would and checks that it shows the form as designed.
void ExpectDesignLayout(const fs::path& exe) {
    RunningForm app = RunningForm::Start(exe.wstring());
    EXPECT_EQ(ClientSize(app.Form), DesignClient());
    EXPECT_EQ(CurrentLayout(app), DesignLayout());
    EXPECT_EQ(app.Close(), 0u);
}

class WindowsInstaller : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        before = Snapshot::Take();
    }
    static void TearDownTestSuite() { CoUninitialize(); }
    static inline Snapshot before;
};

TEST_F(WindowsInstaller, SilentInstallPutsTheProgramTheShortcutAndTheUninstallEntryInPlace) {
    ASSERT_FALSE(fs::exists(InstallDir())) << "the fresh prefix has " << InstallDir();
    ASSERT_EQ(RunToEnd(L"\"" + WinePath(INSTALLER_EXE) + L"\" /S"), 0u);

    const fs::path dir = InstallDir();
    for (const wchar_t* file : {L"AnchorForm.exe", L"LICENSE", L"README.txt", L"Uninstall.exe"})
        EXPECT_TRUE(fs::is_regular_file(dir / file)) << Narrow((dir / file).wstring());

    const fs::path link = ShortcutDir() / L"AnchorForm.lnk";
    ASSERT_TRUE(fs::is_regular_file(link)) << Narrow(link.wstring());
    const auto shortcut = ReadShortcut(link);
    ASSERT_TRUE(shortcut) << "cannot read " << Narrow(link.wstring());
    EXPECT_EQ(Lower(shortcut->Path.wstring()), Lower((dir / L"AnchorForm.exe").wstring()));
    EXPECT_EQ(Lower(shortcut->IconFile.wstring()), Lower((dir / L"AnchorForm.exe").wstring()));
    EXPECT_EQ(shortcut->IconIndex, 0);
    EXPECT_EQ(FirstIconGroup(dir / L"AnchorForm.exe"), ResourceName(L"MAINICON"));

    const Key entry(HKEY_LOCAL_MACHINE, kUninstallKey);
    ASSERT_TRUE(entry) << "no HKLM\\" << Narrow(kUninstallKey);
    EXPECT_EQ(entry.String(L"DisplayName"), L"AnchorForm");
    EXPECT_EQ(entry.String(L"DisplayVersion"), Widen(ANCHORFORM_VERSION));
    EXPECT_EQ(entry.String(L"Publisher"), kVendor);
    EXPECT_EQ(entry.String(L"DisplayIcon"), (dir / L"AnchorForm.exe").wstring());
    EXPECT_EQ(entry.String(L"UninstallString"), L"\"" + (dir / L"Uninstall.exe").wstring() + L"\"");
    // Kilobytes, as Windows' list of programs reads it: the folder's size, give or take the
    // rounding of each file.
    const auto estimated = entry.Dword(L"EstimatedSize");
    ASSERT_TRUE(estimated);
    const auto kilobytes = static_cast<long long>(BytesUnder(dir) / 1024);
    EXPECT_GT(kilobytes, 0);
    EXPECT_LE(std::abs(static_cast<long long>(*estimated) - kilobytes), 4) << "estimated " << *estimated << " KB, on disk " << kilobytes << " KB";

    // What the uninstaller must take away, as the snapshot that checks it sees it.
    const std::vector<std::wstring> added = Snapshot::Take().AddedSince(before);
    for (const std::wstring& expected : {L"file " + (dir / L"AnchorForm.exe").wstring(), L"file " + link.wstring(),
                                         L"key Software\\" + std::wstring(kVendor) + L"\\AnchorForm",
                                         L"key " + std::wstring(kUninstallKey) + L":EstimatedSize"})
        EXPECT_NE(std::find(added.begin(), added.end(), expected), added.end()) << Narrow(expected) << " not among:" << Describe(added);
}

TEST_F(WindowsInstaller, InstalledProgramStartsWithTheDesignLayout) {
    const fs::path exe = InstallDir() / L"AnchorForm.exe";
    ASSERT_TRUE(fs::is_regular_file(exe)) << "not installed";
    ExpectDesignLayout(exe);
}

TEST_F(WindowsInstaller, SilentUninstallLeavesNothingBehind) {
    const Key entry(HKEY_LOCAL_MACHINE, kUninstallKey);
    ASSERT_TRUE(entry) << "not installed";
    const auto uninstall = entry.String(L"UninstallString");
    ASSERT_TRUE(uninstall);
    // The uninstaller copies itself away and returns at once; the copy does the work.
    ASSERT_EQ(RunToEnd(*uninstall + L" /S"), 0u);
    std::vector<std::wstring> left;
    WaitUntil([&] { return (left = Snapshot::Take().AddedSince(before)).empty(); }, 60s);
    EXPECT_TRUE(left.empty()) << "left behind:" << Describe(left);
}

// The portable program needs no installation and no ASCII path: from the zip into C:\ツール\.
TEST(PortableZip, ProgramRunsFromAFolderWithANonAsciiName) {
    const fs::path dir = fs::path(L"C:\\") / L"\u30c4\u30fc\u30eb";
    fs::create_directories(dir);
    const fs::path exe = dir / L"AnchorForm.exe";
    fs::copy_file(WinePath(ZIP_PROGRAM), exe, fs::copy_options::overwrite_existing);
    ExpectDesignLayout(exe);
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

}  // namespace
