// The Win32 binding's platform: window classes, resources, the launcher's show command, the
// message loop (with Tab for the forms) and error boxes.
#include "Binding.h"

#include <commctrl.h>
#include "Text.h"
#include "ui/core/Exception.h"

namespace ui::win32 {

Platform::Platform() : instance_(GetModuleHandleW(nullptr)) {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    // The application's icon, large and small, in every form window's class: what a window shows
    // until it takes icons for its density (a frame the system scales).
    icon_.reset(static_cast<HICON>(LoadImageW(instance_, L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                              GetSystemMetrics(SM_CYICON), 0)));
    smallIcon_.reset(static_cast<HICON>(LoadImageW(instance_, L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                   GetSystemMetrics(SM_CYSMICON), 0)));
}

const wchar_t* Platform::FormClass(const std::string& className) {
    auto [it, inserted] = registered_.insert(Widen(className));
    if (inserted) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = &FormWindow::WindowProc;
        wc.hInstance = instance_;
        wc.hIcon = icon_ ? icon_.get() : LoadIconW(nullptr, IDI_APPLICATION);
        wc.hIconSm = smallIcon_ ? smallIcon_.get() : nullptr;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = it->c_str();
        if (!RegisterClassExW(&wc)) {
            registered_.erase(it);
            throw Exception("Cannot register the window class " + className);
        }
    }
    return it->c_str();
}

std::unique_ptr<INativeForm> Platform::CreateFormWindow(const FormWindowParams& params, IFormEvents& events) {
    return std::make_unique<FormWindow>(*this, params, events);
}

std::optional<std::vector<std::byte>> Platform::FindResourceData(std::string_view name) {
    HRSRC info = FindResourceW(instance_, Widen(name).c_str(), RT_RCDATA);
    if (!info) return std::nullopt;
    HGLOBAL loaded = LoadResource(instance_, info);
    const auto* data = static_cast<const std::byte*>(loaded ? LockResource(loaded) : nullptr);
    if (!data) return std::nullopt;
    return std::vector<std::byte>(data, data + SizeofResource(instance_, info));
}

std::string Platform::ExecutableTitle() {
    std::wstring path(MAX_PATH, L'\0');
    while (true) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    std::wstring name = path.substr(path.find_last_of(L"\\/") + 1);
    if (const auto dot = name.find_last_of(L'.'); dot != std::wstring::npos) name.resize(dot);
    return Narrow(name);
}

// The one place where the launcher's show command is read: maximised and minimised without
// activation are honoured; anything else, hiding included, shows a normal window.
TWindowState Platform::LauncherShowState() {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    GetStartupInfoW(&startup);
    if (!(startup.dwFlags & STARTF_USESHOWWINDOW)) return TWindowState::wsNormal;
    switch (startup.wShowWindow) {
    case SW_SHOWMAXIMIZED: return TWindowState::wsMaximized;
    case SW_SHOWMINNOACTIVE: return TWindowState::wsMinimized;
    default: return TWindowState::wsNormal;
    }
}

namespace {
// Tab and Shift+Tab move the focus between the controls of a form. Handled before dispatch, so
// no tab character is typed.
bool HandleTab(const MSG& msg) {
    if (msg.message != WM_KEYDOWN || msg.wParam != VK_TAB) return false;
    if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;
    ControlWindow* control = ControlWindow::FromHandle(msg.hwnd);
    if (!control) return false;
    control->Form().TabPressed(GetKeyState(VK_SHIFT) < 0);
    return true;
}
}  // namespace

void Platform::RunMessageLoop() {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (HandleTab(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void Platform::Quit() { PostQuitMessage(0); }

void Platform::ShowErrorBox(std::string_view caption, std::string_view text) {
    MessageBoxW(GetActiveWindow(), Widen(text).c_str(), Widen(caption).c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace ui::win32

std::unique_ptr<ui::IPlatform> ui::MakePlatform() { return std::make_unique<win32::Platform>(); }
