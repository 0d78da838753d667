/*
 * Converts file names between the system's bytes and QString without losing stray bytes. Each
 * direction has a quick path for ordinary names and goes piece by piece only when that does not
 * serve. Both loops share kEscape and must agree on it, or a name would not survive the round
 * trip.
 */
#include "core/base/native_path.h"

#include <QStringDecoder>
#include <algorithm>

namespace ktb {

namespace {

constexpr char16_t kEscape = 0xDC00; // + the byte, for a byte of 0x80 or more

bool continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The length of the UTF-8 character at `at`, 0 when the bytes there are none (overlong forms, surrogates and
// code points past U+10FFFF included).
qsizetype character_length(QByteArrayView b, qsizetype at) {
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(b[at + i]); };
    const unsigned char c = byte(0);
    qsizetype n = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        // These limits shut out overlong forms after E0 and surrogates after ED. ED B2 80 would
        // spell U+DC80, the very unit that stands for a stray byte 0x80.
        if (c == 0xE0) low = 0xA0;
        if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // The size is tested first, so byte(1) is read only inside the name; a character cut off at
    // the end counts as none.
    if (at + n > b.size() || byte(1) < low || byte(1) > high) return 0;
    for (qsizetype i = 2; i < n; ++i)
        if (!continuation(byte(i))) return 0;
    return n;
}

} // namespace

QString path_from_native(QByteArrayView bytes) {
    // Stateless makes a character cut off at the end an error at once, rather than input held for
    // a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString whole = utf8(bytes);
    if (!utf8.hasError()) return whole;
    QString out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            out += QChar(c);
            ++i;
        } else if (const qsizetype n = character_length(bytes, i)) {
            out += QString::fromUtf8(bytes.sliced(i, n));
            i += n;
        } else {
            // Only bytes of 0x80 or more get here: 0xE9 becomes 0xDCE9.
            out += QChar(static_cast<char16_t>(kEscape + c));
            ++i;
        }
    }
    return out;
}

QByteArray native_path(QStringView path) {
    const bool plain = std::none_of(path.begin(), path.end(), [](QChar c) { return c.isSurrogate(); });
    if (plain) return path.toUtf8();
    QByteArray out;
    // Three bytes per unit is the most needed, as a surrogate pair makes four from two units.
    out.reserve(path.size() * 3);
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t u = path[i].unicode();
        // Pairs must be tested before escapes: U+1F480 is D83D DC80, and its second half alone
        // would pass for the byte 0x80.
        if (QChar::isHighSurrogate(u) && i + 1 < path.size() &&
            QChar::isLowSurrogate(path[i + 1].unicode())) {
            out += path.sliced(i, 2).toUtf8();
            ++i;
        } else if (u >= kEscape + 0x80 && u <= kEscape + 0xFF) {
            out += static_cast<char>(u - kEscape);
        } else if (QChar::isSurrogate(u)) {
            out += "\xEF\xBF\xBD";
        } else {
            out += QStringView(&u, 1).toUtf8();
        }
    }
    return out;
}

} // namespace ktb
