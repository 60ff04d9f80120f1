// The Qt binding's platform: the Qt application on the window system chosen for it
// (WindowSystem), the data resources and icon the executable carries, the event loop and
// error boxes.
#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QResource>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "Binding.h"
#include "Watchdog.h"
#include "WindowSystem.h"
#include "ui/core/Exception.h"

namespace ui::qt {

namespace {

// Window managers draw a window's own icon small (title bars, task switchers); the large
// sizes come from the icon theme by the desktop entry. Sending the large ones with every
// window would cost start-up time (decoding, and a quarter of a megabyte to the server).
constexpr int LargestWindowIcon = 48;

QIcon ApplicationIcon() {
    // By their known names, as the pixels themselves: listing the folder with a name filter
    // would load a regular expression engine, and PNG files an image reader (which asks every
    // image format plugin Qt has first) and libpng, at every start.
    QIcon icon;
    for (const int size : {16, 24, 32, LargestWindowIcon}) {
        // Stored uncompressed (linux/Embed.cmake): the data is the executable's own.
        const QResource pixels(QStringLiteral(":/icons/AnchorForm-%1.rgba").arg(size));
        if (pixels.size() != 4LL * size * size || pixels.compressionAlgorithm() != QResource::NoCompression) continue;
        icon.addPixmap(QPixmap::fromImage(QImage(pixels.data(), size, size, QImage::Format_RGBA8888)));
    }
    return icon;
}

QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

Platform::Platform() {
    std::error_code error;
    programPath_ = std::filesystem::read_symlink("/proc/self/exe", error).string();
    if (programPath_.empty()) programPath_ = "AnchorForm";
    argv_ = {programPath_.data(), nullptr};
    densities_ = std::make_unique<ScreenDensities>();
    // Without a window system there is no Qt application: making a window then fails with a
    // message naming the displays tried, and error boxes go to the standard error alone.
    WindowSystems systems;
    app_ = std::make_unique<QApplication>(argc_, argv_.data());
    if (std::optional<std::string> unreachable = systems.Unreached()) {
        unreachable_ = std::move(*unreachable);
        app_.reset();
        return;
    }
    densities_->Started();
    // Closing a window is the forms' business, and quitting the application's.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(ApplicationIcon());
    QApplication::setDesktopFileName(QStringLiteral("AnchorForm"));
    QAccessible::installFactory(&AccessibleForm);
}

Platform::~Platform() {
    // Qt 6.4's Wayland plugin can deadlock stopping its event thread (in wl_display_read_events,
    // for a read the GUI thread prepared); the forms are gone, so a closed program must not stay.
    const Watchdog watchdog(std::chrono::seconds(5));
    app_.reset();
}

std::unique_ptr<INativeForm> Platform::CreateFormWindow(const FormWindowParams& params, IFormEvents& events) {
    if (!app_) throw Exception(unreachable_);
    return std::make_unique<FormWindow>(params, events, *densities_);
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
TWindowState Platform::LauncherShowState() { return TWindowState::wsNormal; }

void Platform::RunMessageLoop() {
    if (app_) QApplication::exec();
}

void Platform::Quit() {
    // exit(), not quit(): Qt's quit asks every window to close first, which is the forms' call.
    if (app_) QCoreApplication::exit(0);
}

void Platform::ShowErrorBox(std::string_view caption, std::string_view text) {
    // Also on the standard error, where a desktop session keeps what its programs report (and
    // all there is without a window system).
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(), static_cast<int>(text.size()),
                 text.data());
    std::fflush(stderr);
    if (!app_) return;
    QMessageBox box(QMessageBox::Critical, FromUtf8(caption), FromUtf8(text), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

}  // namespace ui::qt

std::unique_ptr<ui::IPlatform> ui::MakePlatform() { return std::make_unique<qt::Platform>(); }
