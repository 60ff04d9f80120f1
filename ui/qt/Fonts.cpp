#include "Fonts.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QRawFont>
#include <QSet>
#include <QString>
#include <cmath>

#include "ui/core/Geometry.h"

namespace ui::qt {

namespace {

// Wine's fonts are installed beside Wine, outside fontconfig's directories.
constexpr const char* WineFontDirectory = "/usr/share/wine/fonts/";

void MakeFamilyKnown(const QString& family) {
    static QSet<QString> tried;
    if (tried.contains(family)) return;
    tried.insert(family);
    if (QFontDatabase::families().contains(family, Qt::CaseInsensitive)) return;
    const QString stem = QString::fromUtf8(WineFontDirectory) + family.toLower().remove(QLatin1Char(' '));
    // Wine's naming: tahoma.ttf for the regular face, tahomabd.ttf for the bold one.
    for (const QString& file : {stem + QStringLiteral(".ttf"), stem + QStringLiteral("bd.ttf")})
        QFontDatabase::addApplicationFont(file);  // a missing file is simply not added
}

// A big-endian unsigned 16-bit field of a font table.
std::int32_t Field16(const QByteArray& table, qsizetype offset) {
    if (table.size() < offset + 2) return -1;
    return (static_cast<unsigned char>(table[offset]) << 8) | static_cast<unsigned char>(table[offset + 1]);
}

}  // namespace

std::int32_t LineHeight(const QFont& font) {
    const QRawFont raw = QRawFont::fromFont(font);
    const QByteArray os2 = raw.isValid() ? raw.fontTable("OS/2") : QByteArray();
    // usWinAscent and usWinDescent, at offsets 74 and 76 in every version of the table.
    const std::int32_t winAscent = Field16(os2, 74);
    const std::int32_t winDescent = Field16(os2, 76);
    const auto unitsPerEm = static_cast<std::int32_t>(raw.isValid() ? raw.unitsPerEm() : 0);
    const auto pixels = static_cast<std::int32_t>(std::lround(raw.isValid() ? raw.pixelSize() : 0));
    if (winAscent < 0 || winDescent < 0 || unitsPerEm <= 0 || pixels <= 0) return QFontMetrics(font).height();
    return geometry::MulDiv(winAscent, pixels, unitsPerEm) + geometry::MulDiv(winDescent, pixels, unitsPerEm);
}

QFont MakeFont(const FontSpec& params) {
    const QString family = QString::fromStdString(params.Name);
    MakeFamilyKnown(family);
    QFont font(family);
    font.setBold(params.Style.Bold);
    font.setItalic(params.Style.Italic);
    font.setUnderline(params.Style.Underline);
    font.setStrikeOut(params.Style.StrikeOut);
    if (params.Height < 0) {
        font.setPixelSize(-params.Height);
    } else if (params.Height > 0) {
        // A positive height is the whole line, leading included, as Windows reads it; Qt sizes
        // by the character height, so take the share of it the family gives to characters.
        font.setPixelSize(params.Height);
        const qreal line = QFontMetricsF(font).height();
        if (line > 0) font.setPixelSize(std::max(1, static_cast<int>(std::lround(params.Height * params.Height / line))));
    }
    return font;
}

}  // namespace ui::qt
