#include "core/records/navigation.h"

#include "core/base/folded_search.h"
#include "core/base/text_fold.h"
#include "core/base/text_lines.h"
#include "core/catalogue/query.h"

#include <QByteArray>
#include <string_view>

namespace ktb {

namespace {

// The first place in `line` where the upper-cased `needle` stands with the ASCII letters folded.
std::size_t folded_offset(std::string_view line, std::string_view upper_needle) {
    for (std::size_t i = 0; i + upper_needle.size() <= line.size(); ++i) {
        std::size_t k = 0;
        while (k < upper_needle.size() && ascii_upper(static_cast<unsigned char>(line[i + k])) ==
                                              static_cast<unsigned char>(upper_needle[k]))
            ++k;
        if (k == upper_needle.size()) return i;
    }
    return 0;
}

// The line of `contents` that holds the text, and where in it; the contents are known to hold it.
FindHit contents_hit(std::string_view contents, const AsciiFoldedSearch& search,
                     std::string_view upper_needle) {
    FindHit hit{DSC};
    bool found = false;
    for_each_line(contents, [&](std::string_view line) {
        if (found) return;
        if (search.in(line)) {
            const std::size_t at = folded_offset(line, upper_needle);
            hit.column = QString::fromUtf8(line.data(), static_cast<qsizetype>(at)).size();
            found = true;
            return;
        }
        ++hit.line;
    });
    return hit;
}

} // namespace

std::optional<FindHit> find_from_current(Query& q, const QString& srch_text) {
    if (q.eof()) return std::nullopt;
    const DataSet::Batch batch(q);
    // Settles a pending edit first, so the record searched is the one stored.
    q.moveTo(q.recNo());
    if (srch_text.isEmpty()) {
        q.last();
        return std::nullopt;
    }
    const QString upper = fold_upper_ascii(srch_text);
    const QByteArray utf8 = upper.toUtf8();
    const std::string_view needle(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    const AsciiFoldedSearch in_contents(needle);
    // The search text holds no line break, so searching the contents whole is searching each of its lines.
    Catalogue& cat = *q.catalogue();
    const sql::ReadTransaction snapshot(cat.db());
    Catalogue::ContentsReader contents(cat);
    for (;;) {
        const Row& r = q.row(q.recNo());
        if (contains_folded(r.bas, upper)) return FindHit{BAS};
        if (contains_folded(r.cat, upper)) return FindHit{CAT};
        if (const std::string_view dsc = contents.read(r.id); in_contents.in(dsc))
            return contents_hit(dsc, in_contents, needle);
        q.next();
        if (q.eof()) return std::nullopt;
    }
}

} // namespace ktb
