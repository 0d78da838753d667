#include "gui/help/text_find.h"

#include "core/base/text_fold.h"

#include <algorithm>

namespace ktb {

namespace {

// Where `upper_needle` first occurs in `hay` at `from` or after, with hay's ASCII letters folded; -1 if
// nowhere.
qsizetype index_folded(QStringView hay, QStringView upper_needle, qsizetype from) {
    const qsizetype last = hay.size() - upper_needle.size();
    for (qsizetype i = std::max<qsizetype>(from, 0); i <= last; ++i) {
        qsizetype k = 0;
        while (k < upper_needle.size() && ascii_upper(hay[i + k].unicode()) == upper_needle[k].unicode())
            ++k;
        if (k == upper_needle.size()) return i;
    }
    return -1;
}

} // namespace

std::optional<TextHit> find_folded(std::span<const TextBlock> blocks, QStringView needle, qsizetype from) {
    if (needle.isEmpty()) return std::nullopt;
    const QString upper = fold_upper_ascii(needle);
    // First from `from` to the end, then from the top to where the first round began.
    for (const bool wrapped : {false, true}) {
        for (const TextBlock& b : blocks) {
            const qsizetype start = wrapped ? 0 : from - b.position;
            if (!wrapped && start > b.text.size()) continue;
            const qsizetype at = index_folded(b.text, upper, start);
            if (at < 0) continue;
            return TextHit{b.position + at, wrapped};
        }
    }
    return std::nullopt;
}

} // namespace ktb
