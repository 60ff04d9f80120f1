#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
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

// Window managers draw a window's own icon small (title bars, task switchers); the large
// sizes come from the icon theme by the desktop entry. Sending the large ones with every
// window would cost start-up time (decoding, and a quarter of a megabyte to the server).
constexpr int LargestWindowIcon = 48;

QIcon ApplicationIcon() {
    QIcon icon;
    const QDir icons(QStringLiteral(":/icons"));
    for (const QString& file : icons.entryList({QStringLiteral("*.png")}, QDir::Files)) {
        // Named AnchorForm-<size>.png.
        const int size = file.section(QLatin1Char('-'), -1).section(QLatin1Char('.'), 0, 0).toInt();
        if (size > 0 && size <= LargestWindowIcon) icon.addFile(icons.filePath(file), QSize(size, size));
    }
    return icon;
}

QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The platform whose Qt application is to be ended at exit.
Platform* LivePlatform = nullptr;

}  // namespace

Platform::Platform() {
    std::error_code error;
    programPath_ = std::filesystem::read_symlink("/proc/self/exe", error).string();
    if (programPath_.empty()) programPath_ = "AnchorForm";
    argv_ = {programPath_.data(), nullptr};
}

Platform::~Platform() {
    if (LivePlatform == this) LivePlatform = nullptr;
}

// The platform lives as long as the program's application object, which is destroyed with
// the program's other static objects, after main. Qt's own global objects are destroyed among
// those too, in the reverse order of their making, and Qt cannot end its application object
// without them. So the Qt application is ended by an exit handler registered after the last
// of them can have been made: after the message loop and after each error box (the last
// handler registered runs first, and the others then find nothing left to do). Qt deletes
// the windows with the application; what the forms later ask of them finds them gone.
void Platform::EndQtAtExit() {
    if (LivePlatform) std::atexit(&Platform::EndQt);
}

void Platform::EndQt() {
    if (LivePlatform) LivePlatform->app_.reset();
}

QApplication& Platform::App() {
    if (!app_) {
        NeutraliseQtScaling();
        if (!ChooseWindowSystem()) throw Exception("Cannot open the display: DISPLAY is not set");
        app_ = std::make_unique<QApplication>(argc_, argv_.data());
        // Closing a window is the forms' business, and quitting the application's.
        QApplication::setQuitOnLastWindowClosed(false);
        QApplication::setWindowIcon(ApplicationIcon());
        QApplication::setDesktopFileName(QStringLiteral("AnchorForm"));
        LivePlatform = this;
        EndQtAtExit();
    }
    return *app_;
}

std::unique_ptr<INativeForm> Platform::CreateFormWindow(const FormWindowSpec& params, IFormEvents& events) {
    App();
    return std::make_unique<FormWindow>(params, events);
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
    EndQtAtExit();
}

void Platform::Quit() {
    quitRequested_ = true;
    // exit(), not quit(): Qt's quit asks every window to close first, which is the forms' call.
    if (app_) QCoreApplication::exit(0);
}

void Platform::ShowErrorBox(std::string_view caption, std::string_view text) {
    // Also on the standard error, where a desktop session keeps what its programs report (and
    // all there is without a window system).
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(), static_cast<int>(text.size()),
                 text.data());
    std::fflush(stderr);
    try {
        App();
    } catch (const Exception&) {
        return;
    }
    QMessageBox box(QMessageBox::Critical, FromUtf8(caption), FromUtf8(text), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    EndQtAtExit();
}

}  // namespace ui::qt

std::unique_ptr<ui::IPlatform> ui::MakePlatform() { return std::make_unique<qt::Platform>(); }
