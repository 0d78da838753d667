/*
 * Folds ASCII letters one code unit or byte at a time, which leaves UTF-8 text valid because the
 * bytes of a longer character all lie above the ASCII range.
 */
#include "core/base/text_fold.h"

namespace ktb {

QString fold_upper_ascii(QStringView text) {
    QString out = text.toString();
    for (QChar& c : out)
        c = QChar(ascii_upper(c.unicode()));
    return out;
}

QString fold_lower_ascii(QStringView text) {
    QString out = text.toString();
    for (QChar& c : out)
        c = QChar(ascii_lower(c.unicode()));
    return out;
}

std::string fold_lower_ascii(std::string_view utf8) {
    std::string out(utf8);
    for (char& c : out)
        c = static_cast<char>(ascii_lower(static_cast<unsigned char>(c)));
    return out;
}

// Tries each start where the needle still fits, folding only `hay`: a lower-case ASCII letter in
// the needle matches nothing.
bool contains_folded(QStringView hay, QStringView upper_needle) {
    const qsizetype n = upper_needle.size();
    if (n == 0 || hay.size() < n) return false;
    for (qsizetype i = 0; i + n <= hay.size(); ++i) {
        qsizetype k = 0;
        while (k < n && ascii_upper(hay[i + k].unicode()) == upper_needle[k].unicode())
            ++k;
        if (k == n) return true;
    }
    return false;
}

} // namespace ktb
