#pragma once
// The printer as a text device: each line below the previous one from the left edge of the page, a TAB on to
// the next multiple of eight average character widths from that edge, a line wider than the page going on at
// the start of the next line, a new page when the page is full. Closing ends the job and prints it.
#include "core/base/text_device.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRectF>

class QPrinter;

namespace ktb {

class PrinterDevice final : public TextDevice {
public:
    // Begins the job on `printer`, writing in `font`; an error when the printer cannot be opened.
    PrinterDevice(QPrinter& printer, const QFont& font);
    // A job that was not closed is abandoned: aborted where the printer allows it, a partial file removed.
    ~PrinterDevice() override;
    PrinterDevice(const PrinterDevice&) = delete;
    PrinterDevice& operator=(const PrinterDevice&) = delete;

    // The lines after this one are written in `font`.
    void set_font(const QFont& font);
    using TextDevice::write_line;
    void write_line(std::string_view utf8) override;
    void close() override;

    // The distance between two tab stops, in the printer's pixels.
    qreal tab_width() const { return tab_; }

private:
    // Draws text holding no TAB at the writing position, going on at the start of the next line where the
    // page is too narrow.
    void draw(QStringView text);
    void next_line();
    // Starts a new page when the next line does not fit below the last one.
    void make_room();
    [[noreturn]] void fail() const;

    QPrinter& printer_;
    QPainter painter_;
    QFontMetricsF metrics_;
    QRectF page_;
    qreal tab_ = 0, line_ = 0, ascent_ = 0;
    qreal x_ = 0, y_ = 0;
    bool closed_ = false;
};

} // namespace ktb
