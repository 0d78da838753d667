#pragma once
// What ktb prints on a terminal. Names come from strangers' media: a name holding an escape sequence, printed
// as it is, could move the terminal's cursor, retitle its window or change its colours. On a terminal the
// control characters of such texts are shown escaped, as \x and two hexadecimal digits; into a pipe or a file
// every byte passes as it is stored.
#include "core/base/text_device.h"

#include <string>
#include <string_view>

namespace ktb::cli {

// What passes unescaped: nothing; TAB alone (a listing's columns); the layout of ktb's own output (TAB, LF,
// and a CR before a LF).
enum class Keep { Nothing, Tabs, Layout };

// Appends `text` to `out` with each control character escaped: the bytes below 0x20 and DEL, the C1
// controls (U+0080 to U+009F), and the bytes 0x80 to 0x9F that are no part of a UTF-8 character, which a
// terminal may also take for C1 controls. Every other byte passes, UTF-8 or not.
void append_shown(std::string& out, std::string_view text, Keep keep);

// True when `fd` is a terminal.
bool is_terminal(int fd);

// A text device that hands each line on to `to` with its control characters escaped: in a line it is given
// whole, TAB is kept, as a listing's columns are TABs; in the lines of a text (the contents), nothing but the
// prefix is. It lays out no line itself, so the lines reach it one by one.
class EscapingDevice final : public TextDevice {
public:
    explicit EscapingDevice(TextDevice& to) : to_(to) {}
    using TextDevice::write_line;
    void write_line(std::string_view utf8) override;
    void write_lines(std::string_view prefix, std::string_view text) override;
    void close() override { to_.close(); }

private:
    TextDevice& to_;
    std::string line_;
};

} // namespace ktb::cli
