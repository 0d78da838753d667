#include "core/records/navigation.h"

#include "core/catalogue/query.h"
#include "core/catalogue/rising_ids.h"
#include "core/records/search.h"

#include <string_view>

namespace ktb {

namespace {

// The contents of each record Find comes to, looked up by its id. A record without contents has no row
// there, and neither, to a look-up, has a record whose contents sit on a damaged page where the ids do not
// rise; the ids on either side of the place looked at tell the two apart, so that Find says the file is
// damaged rather than pass over contents it cannot see.
class CheckedContents {
public:
    explicit CheckedContents(Catalogue& c)
        : path_(c.path()), reader_(c),
          after_(c.db().prepare("SELECT id FROM contents WHERE id > ?1 ORDER BY id LIMIT 2")),
          before_(c.db().prepare("SELECT id FROM contents WHERE id < ?1 ORDER BY id DESC LIMIT 2")) {}

    std::string_view read(std::int64_t id) {
        const std::string_view text = reader_.read(id);
        if (text.empty()) check_around(id);
        return text;
    }

private:
    // Throws the "damaged" error unless the two ids before `id` and the two after it rise through it.
    void check_around(std::int64_t id) {
        std::int64_t before[2];
        int n = 0;
        before_.reset();
        before_.bind(1, id);
        while (n < 2 && before_.step())
            before[n++] = before_.int64(0);
        RisingIds ids(path_, "contents");
        while (n > 0)
            ids.next(before[--n]);
        ids.next(id);
        after_.reset();
        after_.bind(1, id);
        while (after_.step())
            ids.next(after_.int64(0));
    }

    const QString& path_;
    Catalogue::ContentsReader reader_;
    sql::Statement after_, before_;
};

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
    const RecordSearch search(srch_text);
    Catalogue& cat = *q.catalogue();
    const sql::ReadTransaction snapshot(cat.db());
    CheckedContents contents(cat);
    for (;;) {
        const Row& r = q.row(q.recNo());
        if (search.in_field(r.bas)) return FindHit{BAS};
        if (search.in_field(r.cat)) return FindHit{CAT};
        std::optional<FindHit> hit;
        search.found_lines(contents.read(r.id), [&hit](const FoundLine& l) {
            hit = FindHit{DSC, l.line, QString::fromUtf8(l.text.data(), static_cast<qsizetype>(l.at)).size()};
            return false;
        });
        if (hit) return hit;
        q.next();
        if (q.eof()) return std::nullopt;
    }
}

} // namespace ktb
