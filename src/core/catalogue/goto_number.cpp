#include "core/catalogue/goto_number.h"

#include "core/catalogue/query.h"
#include "core/texts/localized_error.h"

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

} // namespace ktb
