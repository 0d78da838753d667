/*
 * Builds the printing font from an optional family and an optional size, each falling back to the
 * application's font on its own. It also prepares fonts for a font dialog by replacing the
 * requested family with the one the system resolves and looking up a matching style name.
 */
#include "gui/toolkit/printer_font.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>

namespace ktb {

namespace {
constexpr qreal kScreenDpi = 96;
constexpr qreal kPointsPerInch = 72;
} // namespace

QFont PrinterFont::font() const {
    const QFont standard = QGuiApplication::font();
    QFont f(family_.value_or(standard.family()));
    // A name the system does not know ("courier" on many systems) falls back to a fixed-pitch font.
    if (family_) f.setStyleHint(QFont::TypeWriter);
    // A standard font sized in pixels reports no positive point size, hence the fallback of 10.
    f.setPointSizeF(points_.value_or(standard.pointSizeF() > 0 ? standard.pointSizeF() : 10));
    return f;
}

// A pixel size becomes points: 16 * 72 / 96 = 12. With neither size positive, the earlier one
// stays.
void PrinterFont::set(const QFont& chosen) {
    family_ = chosen.family();
    if (chosen.pointSizeF() > 0)
        points_ = chosen.pointSizeF();
    else if (chosen.pixelSize() > 0)
        points_ = chosen.pixelSize() * kPointsPerInch / kScreenDpi;
}

QFont font_dialog_start() {
    QFont f(QStringLiteral("Courier"));
    f.setStyleHint(QFont::TypeWriter);
    f.setPointSizeF(16 * kPointsPerInch / kScreenDpi);
    return resolved_for_dialog(f);
}

QFont resolved_for_dialog(const QFont& f) {
    const QString family = QFontInfo(f).family();
    QFont out(family);
    if (f.pointSizeF() > 0)
        out.setPointSizeF(f.pointSizeF());
    else if (f.pixelSize() > 0)
        out.setPixelSize(f.pixelSize());
    out.setStyleHint(f.styleHint());
    out.setWeight(f.weight());
    out.setItalic(f.italic());
    const QStringList styles = QFontDatabase::styles(family);
    // If no style matches both slant and weight, no style name is set.
    for (const QString& style : styles)
        if (QFontDatabase::italic(family, style) == f.italic() &&
            QFontDatabase::weight(family, style) == f.weight()) {
            out.setStyleName(style);
            break;
        }
    return out;
}

} // namespace ktb
