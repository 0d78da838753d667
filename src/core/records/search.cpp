#include "core/records/search.h"

#include "core/base/text_fold.h"
#include "core/base/text_lines.h"

#include <algorithm>

namespace ktb {

namespace {

QByteArray utf8_of(QStringView text) {
    return text.toUtf8();
}

std::string_view view_of(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// Thrown from inside a walk to leave it when the search is told to stop.
struct Stopped {};

} // namespace

RecordSearch::RecordSearch(QStringView text)
    : upper_(fold_upper_ascii(text)), bytes_(view_of(utf8_of(text))),
      spans_lines_(text.contains(u'\n') || text.contains(u'\r')) {}

bool RecordSearch::in_field(QStringView field) const {
    return contains_folded(field, upper_);
}

bool RecordSearch::maybe_in_field(std::string_view utf8) const {
    return bytes_.in(utf8);
}

bool RecordSearch::maybe_in_contents(std::string_view contents) const {
    return !spans_lines_ && bytes_.in(contents);
}

void RecordSearch::found_lines(std::string_view contents,
                               const std::function<void(std::string_view)>& found) const {
    if (spans_lines_) return;
    for_each_line(contents, [&](std::string_view line) {
        if (bytes_.in(line)) found(line);
    });
}

bool search_view(Catalogue& catalogue, ViewKind view, QStringView text, const FoundVisit& visit,
                 const std::atomic<bool>* stop) {
    const RecordSearch search(text);
    if (text.isEmpty()) return true;
    auto stopped = [stop] { return stop && stop->load(std::memory_order_relaxed); };
    const sql::ReadTransaction snapshot(catalogue.db());

    // First every contents, in storage order, searched whole: most hold the text nowhere, and those are
    // never split into lines.
    std::vector<std::int64_t> in_contents; // rising ids
    try {
        catalogue.walk_contents([&](std::int64_t id, std::string_view contents) {
            if (stopped()) throw Stopped();
            if (search.maybe_in_contents(contents)) in_contents.push_back(id);
        });
    } catch (const Stopped&) {
        return false;
    }

    // Then the names and categories, as stored: most catalogues hold the text in none of them either, and
    // then the view, whose sorting costs more than all the rest, is never read.
    std::vector<std::int64_t> in_fields; // rising ids
    {
        auto st = catalogue.prepared("SELECT id, BAS, CAT FROM record ORDER BY id");
        while (st->step()) {
            if (stopped()) return false;
            if (search.maybe_in_field(st->text(1)) || search.maybe_in_field(st->text(2)))
                in_fields.push_back(st->int64(0));
        }
    }
    if (in_contents.empty() && in_fields.empty()) return true;

    // Then the records in the view's order, with the lines of those whose contents passed.
    Catalogue::ContentsReader reader(catalogue);
    std::vector<FoundText> texts;
    QByteArray bas, cat;
    for (const Row& row : catalogue.rows(view)) {
        if (stopped()) return false;
        texts.clear();
        const bool fields = std::binary_search(in_fields.begin(), in_fields.end(), row.id);
        if (fields && search.in_field(row.bas)) {
            bas = row.bas.toUtf8();
            texts.push_back({BAS, view_of(bas)});
        }
        if (fields && search.in_field(row.cat)) {
            cat = row.cat.toUtf8();
            texts.push_back({CAT, view_of(cat)});
        }
        if (std::binary_search(in_contents.begin(), in_contents.end(), row.id))
            search.found_lines(reader.read(row.id), [&](std::string_view line) {
                texts.push_back({DSC, line});
            });
        if (!texts.empty() && !visit(FoundRecord{row, texts})) return false;
    }
    return true;
}

} // namespace ktb
