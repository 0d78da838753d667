#include "gui/toolkit/printer_device.h"

#include "core/texts/localized_error.h"

#include <QFile>
#include <QPrinter>
#include <algorithm>
#include <cmath>

namespace ktb {

namespace {
constexpr int kTabChars = 8;

// The length of the first character of `text`: two units for a character outside the basic plane.
qsizetype first_char(QStringView text) {
    return text.size() > 1 && text[0].isHighSurrogate() && text[1].isLowSurrogate() ? 2 : 1;
}
} // namespace

PrinterDevice::PrinterDevice(QPrinter& printer, const QFont& font) : printer_(printer), metrics_(font) {
    if (!painter_.begin(&printer_)) fail();
    page_ = printer_.pageLayout().paintRectPixels(printer_.resolution());
    set_font(font);
}

PrinterDevice::~PrinterDevice() {
    if (closed_ || !painter_.isActive()) return;
    printer_.abort();
    painter_.end();
    if (printer_.outputFormat() == QPrinter::PdfFormat && !printer_.outputFileName().isEmpty())
        QFile::remove(printer_.outputFileName());
}

void PrinterDevice::fail() const {
    const QString where =
        printer_.outputFileName().isEmpty() ? printer_.printerName() : printer_.outputFileName();
    throw LocalizedError(Msg::cannot_print, where);
}

void PrinterDevice::set_font(const QFont& font) {
    // Measured for the printer's resolution, not the screen's. The tab stops are placed here rather than left
    // to the text engine, which scales them by the resolution a second time on a high-resolution printer.
    const QFont f(font, &printer_);
    painter_.setFont(f);
    metrics_ = QFontMetricsF(f, &printer_);
    tab_ = kTabChars * metrics_.averageCharWidth();
    // A font that tells no average width still gets stops one blank apart at least.
    if (tab_ <= 0) tab_ = std::max<qreal>(kTabChars * metrics_.horizontalAdvance(u' '), 1);
    line_ = metrics_.lineSpacing();
    ascent_ = metrics_.ascent();
}

void PrinterDevice::make_room() {
    if (y_ > 0 && y_ + line_ > page_.height()) {
        if (!printer_.newPage()) fail();
        y_ = 0;
    }
}

void PrinterDevice::next_line() {
    y_ += line_;
    x_ = 0;
    make_room();
}

void PrinterDevice::draw(QStringView text) {
    const qreal width = page_.width();
    while (!text.isEmpty()) {
        const QString whole = text.toString();
        const qreal w = metrics_.horizontalAdvance(whole);
        if (x_ + w <= width) {
            painter_.drawText(QPointF(x_, y_ + ascent_), whole);
            x_ += w;
            return;
        }
        qsizetype fit = 0;
        qreal used = 0;
        while (fit < text.size()) {
            const qsizetype len = first_char(text.mid(fit));
            const qreal cw = metrics_.horizontalAdvance(text.mid(fit, len).toString());
            if (x_ + used + cw > width) break;
            used += cw;
            fit += len;
        }
        // A character wider than the whole page still goes out, alone on its line.
        if (fit == 0 && x_ == 0) fit = first_char(text);
        if (fit > 0) painter_.drawText(QPointF(x_, y_ + ascent_), text.left(fit).toString());
        next_line();
        text = text.mid(fit);
    }
}

void PrinterDevice::write_line(std::string_view utf8) {
    const QString line = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    x_ = 0;
    make_room();
    qsizetype start = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] != u'\t') continue;
        draw(QStringView(line).mid(start, i - start));
        // The next multiple of the tab width; the small margin keeps a position that is already on a stop
        // from being rounded down by the arithmetic.
        x_ = (std::floor(x_ / tab_ + 1e-6) + 1) * tab_;
        if (x_ >= page_.width()) next_line();
        start = i + 1;
    }
    draw(QStringView(line).mid(start));
    y_ += line_;
}

void PrinterDevice::close() {
    closed_ = true;
    if (!painter_.end() || printer_.printerState() == QPrinter::Error) fail();
}

} // namespace ktb
