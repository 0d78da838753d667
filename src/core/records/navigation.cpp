#include "core/records/navigation.h"

#include "core/base/folded_search.h"
#include "core/base/text_fold.h"
#include "core/catalogue/query.h"
#include "core/texts/localized_error.h"

#include <QByteArray>
#include <string_view>

namespace ktb {

void goto_number(Query& q, std::int64_t n) {
    const DataSet::Batch batch(q);
    q.first();
    while (!q.eof()) {
        const auto num = q.number(NUM);
        // An empty number reads 0; anything else that is no number stops the walk on its record.
        if (!num && !q.text(NUM).isEmpty())
            throw LocalizedError(Msg::not_integer, QStringLiteral("'%1' (NUM)").arg(q.text(NUM)));
        if (num.value_or(0) >= n) return;
        q.next();
    }
}

bool find_from_current(Query& q, const QString& srch_text) {
    if (q.eof()) return false;
    const DataSet::Batch batch(q);
    // Settles a pending edit first, so the record searched is the one stored.
    q.moveTo(q.recNo());
    if (srch_text.isEmpty()) {
        q.last();
        return false;
    }
    const QString upper = fold_upper_ascii(srch_text);
    const QByteArray utf8 = srch_text.toUtf8();
    const AsciiFoldedSearch in_contents(
        std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    // The search text holds no line break, so searching the contents whole is searching each of its lines.
    Catalogue& cat = *q.catalogue();
    const sql::ReadTransaction snapshot(cat.db());
    Catalogue::ContentsReader contents(cat);
    for (;;) {
        const Row& r = q.row(q.recNo());
        if (contains_folded(r.bas, upper) || contains_folded(r.cat, upper) ||
            in_contents.in(contents.read(r.id)))
            return true;
        q.next();
        if (q.eof()) return false;
    }
}

} // namespace ktb
