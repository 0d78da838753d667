/*
 * Holds the rows of one view in memory and moves an index over them, while edits gather in a
 * buffer apart from the rows until they are posted. Moves first settle a pending edit, then change
 * the position, then announce; a failed store throws before the position changes, so the cursor
 * stays on the record in editing. The contents field is not taken from the row: it is read from
 * the catalogue on demand and cached under the record's id. Posting writes to the catalogue first
 * and then brings the row in memory into line.
 */
#include "core/catalogue/query.h"

#include "core/base/integer.h"
#include "core/catalogue/engine_error.h"

#include <algorithm>
#include <limits>

namespace ktb {

void Query::open(Catalogue& catalogue, ViewKind kind, std::int64_t key) {
    // Read before the members change, so a throw here leaves the old view whole.
    std::vector<Row> rows = catalogue.rows(kind, key);
    catalogue_ = &catalogue;
    kind_ = kind;
    key_ = key;
    load(std::move(rows));
}

void Query::load(std::vector<Row> rows) {
    rows_ = std::move(rows);
    pos_ = 0;
    eof_ = rows_.empty();
    state_ = State::Browse;
    changes_ = {};
    original_.reset();
    scan_.reset();
    contentsId_ = -1;
    contents_.clear();
    announce();
}

void Query::reopen() {
    requireActive();
    load(catalogue_->rows(kind_, key_));
}

void Query::close() noexcept {
    state_ = State::Inactive;
    catalogue_ = nullptr;
    rows_.clear();
    rows_.shrink_to_fit();
    pos_ = 0;
    eof_ = true;
    changes_ = {};
    original_.reset();
    scan_.reset();
    contentsId_ = -1;
    contents_.clear();
    announce();
}

void Query::requireActive() const {
    if (!active()) throw std::logic_error("Cannot perform this operation on a closed dataset");
}

// The active test comes first because close() keeps the kind, so live() alone could still say yes
// on a closed view.
void Query::requireLive(const char* what) const {
    requireActive();
    if (!live()) throw std::logic_error(std::string("Cannot ") + what + ": the view is read-only");
}

void Query::settle() {
    if (!editing()) return;
    // Sent before the changes are looked at, so text a listener sets in answer still counts as a
    // change. When post() follows, the signal goes out a second time.
    emit editEnding();
    // A new record is stored even with no field set, and a scan alone is enough to store an edited
    // one.
    if (state_ == State::Insert || scan_ ||
        std::any_of(changes_.begin(), changes_.end(), [](const auto& c) { return c.has_value(); }))
        post();
    else
        cancel();
}

void Query::first() {
    requireActive();
    settle();
    forgetContents();
    pos_ = 0;
    eof_ = rows_.empty();
    announce();
}

void Query::last() {
    requireActive();
    settle();
    forgetContents();
    // Counted after settle(), which may have added a row.
    pos_ = rows_.empty() ? 0 : recordCount() - 1;
    eof_ = true;
    announce();
}

void Query::next() {
    requireActive();
    settle();
    forgetContents();
    if (pos_ + 1 < recordCount()) {
        ++pos_;
        eof_ = false;
    } else {
        // The index stays on the last row and only the flag tells the end: with 3 rows at index 2,
        // next() keeps 2 and sets eof_.
        eof_ = true;
    }
    announce();
}

void Query::prior() {
    requireActive();
    settle();
    forgetContents();
    if (pos_ > 0) --pos_;
    eof_ = rows_.empty();
    announce();
}

void Query::moveTo(int pos) {
    requireActive();
    settle();
    forgetContents();
    // An empty view has no valid index, and the clamp below needs an upper bound of at least 0.
    if (rows_.empty()) return;
    pos_ = std::clamp(pos, 0, recordCount() - 1);
    eof_ = false;
    announce();
}

void Query::forgetContents() {
    // Each record shown reads its contents afresh, so what another program stored since shows too.
    contentsId_ = -1;
    contents_.clear();
}

// While a new record is being entered this is still the id of the row under the cursor, or 0 in an
// empty view.
std::int64_t Query::rowId() const {
    return rows_.empty() || !active() ? 0 : rows_[static_cast<std::size_t>(pos_)].id;
}

QString Query::text(int field) const {
    if (field < 0 || field >= kFieldCount) throw std::out_of_range("field index out of range");
    if (editing()) return buffer_[static_cast<std::size_t>(field)];
    if (!active() || rows_.empty()) return {};
    const Row& r = rows_[static_cast<std::size_t>(pos_)];
    if (field != DSC) return r.text(field);
    if (r.id != contentsId_) {
        contents_ = catalogue_->contents(r.id);
        // Noted only after the read succeeded, so a failed read is tried again at the next call.
        contentsId_ = r.id;
    }
    return contents_;
}

std::optional<std::int64_t> Query::number(int field) const {
    // In editing the typed text counts, not the row's stored number, so text that is no integer
    // gives nullopt.
    if (editing() || !is_integer_field(field))
        return parse_integer(text(field), std::numeric_limits<std::int64_t>::min(),
                             std::numeric_limits<std::int64_t>::max());
    if (!active() || rows_.empty()) return std::nullopt;
    return rows_[static_cast<std::size_t>(pos_)].integer(field);
}

std::int64_t Query::integer(int field) const {
    return number(field).value_or(0);
}

void Query::edit() {
    requireLive("edit");
    if (editing()) return;
    if (rows_.empty()) throw std::logic_error("Cannot edit: the view holds no record");
    const std::int64_t id = rows_[static_cast<std::size_t>(pos_)].id;
    // Kept as the state the edit started from; post() hands it to the catalogue along with the
    // changes.
    original_ = catalogue_->stored(id);
    if (!original_) throw EngineError(Msg::record_deleted, catalogue_->path());
    for (int i = 0; i < kFieldCount; ++i)
        buffer_[static_cast<std::size_t>(i)] = text(i);
    changes_ = {};
    scan_.reset();
    // Set after the buffer is filled: once in editing, text() would read the buffer itself instead
    // of the row.
    state_ = State::Edit;
    announce();
}

void Query::insert() {
    requireLive("insert");
    settle();
    for (auto& v : buffer_)
        v.clear();
    changes_ = {};
    original_.reset();
    scan_.reset();
    state_ = State::Insert;
    announce();
}

void Query::setText(int field, const QString& value) {
    if (!editing()) throw std::logic_error("Dataset not in edit or insert mode");
    if (field < 0 || field >= kFieldCount) throw std::out_of_range("field index out of range");
    auto& slot = buffer_[static_cast<std::size_t>(field)];
    // In a new record an equal value is noted too, so a field set to empty on purpose counts as
    // set. In an edit, going from A to B and back to A leaves the field marked as changed.
    if (slot == value && state_ == State::Edit) return;
    slot = value;
    changes_[static_cast<std::size_t>(field)] = value;
    announce();
}

void Query::attach_scan(ScannedMedium scan) {
    if (!editing()) throw std::logic_error("Dataset not in edit or insert mode");
    scan_ = std::move(scan);
}

void Query::refreshRow(int pos) {
    const std::vector<Row> fresh =
        catalogue_->rows(ViewKind::Single, rows_[static_cast<std::size_t>(pos)].id);
    // A record no longer found keeps its old row, so the index stays valid.
    if (!fresh.empty()) rows_[static_cast<std::size_t>(pos)] = fresh.front();
}

void Query::post() {
    if (!editing()) return;
    emit editEnding();
    if (state_ == State::Insert) {
        const std::int64_t id = catalogue_->insert(changes_, scan_ ? &*scan_ : nullptr);
        const std::vector<Row> stored = catalogue_->rows(ViewKind::Single, id);
        // The new row goes in at the cursor, which then stands on it without moving: at index 2,
        // the old row 2 becomes row 3.
        const auto at = rows_.begin() + (rows_.empty() ? 0 : pos_);
        rows_.insert(at, stored.empty() ? Row{id, {}, {}, {}, {}, {}, {}, {}} : stored.front());
        eof_ = false;
    } else {
        catalogue_->update(rows_[static_cast<std::size_t>(pos_)].id, *original_, changes_,
                           scan_ ? &*scan_ : nullptr);
        refreshRow(pos_);
    }
    // Makes text() read the contents again, since the cached ones may predate this store.
    contentsId_ = -1;
    changes_ = {};
    original_.reset();
    scan_.reset();
    state_ = State::Browse;
    announce();
}

void Query::cancel() {
    if (!editing()) return;
    if (state_ == State::Edit) {
        // Shows the record as it is stored now, which another program may have changed.
        try {
            refreshRow(pos_);
        } catch (const std::exception&) {
            // The row keeps what was read before; the edit is dropped all the same.
        }
    }
    changes_ = {};
    original_.reset();
    scan_.reset();
    state_ = State::Browse;
    announce();
}

void Query::remove() {
    requireLive("delete");
    // A new record has no row yet, so deleting it only drops the edit.
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    if (rows_.empty()) throw std::logic_error("Cannot delete: the view holds no record");
    catalogue_->remove(rows_[static_cast<std::size_t>(pos_)].id);
    state_ = State::Browse;
    changes_ = {};
    original_.reset();
    scan_.reset();
    rows_.erase(rows_.begin() + pos_);
    // The following row moves up under the cursor; after the last of 3 rows goes, index 2 becomes
    // 1.
    if (pos_ >= recordCount() && pos_ > 0) --pos_;
    eof_ = rows_.empty();
    contentsId_ = -1;
    announce();
}

} // namespace ktb
