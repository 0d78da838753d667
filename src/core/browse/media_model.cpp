/*
 * Reads the records of a catalogue together with what their scans kept, holds them as a table, and
 * sorts and filters that table. read_media builds the rows, set_rows takes them in and tells the
 * views either of a full reset or of just the rows that differ, and cell turns a row into text.
 * MediaSortModel goes past the shown texts to the MediaRow values, so numbers and dates sort by
 * value. Both the text searched and the text typed are folded beforehand, which leaves the filter
 * a plain search per row.
 */
#include "core/browse/media_model.h"

#include "core/base/native_path.h"
#include "core/base/text_fold.h"
#include "core/browse/browse_words.h"
#include "core/browse/readable.h"
#include "core/browse/three_way.h"

namespace ktb {

namespace {

// Compares two texts with the ASCII letters folded, then as they are.
int compare_folded(const QString& a, const QString& b) {
    // Folded, "a" comes before "B", though its character code is the higher one. Texts that differ
    // in case alone are then told apart by their codes, "Disc" before "disc", so 0 means truly
    // equal.
    const int folded = fold_upper_ascii(a).compare(fold_upper_ascii(b));
    return folded != 0 ? folded : a.compare(b);
}

// An integer field: empty ones first, then the integers in their order, then texts another tool put there.
int compare_field(const Row& a, const Row& b, int field) {
    const auto &x = a.integer(field), &y = b.integer(field);
    const QString tx = x ? QString() : a.text(field), ty = y ? QString() : b.text(field);
    // Rank 0 is empty, 1 an integer, 2 other text. A column of "10", "n/a", "" and "9" sorts as
    // "", "9", "10", "n/a", where a comparison of texts would put "10" before "9".
    const int rank_x = x ? 1 : tx.isEmpty() ? 0 : 2, rank_y = y ? 1 : ty.isEmpty() ? 0 : 2;
    if (rank_x != rank_y) return rank_x < rank_y ? -1 : 1;
    // With equal ranks both sides hold an integer or neither does, so testing x is enough to read
    // y as well.
    if (x) return *x < *y ? -1 : *x > *y ? 1 : 0;
    return compare_folded(tx, ty);
}

} // namespace

std::vector<MediaRow> read_media(Catalogue& catalogue) {
    // Held over both queries, so the records and their scans come from the same state of the
    // catalogue even if another connection writes in between.
    const sql::ReadTransaction snapshot(catalogue.db());
    std::vector<MediaRow> out;
    std::vector<Row> rows = catalogue.rows(ViewKind::FullOrdered);
    std::unordered_map<std::int64_t, std::size_t> at;
    at.reserve(rows.size());
    out.reserve(rows.size());
    for (Row& r : rows) {
        // The size before the push is the place this row will take. The id has to be read here,
        // ahead of the move that gives the row away.
        at.emplace(r.id, out.size());
        MediaRow m;
        m.row = std::move(r);
        out.push_back(std::move(m));
    }
    if (catalogue.layout() < 2) return out;
    // The columns are read by position below, 0 to 7, so a change in this list must be followed
    // there.
    auto st = catalogue.prepared("SELECT record, label, files, folders, bytes, scanned, scanned_ns,"
                                 " edited OR prior_dsc IS NOT NULL FROM medium");
    while (st->step()) {
        const auto it = at.find(st->int64(0));
        // A scan whose record is not among the rows read has nowhere to go and is passed over.
        if (it == at.end()) continue;
        MediaRow& m = out[it->second];
        m.scanned = true;
        // Kept as the bytes stored; they are turned into text where the label is shown, sorted or
        // searched.
        m.label = std::string(st->blob(1));
        // Files plus folders: 120 and 8 give 128 entries.
        m.entries = st->int64(2) + st->int64(3);
        m.bytes = st->int64(4);
        // A scan without a stored time leaves scanned_at empty while scanned stays true, so the
        // two must be tested separately.
        if (const auto s = st->integer(5))
            m.scanned_at = Timestamp{*s, static_cast<std::uint32_t>(st->int64(6))};
        m.edited = st->int64(7) != 0;
    }
    // Comes after the loop over the scans, because the label is filled in there.
    for (MediaRow& m : out)
        // Separated by line feeds, which no text typed into the filter holds.
        m.searched = fold_upper_ascii(m.row.text(NUM) + u'\n' + m.row.bas + u'\n' + m.row.cat + u'\n' +
                                      path_from_native(QByteArrayView(m.label)));
    return out;
}

bool same_row(const MediaRow& a, const MediaRow& b) {
    // Compared as texts, so a value that is no integer counts as a change too.
    for (const int field : {NUM, BAS, CAT, CAP, DSP, SEL})
        if (a.row.text(field) != b.row.text(field)) return false;
    return a.row.id == b.row.id && a.scanned == b.scanned && a.label == b.label && a.entries == b.entries &&
           a.bytes == b.bytes && a.scanned_at == b.scanned_at && a.edited == b.edited;
}

void MediaModel::set_rows(std::vector<MediaRow> rows) {
    // The sizes are compared first, so the loop never reads past the shorter of the two lists.
    bool same = rows.size() == rows_.size();
    for (std::size_t i = 0; same && i < rows.size(); ++i)
        same = rows[i].row.id == rows_[i].row.id;
    // Other records or another order: everything is replaced and the map from id to row is made
    // again. On the other path the ids stand where they stood, so that map stays right untouched.
    if (!same) {
        beginResetModel();
        rows_ = std::move(rows);
        row_of_.clear();
        row_of_.reserve(rows_.size());
        for (std::size_t i = 0; i < rows_.size(); ++i)
            row_of_.emplace(rows_[i].row.id, static_cast<int>(i));
        endResetModel();
        return;
    }
    // Each run of changed rows told of once: a Post changes one row, and the order is not made again for the
    // others.
    std::vector<bool> changed(rows.size());
    // Has to be finished before rows_ is overwritten, since it needs the old and the new values
    // side by side.
    for (std::size_t i = 0; i < rows.size(); ++i)
        changed[i] = !same_row(rows[i], rows_[i]);
    rows_ = std::move(rows);
    // Changes of no, yes, yes, no, yes are told as two runs, rows 1 to 2 and row 4. The new rows
    // are already in place, so whoever listens reads the new values.
    for (std::size_t i = 0; i < changed.size();) {
        if (!changed[i]) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end + 1 < changed.size() && changed[end + 1])
            ++end;
        emit dataChanged(index(static_cast<int>(i), 0), index(static_cast<int>(end), ColumnCount - 1));
        i = end + 1;
    }
}

void MediaModel::set_in_view(const std::vector<std::int64_t>& ids) {
    in_view_ = std::unordered_set<std::int64_t>(ids.begin(), ids.end());
    // Before the first call every record counts as in view. Afterwards the list alone decides, and
    // an empty one puts all records out of view.
    all_in_view_ = false;
    // Naming the role lets a view see that the texts are unchanged. An empty table has no last row
    // to build an index from, so nothing is sent for it.
    if (!rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1), {InViewRole});
}

void MediaModel::set_language(Language lng) {
    lng_ = lng;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    if (!rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

int MediaModel::row_of(std::int64_t id) const {
    const auto it = row_of_.find(id);
    return it == row_of_.end() ? -1 : it->second;
}

bool MediaModel::in_view(int row) const {
    return all_in_view_ || in_view_.contains(at(row).row.id);
}

QString MediaModel::cell(int row, int column) const {
    const MediaRow& m = at(row);
    switch (column) {
    case Number:
        return m.row.text(NUM);
    case Files:
        return m.row.bas;
    case FileTypes:
        return m.row.cat;
    case Capacity:
        return m.row.text(CAP);
    case Available:
        return m.row.text(DSP);
    case Label:
        return path_from_native(QByteArrayView(m.label));
    case Entries:
        // Blank without a scan, rather than a count of zero that would read as a scan that found
        // nothing.
        return m.scanned ? readable_count(m.entries, lng_) : QString();
    case Size:
        return m.scanned ? readable_size(m.bytes, lng_) : QString();
    case Scanned:
        return m.scanned_at ? readable_time(*m.scanned_at) : QString();
    default:
        return {};
    }
}

int MediaModel::rowCount(const QModelIndex& parent) const {
    // Rows of a table have no children, so a valid parent has none to count.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int MediaModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant MediaModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const MediaRow& m = at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return cell(index.row(), index.column());
    case Qt::ToolTipRole:
        if (index.column() == Size && m.scanned) return exact_size(m.bytes, lng_);
        if (m.edited && (index.column() == Scanned || index.column() == Label))
            return words(kEditedAfterScan, lng_);
        return {};
    case Qt::TextAlignmentRole:
        switch (index.column()) {
        case Number:
        case Capacity:
        case Available:
        case Entries:
        case Size:
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        }
    case InViewRole:
        return in_view(index.row());
    default:
        return {};
    }
}

QVariant MediaModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return {};
    return words(media_headers()[static_cast<std::size_t>(section)], lng_);
}

void MediaSortModel::set_filter_text(const QString& text) {
    if (text == filter_) return;
    filter_ = text;
    // Folded once per change of the text instead of once for each row tested.
    folded_ = fold_upper_ascii(text);
    invalidateFilter();
}

bool MediaSortModel::filterAcceptsRow(int source_row, const QModelIndex&) const {
    if (folded_.isEmpty()) return true;
    // The cast is unchecked: the source model set on this proxy must be a MediaModel. The same
    // holds in lessThan.
    const auto& model = static_cast<const MediaModel&>(*sourceModel());
    return model.searched(source_row).contains(folded_);
}

bool MediaSortModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const auto& model = static_cast<const MediaModel&>(*sourceModel());
    const MediaRow &a = model.at(left.row()), &b = model.at(right.row());
    int c = 0;
    switch (left.column()) {
    case MediaModel::Number:
        c = compare_field(a.row, b.row, NUM);
        break;
    case MediaModel::Files:
        c = compare_folded(a.row.bas, b.row.bas);
        break;
    case MediaModel::FileTypes:
        c = compare_folded(a.row.cat, b.row.cat);
        break;
    case MediaModel::Capacity:
        c = compare_field(a.row, b.row, CAP);
        break;
    case MediaModel::Available:
        c = compare_field(a.row, b.row, DSP);
        break;
    case MediaModel::Label:
        // Compares the label as it is shown, not its stored bytes.
        c = compare_folded(model.cell(left.row(), MediaModel::Label),
                           model.cell(right.row(), MediaModel::Label));
        break;
    // A record without a scan comes before every scanned one.
    case MediaModel::Entries:
        // With -1 for no scan, a scan that found 0 entries still sorts after a record never
        // scanned.
        c = three_way(a.scanned ? a.entries : -1, b.scanned ? b.entries : -1);
        break;
    case MediaModel::Size:
        c = three_way(a.scanned ? a.bytes : -1, b.scanned ? b.bytes : -1);
        break;
    case MediaModel::Scanned:
        // False sorts before true, so records without a date come first. Two dates are compared by
        // seconds and then nanoseconds: (100, 5) comes before (100, 7).
        c = three_way(a.scanned_at.has_value(), b.scanned_at.has_value());
        if (c == 0 && a.scanned_at)
            c = three_way(std::pair(a.scanned_at->seconds, a.scanned_at->nanoseconds),
                          std::pair(b.scanned_at->seconds, b.scanned_at->nanoseconds));
        break;
    default:
        break;
    }
    // Equals keep the number order.
    return c != 0 ? c < 0 : left.row() < right.row();
}

} // namespace ktb
