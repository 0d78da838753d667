/*
 * Turns file name bytes into UTF-16 text and back. Each direction first tries the whole name at
 * once, which serves valid UTF-8 and text without surrogates; other names are walked piece by
 * piece, with escapes for the stray bytes.
 */
#include "core/base/native_path.h"

#include "core/base/utf8.h"

#include <QStringDecoder>
#include <algorithm>

namespace ktb {

namespace {

constexpr char16_t kEscape = 0xDC00; // + the byte, for a byte of 0x80 or more

} // namespace

QString path_from_native(QByteArrayView bytes) {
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
        } else if (const auto n = static_cast<qsizetype>(utf8_length(
                       std::string_view(bytes.data() + i, static_cast<std::size_t>(bytes.size() - i))))) {
            out += QString::fromUtf8(bytes.sliced(i, n));
            i += n;
        } else {
            // The byte 0xE9 becomes 0xDCE9; only this one byte is used up, so the walk tries again
            // at the next.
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
    out.reserve(path.size() * 3);
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t u = path[i].unicode();
        // Pairs go first, as their low half may look like an escape: U+1F480 is 0xD83D 0xDC80,
        // whose second unit alone would come out as the byte 0x80.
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
