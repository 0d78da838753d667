/*
 * Folds case by adding a fixed distance to each UTF-16 unit within one range, so units outside it,
 * accented letters and surrogates included, pass through unchanged.
 */
#include "toolkit/text_fold.h"

namespace ktb {

namespace {
QString shift_range(const QString& text, char16_t from, char16_t to, int delta) {
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u >= from && u <= to) c = QChar(static_cast<char16_t>(u + delta));
    }
    return out;
}
} // namespace

QString fold_upper_ascii(const QString& text) {
    return shift_range(text, u'a', u'z', u'A' - u'a');
}

QString fold_lower_ascii(const QString& text) {
    return shift_range(text, u'A', u'Z', u'a' - u'A');
}

} // namespace ktb
