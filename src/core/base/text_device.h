#pragma once
// Where a listing or a printout goes, line by line: a text file or the printer. A device that is dropped
// without being closed leaves nothing behind.
#include "core/base/text_lines.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <string>
#include <string_view>

namespace ktb {

class TextDevice {
public:
    virtual ~TextDevice() = default;
    // Writes one line, given as UTF-8 without its line end. A TAB moves on to the device's next tab stop.
    virtual void write_line(std::string_view utf8) = 0;
    void write_line(const QString& text) {
        const QByteArray u = text.toUtf8();
        write_line(std::string_view(u.constData(), static_cast<std::size_t>(u.size())));
    }
    // Writes each line of `text` (split as the contents memo splits it) after `prefix`: a text that is not
    // empty has at least one line.
    virtual void write_lines(std::string_view prefix, std::string_view text) {
        std::string line;
        for_each_line(text, [&](std::string_view l) {
            line.assign(prefix);
            line.append(l);
            write_line(line);
        });
    }
    // The line end of a device that writes its bytes as they come (a file, a stream), so that a caller may
    // make many lines at once with append_lines() and hand them to write_shaped(); empty for a device that
    // lays out each line itself.
    virtual std::string_view line_end() const { return {}; }
    // Writes lines that append_lines() made with line_end(); only for a device that has one. When `keep` is
    // given, it holds them in place for as long as the device needs them, which may then not copy them.
    virtual void write_shaped(std::string_view shaped, const std::shared_ptr<const void>& keep) {
        (void)keep;
        write_lines(std::string_view(), shaped);
    }
    // Ends the output: the file stands under its name, the printer job is printed.
    virtual void close() = 0;
};

} // namespace ktb
