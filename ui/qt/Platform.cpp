#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QMessageBox>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "Binding.h"
#include "ui/core/Exception.h"
#include "ui/core/Forms.h"

namespace ui::qt {

void ReportException() noexcept {
    if (Application) Application->HandleException(std::current_exception());
}

namespace {

// Our layer owns geometry and density: Qt must neither scale widget coordinates nor fonts on
// its own, so that a widget's coordinates are the screen's pixels at every density.
void NeutraliseQtScaling() {
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    for (const char* name : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR",
                             "QT_DEVICE_PIXEL_RATIO"})
        qunsetenv(name);
}

// The binding is for X11 (a Wayland desktop runs it through XWayland): only there can a
// program place its own windows and children the way the layer expects.
bool ChooseWindowSystem() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
    // Qt ends the process when it cannot reach its window system; say it, and leave, instead.
    return qgetenv("QT_QPA_PLATFORM") != "xcb" || !qEnvironmentVariableIsEmpty("DISPLAY");
}

QIcon ApplicationIcon() {
    QIcon icon;
    const QDir icons(QStringLiteral(":/icons"));
    for (const QString& file : icons.entryList({QStringLiteral("*.png")}, QDir::Files))
        icon.addFile(icons.filePath(file));
    return icon;
}

QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

Platform::Platform() {
    std::error_code error;
    programPath_ = std::filesystem::read_symlink("/proc/self/exe", error).string();
    if (programPath_.empty()) programPath_ = "AnchorForm";
    argv_ = {programPath_.data(), nullptr};
}

Platform::~Platform() = default;

QApplication& Platform::App() {
    if (!app_) {
        NeutraliseQtScaling();
        if (!ChooseWindowSystem()) throw Exception("Cannot open the display: DISPLAY is not set");
        app_ = std::make_unique<QApplication>(argc_, argv_.data());
        // Closing a window is the forms' business, and quitting the application's.
        QApplication::setQuitOnLastWindowClosed(false);
        QApplication::setWindowIcon(ApplicationIcon());
        QApplication::setDesktopFileName(QStringLiteral("AnchorForm"));
    }
    return *app_;
}

std::unique_ptr<INativeForm> Platform::CreateFormWindow(const FormWindowSpec& spec, IFormEvents& events) {
    App();
    return std::make_unique<FormWindow>(spec, events);
}

std::optional<std::vector<std::byte>> Platform::FindResourceData(std::string_view name) {
    QFile resource(QStringLiteral(":/rcdata/") + FromUtf8(name));
    if (!resource.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = resource.readAll();
    const auto* data = reinterpret_cast<const std::byte*>(bytes.constData());
    return std::vector<std::byte>(data, data + bytes.size());
}

std::string Platform::ExecutableTitle() {
    // The name without its last extension, as Windows shows a program's title.
    return std::filesystem::path(programPath_).stem().string();
}

// A Linux launcher has no show command to pass (a desktop entry starts a program plainly).
int Platform::LauncherShowCommand() { return ShowCommand::Normal; }

void Platform::RunMessageLoop() {
    QApplication& app = App();
    // Quit may come before the loop runs (an error during start-up); Qt would forget it.
    if (!quitRequested_) app.exec();
}

void Platform::Quit() {
    quitRequested_ = true;
    // exit(), not quit(): Qt's quit asks every window to close first, which is the forms' call.
    if (app_) QCoreApplication::exit(0);
}

void Platform::ShowErrorBox(std::string_view caption, std::string_view text) {
    try {
        App();
    } catch (const Exception&) {
        // No window system to show it on: the terminal is all there is.
        std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
                     static_cast<int>(text.size()), text.data());
        return;
    }
    QMessageBox box(QMessageBox::Critical, FromUtf8(caption), FromUtf8(text), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

}  // namespace ui::qt

std::unique_ptr<ui::IPlatform> ui::MakePlatform() { return std::make_unique<qt::Platform>(); }
