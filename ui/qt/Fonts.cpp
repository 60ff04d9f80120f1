// The form's font as Qt draws it, and its line measured as Windows measures it.
#include "Fonts.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHash>
#include <QRawFont>
#include <QSet>
#include <QString>
#include <cmath>

#include "ui/core/Geometry.h"

namespace ui::qt {

namespace {

// Wine's fonts are installed beside Wine, outside fontconfig's directories.
constexpr const char* WineFontDirectory = "/usr/share/wine/fonts/";

// Start-up pays for every font file it reads, so a face is loaded once it is asked for: the
// bold file only for a bold font.
void MakeFaceKnown(const QString& family, bool bold) {
    static QSet<QString> fromWine;  // families whose faces come from Wine's directory
    static QSet<QString> tried;     // faces looked for already
    QString name = family.toLower();
    const QString face = name + (bold ? QStringLiteral("|bold") : QStringLiteral("|regular"));
    if (tried.contains(face)) return;
    tried.insert(face);
    if (!fromWine.contains(name) && QFontDatabase::families().contains(family, Qt::CaseInsensitive)) return;
    fromWine.insert(name);
    // Wine's naming: tahoma.ttf for the regular face, tahomabd.ttf for the bold one.
    const QString file = QString::fromUtf8(WineFontDirectory) + name.remove(QLatin1Char(' ')) +
                         (bold ? QStringLiteral("bd.ttf") : QStringLiteral(".ttf"));
    QFontDatabase::addApplicationFont(file);  // a missing file is simply not added
}

// A big-endian unsigned 16-bit field of a font table.
std::int32_t Field16(const QByteArray& table, qsizetype offset) {
    if (table.size() < offset + 2) return -1;
    return (static_cast<unsigned char>(table[offset]) << 8) | static_cast<unsigned char>(table[offset + 1]);
}

std::int32_t MeasureLineHeight(const QFont& font) {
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

}  // namespace

std::int32_t LineHeight(const QFont& font) {
    // Reading a font's tables is not free; a window that goes back to a density it had asks
    // again for a font it had.
    static QHash<QString, std::int32_t> known;
    const QString key = font.key();
    if (const auto found = known.constFind(key); found != known.cend()) return *found;
    const std::int32_t height = MeasureLineHeight(font);
    known.insert(key, height);
    return height;
}

QFont MakeFont(const FontParams& params) {
    const QString family = QString::fromStdString(params.Name);
    MakeFaceKnown(family, params.Style.Bold);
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
