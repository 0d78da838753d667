/*
 * Text is walked one byte or one whole UTF-8 character at a time, and its control characters
 * become visible escapes. append_shown() does not ask where the text goes: callers use
 * is_terminal() for that. EscapingDevice passes each line through it, in one reused buffer, to the
 * device it wraps.
 */
#include "cli/terminal_text.h"

#include "core/base/utf8.h"

#include <unistd.h>

namespace ktb::cli {

namespace {

void append_escape(std::string& out, unsigned char c) {
    constexpr char kHex[] = "0123456789abcdef";
    out += "\\x";
    // High digit first: 0x1B gives 1 and 11, written \x1b.
    out += kHex[c >> 4];
    out += kHex[c & 0xF];
}

} // namespace

void append_shown(std::string& out, std::string_view text, Keep keep) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            // Under Layout "a\r\n" passes whole, while the lone CR of "a\rb" becomes \x0d.
            const bool layout = (keep != Keep::Nothing && c == '\t') ||
                                (keep == Keep::Layout &&
                                 (c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')));
            if ((c < 0x20 || c == 0x7F) && !layout)
                append_escape(out, c);
            else
                out += static_cast<char>(c);
            ++i;
            continue;
        }
        const std::size_t n = utf8_length(text.substr(i));
        if (n == 0) {
            // A byte that begins no character: a terminal reading 8-bit controls takes 0x80 to 0x9F for them.
            if (c <= 0x9F)
                append_escape(out, c);
            else
                out += static_cast<char>(c);
            ++i;
        } else if (c == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // U+009B, stored as C2 9B, comes out as \xc2\x9b: both bytes are escaped, as either
            // alone would be a broken character.
            append_escape(out, c);
            append_escape(out, static_cast<unsigned char>(text[i + 1]));
            i += 2;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
}

bool is_terminal(int fd) {
    return ::isatty(fd) == 1;
}

void EscapingDevice::write_line(std::string_view utf8) {
    line_.clear();
    append_shown(line_, utf8, Keep::Tabs);
    to_.write_line(line_);
}

void EscapingDevice::write_lines(std::string_view prefix, std::string_view text) {
    for_each_line(text, [&](std::string_view l) {
        // The prefix goes in unescaped, so it must hold nothing the terminal would obey.
        line_.assign(prefix);
        append_shown(line_, l, Keep::Nothing);
        to_.write_line(line_);
    });
}

} // namespace ktb::cli
