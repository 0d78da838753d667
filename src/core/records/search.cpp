#include "core/records/search.h"

#include "core/base/bytes_view.h"
#include "core/base/text_fold.h"
#include "core/base/text_lines.h"
#include "core/catalogue/rising_ids.h"
#include "core/catalogue/search_index.h"
#include "core/catalogue/view_rows.h"
#include "core/records/checked_contents.h"

#include <limits>
#include <optional>
#include <string>
#include <unordered_map>

namespace ktb {

namespace {

// The texts of a record that hold the search text: the contents lines first, as they decide whether the
// record needs reading at all, then BAS and CAT from the record as the window shows them.
class RecordTexts {
public:
    // Searches `contents`; true when a line holds the text.
    bool search_lines(const RecordSearch& search, std::string_view contents) {
        lines_.clear();
        search.found_lines(contents, [&](const FoundLine& l) {
            lines_.push_back({DSC, l.text, l.line});
            return true;
        });
        return !lines_.empty();
    }

    // BAS and CAT when they hold the text (looked at only when `fields`), then the lines search_lines found.
    std::span<const FoundText> texts(const RecordSearch& search, const Row& row, bool fields) {
        texts_.clear();
        if (fields && search.in_field(row.bas)) {
            bas_ = row.bas.toUtf8();
            texts_.push_back({BAS, view_of(bas_)});
        }
        if (fields && search.in_field(row.cat)) {
            cat_ = row.cat.toUtf8();
            texts_.push_back({CAT, view_of(cat_)});
        }
        texts_.insert(texts_.end(), lines_.begin(), lines_.end());
        return texts_;
    }

private:
    std::vector<FoundText> lines_, texts_;
    QByteArray bas_, cat_;
};

// A byte that ends a line: CR LF, or a CR or a LF alone, ends one.
bool is_line_end(char c) {
    return c == '\r' || c == '\n';
}

// How many lines end in `text`, which ends where a line begins.
std::int64_t line_ends_in(std::string_view text) {
    std::int64_t n = 0;
    for_each_line_end(text, [&n](std::size_t) { ++n; });
    return n;
}

// Hands the records found in storage order to the visit in the view's order. A catalogue is mostly in
// number order, so a record found is mostly due at once; one found before its turn waits with a copy of its
// texts, or, once the copies pass a bound, is searched again when its turn comes. The view's order is read
// only once a record is found.
class InViewOrder {
public:
    InViewOrder(Catalogue& catalogue, ViewKind view, const RecordSearch& search, const FoundVisit& visit)
        : catalogue_(catalogue), view_(view), search_(search), visit_(visit) {}

    // The record `id` is searched: `row` and its `texts` when it holds the text, nullptr otherwise. Returns
    // false when the visit ended the search.
    bool swept(std::int64_t id, const Row* row, std::span<const FoundText> texts) {
        if (view_ == ViewKind::FullUnordered) return !row || visit_(FoundRecord{*row, texts});
        if (!row) return waiting_.empty() || hand_due(id, nullptr, {});
        if (!order_) order_ = catalogue_.view_ids(view_);
        bool handed = false;
        if (!hand_due(id, row, texts, &handed)) return false;
        if (!handed) wait(*row, texts);
        return true;
    }

    // Every record is searched: those still waiting are due.
    bool finish() { return hand_due(std::numeric_limits<std::int64_t>::max(), nullptr, {}); }

private:
    struct Waiting {
        Row row;
        std::vector<std::pair<FoundText, std::string>> texts; // each with the copy its view points into
        bool again = false;                                   // no copies: searched again when due
    };

    // Hands over, in the view's order, every record found whose turn has come now that the records up to
    // `upto` are searched; `row` is the record found just now, `*handed` tells whether its turn came.
    bool hand_due(std::int64_t upto, const Row* row, std::span<const FoundText> texts,
                  bool* handed = nullptr) {
        if (!order_) return true;
        const std::vector<std::int64_t>& order = *order_;
        for (; due_ < order.size() && order[due_] <= upto; ++due_) {
            const std::int64_t id = order[due_];
            if (row && id == row->id) {
                *handed = true;
                if (!visit_(FoundRecord{*row, texts})) return false;
            } else if (const auto it = waiting_.find(id); it != waiting_.end()) {
                const bool go_on = hand_waiting(it->second);
                copied_ -= copies_of(it->second);
                waiting_.erase(it);
                if (!go_on) return false;
            }
        }
        return true;
    }

    void wait(const Row& row, std::span<const FoundText> texts) {
        Waiting w{row, {}, copied_ > kCopyBound};
        if (!w.again) {
            for (const FoundText& t : texts)
                w.texts.emplace_back(t, std::string(t.text));
            copied_ += copies_of(w);
        }
        waiting_.emplace(row.id, std::move(w));
    }

    bool hand_waiting(Waiting& w) {
        if (w.again) {
            if (!reader_) reader_.emplace(catalogue_);
            again_.search_lines(search_, reader_->read(w.row.id));
            return visit_(FoundRecord{w.row, again_.texts(search_, w.row, true)});
        }
        std::vector<FoundText> texts;
        for (auto& [t, copy] : w.texts)
            texts.push_back({t.field, copy, t.line});
        return visit_(FoundRecord{w.row, texts});
    }

    static std::size_t copies_of(const Waiting& w) {
        std::size_t n = 0;
        for (const auto& t : w.texts)
            n += t.second.size();
        return n;
    }

    static constexpr std::size_t kCopyBound = 32 << 20;

    Catalogue& catalogue_;
    const ViewKind view_;
    const RecordSearch& search_;
    const FoundVisit& visit_;
    std::optional<std::vector<std::int64_t>> order_; // the view's ids in its order, once a record is found
    std::size_t due_ = 0;                            // in order_: the first record not handed over or passed
    std::unordered_map<std::int64_t, Waiting> waiting_;
    std::size_t copied_ = 0;
    std::optional<Catalogue::ContentsReader> reader_;
    RecordTexts again_;
};

} // namespace

RecordSearch::RecordSearch(QStringView text)
    : upper_(fold_upper_ascii(text)), bytes_(view_of(text.toUtf8())),
      spans_lines_(text.contains(u'\n') || text.contains(u'\r')) {}

bool RecordSearch::in_field(QStringView field) const {
    return contains_folded(field, upper_);
}

bool RecordSearch::maybe_in_field(std::string_view utf8) const {
    return bytes_.in(utf8);
}

void RecordSearch::found_lines(std::string_view contents,
                               const std::function<bool(const FoundLine&)>& found) const {
    if (spans_lines_) return;
    std::size_t from = 0;  // where a line begins and the search goes on
    std::int64_t line = 0; // the place of the line that begins at `from`
    while (from < contents.size()) {
        const std::size_t hit = bytes_.find(contents.substr(from));
        if (hit == std::string_view::npos) return;
        // The text holds no line end, so the match lies within one line: back to its start, on to its end.
        const std::size_t at = from + hit;
        std::size_t begin = at;
        while (begin > from && !is_line_end(contents[begin - 1]))
            --begin;
        std::size_t end = at;
        while (end < contents.size() && !is_line_end(contents[end]))
            ++end;
        line += line_ends_in(contents.substr(from, begin - from));
        if (!found(FoundLine{line, contents.substr(begin, end - begin), at - begin})) return;
        // On after the line's end, a CR LF being one.
        from = end + 1;
        if (contents[end] == '\r' && from < contents.size() && contents[from] == '\n') ++from;
        ++line;
    }
}

bool search_view(Catalogue& catalogue, ViewKind view, QStringView text, const FoundVisit& visit,
                 const std::atomic<bool>* stop) {
    if (text.isEmpty() || view == ViewKind::Single) return true;
    const RecordSearch search(text);
    auto stopped = [stop] { return stop && stop->load(std::memory_order_relaxed); };
    const sql::ReadTransaction snapshot(catalogue.db());
    // The records whose contents may hold the text, when the index tells them: the others' contents are
    // never read.
    const auto candidates = search_candidates(catalogue.db(), text);

    // The records in storage order; without the index, their contents too, side by side: one pass over
    // each, and most records hold the text nowhere, so they are neither decoded nor split into lines.
    sql::Statement records = catalogue.db().prepare(
        view == ViewKind::Selection
            ? "SELECT id, NUM, BAS, CAT, CAP, DSP, SEL FROM record WHERE SEL = 1 ORDER BY id"
            : "SELECT id, NUM, BAS, CAT, CAP, DSP, SEL FROM record ORDER BY id");
    std::optional<sql::Statement> contents;
    std::optional<CheckedContents> looked_up; // made for the first record the index names
    if (!candidates) contents.emplace(catalogue.db().prepare("SELECT id, DSC FROM contents ORDER BY id"));
    RisingIds record_ids(catalogue.path(), "record"), contents_ids(catalogue.path(), "contents");
    const auto step_contents = [&] { return contents->step() && contents_ids.next(contents->int64(0)); };
    auto candidate = candidates ? candidates->begin() : std::vector<std::int64_t>::const_iterator();
    bool more = contents && step_contents();
    // The contents of record `id`, which comes after every record asked for before it.
    const auto contents_of = [&](std::int64_t id) -> std::string_view {
        if (candidates) {
            while (candidate != candidates->end() && *candidate < id)
                ++candidate;
            if (candidate == candidates->end() || *candidate != id) return std::string_view();
            if (!looked_up) looked_up.emplace(catalogue);
            return looked_up->read(id);
        }
        while (more && contents->int64(0) < id)
            more = step_contents();
        return more && contents->int64(0) == id ? contents->text(1) : std::string_view();
    };
    InViewOrder in_order(catalogue, view, search, visit);
    RecordTexts found;
    Row row;
    while (records.step()) {
        if (stopped()) return false;
        const std::int64_t id = records.int64(0);
        record_ids.next(id);
        const std::string_view dsc = contents_of(id);
        const bool fields = search.maybe_in_field(records.text(2)) || search.maybe_in_field(records.text(3));
        const bool lines = found.search_lines(search, dsc);
        std::span<const FoundText> texts;
        if (fields || lines) {
            rows::read_row(records, row);
            texts = found.texts(search, row, fields);
        }
        if (!in_order.swept(id, texts.empty() ? nullptr : &row, texts)) return false;
    }
    // The contents beyond the last record are swept too: an id out of order there means a record above was
    // paired with none. Those beyond the last selected record are not the selection's.
    while (more && view != ViewKind::Selection)
        more = step_contents();
    return !stopped() && in_order.finish();
}

} // namespace ktb
