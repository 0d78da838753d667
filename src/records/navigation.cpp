#include "records/navigation.h"

#include "catalogue/query.h"
#include "toolkit/folded_search.h"

#include <QByteArray>
#include <string>
#include <string_view>

namespace ktb {

namespace {

char16_t upper_ascii(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - (u'a' - u'A')) : c;
}

// The name and the category are a few dozen characters held as text already, so they are compared in place
// rather than converted for the byte search.
bool contains_folded(const QString& hay, const std::u16string& upper_needle) {
    const auto n = static_cast<qsizetype>(upper_needle.size());
    if (n == 0 || hay.size() < n) return false;
    const char16_t* h = reinterpret_cast<const char16_t*>(hay.utf16());
    for (qsizetype i = 0; i + n <= hay.size(); ++i) {
        qsizetype k = 0;
        while (k < n && upper_ascii(h[i + k]) == upper_needle[static_cast<std::size_t>(k)])
            ++k;
        if (k == n) return true;
    }
    return false;
}

} // namespace

void goto_number(Query& q, std::int64_t n) {
    q.first();
    while (!q.eof()) {
        if (q.integer(NUM) >= n) return;
        q.next();
    }
}

bool find_from_current(Query& q, const QString& srch_text) {
    if (q.eof()) return false;
    // Settles a pending edit first, so the record searched is the one stored.
    q.moveTo(q.recNo());
    if (srch_text.isEmpty()) {
        q.last();
        return false;
    }
    std::u16string upper;
    upper.reserve(static_cast<std::size_t>(srch_text.size()));
    for (QChar c : srch_text)
        upper.push_back(upper_ascii(c.unicode()));
    const QByteArray utf8 = srch_text.toUtf8();
    const AsciiFoldedSearch in_contents(
        std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    // The search text holds no line break, so searching the contents whole is searching each of its lines.
    const sql::ReadTransaction snapshot(q.database());
    ContentsReader contents(q.database());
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
