#include "core/catalogue/open_catalogue.h"

#include "core/catalogue/goto_number.h"
#include "core/texts/localized_error.h"

#include <stdexcept>

namespace ktb {

OpenCatalogue::OpenCatalogue(int busy_ms, QObject* parent) : QObject(parent), busy_ms_(busy_ms) {
    watch_.setInterval(kWatchInterval);
    connect(&watch_, &QTimer::timeout, this, [this] {
        try {
            catch_up();
        } catch (const std::exception&) {
            // Unasked, the watch says nothing: the person meets the error at the next command.
        }
    });
}

// The cursor lets go of the catalogue before the catalogue itself goes.
OpenCatalogue::~OpenCatalogue() {
    cursor_.close();
}

Catalogue& OpenCatalogue::catalogue() const {
    if (!catalogue_) throw std::logic_error("no catalogue is open");
    return *catalogue_;
}

QString OpenCatalogue::cur_dir() const {
    return catalogue_ ? catalogue_->dir() : QString();
}

QString OpenCatalogue::cur_table() const {
    return catalogue_ ? catalogue_->table() : QString();
}

void OpenCatalogue::open(const QString& path) {
    take(Catalogue::open(path, Catalogue::Access::ReadWrite, sql::Patience{busy_ms_}));
}

void OpenCatalogue::create(const QString& path) {
    take(Catalogue::create(path));
}

void OpenCatalogue::take(std::unique_ptr<Catalogue> next) {
    // Read before the view: a change made in between is seen at the next look.
    const std::int64_t version = next->db().pragmaInt("data_version");
    cursor_.open(*next, ViewKind::FullOrdered);
    catalogue_ = std::move(next);
    sel_view_ = false;
    seen_version_ = version;
    watch_.start();
    emit opened();
    emit viewChanged();
}

bool OpenCatalogue::note_version(std::int64_t version) {
    const bool changed = seen_version_ && *seen_version_ != version;
    seen_version_ = version;
    return changed;
}

void OpenCatalogue::show(ViewKind kind, std::int64_t key) {
    const std::int64_t version = catalogue().db().pragmaInt("data_version");
    cursor_.open(catalogue(), kind, key);
    if (kind != ViewKind::Single) sel_view_ = kind == ViewKind::Selection;
    const bool elsewhere = note_version(version);
    emit viewChanged();
    if (elsewhere) emit changedElsewhere();
}

bool OpenCatalogue::catch_up() {
    if (!catalogue_ || !cursor_.active() || cursor_.editing()) return false;
    if (cursor_.kind() != ViewKind::FullOrdered && cursor_.kind() != ViewKind::Selection) return false;
    if (busy_ && busy_()) return false;
    // Work the person did not ask for never waits for another program's lock: it tries again later.
    const sql::NoWait quick(catalogue_->db());
    const std::optional<std::int64_t> version = catalogue_->db().data_version_now();
    if (!version || version == seen_version_) return false;
    try {
        reread();
    } catch (const LocalizedError& e) {
        // A file taken meanwhile is read at the next look; a file that cannot be read is read again only
        // after its next change.
        if (e.key() != Msg::busy) seen_version_ = version;
        throw;
    }
    seen_version_ = version;
    emit changedElsewhere();
    return true;
}

void OpenCatalogue::reread() {
    const bool had_record = !cursor_.isEmpty();
    const std::int64_t id = cursor_.rowId();
    const std::int64_t num = cursor_.integer(NUM);
    const bool at_end = had_record && cursor_.eof();
    const DataSet::Batch once(cursor_);
    cursor_.reopen();
    if (!had_record) return;
    int at = -1;
    for (int i = 0; i < cursor_.recordCount() && at < 0; ++i)
        if (cursor_.row(i).id == id) at = i;
    if (at < 0) {
        // The record is gone: the one that now carries its number, or the next.
        goto_number(cursor_, num);
        return;
    }
    cursor_.moveTo(at);
    // A view at its end stays there while the record shown is still its last.
    if (at_end && at + 1 == cursor_.recordCount()) cursor_.last();
}

void OpenCatalogue::open_full_view(bool ordered) {
    show(ordered ? ViewKind::FullOrdered : ViewKind::FullUnordered);
}

void OpenCatalogue::open_selection_view() {
    show(ViewKind::Selection);
}

void OpenCatalogue::open_single_view(std::int64_t id) {
    show(ViewKind::Single, id);
}

void OpenCatalogue::open_record(std::int64_t id) {
    open_single_view(id);
    if (!cursor_.isEmpty()) return;
    leave_single_view();
    throw LocalizedError(Msg::record_deleted, catalogue().path());
}

void OpenCatalogue::edit_record(std::int64_t id) {
    open_record(id);
    // open_record() stays outside the try because it restores the browsing view itself when the
    // record is gone.
    try {
        cursor_.edit();
    } catch (...) {
        leave_single_view();
        throw;
    }
}

void OpenCatalogue::take_scan(ScannedMedium scan) {
    cursor_.attach_scan(std::move(scan));
}

void OpenCatalogue::leave_single_view() {
    try {
        if (sel_view_)
            open_selection_view();
        else
            open_full_view(true);
    } catch (...) {
        // No view rather than a locked window: the person reads the error and opens a view again.
        cursor_.close();
        emit viewChanged();
        throw;
    }
}

void OpenCatalogue::leave_single_view_at(std::int64_t num) {
    leave_single_view();
    goto_number(cursor_, num);
}

} // namespace ktb
