#include "core/catalogue/open_catalogue.h"

#include "core/catalogue/goto_number.h"
#include "core/texts/localized_error.h"

#include <stdexcept>

namespace ktb {

OpenCatalogue::OpenCatalogue(int busy_ms, QObject* parent) : QObject(parent), busy_ms_(busy_ms) {}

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
    cursor_.open(*next, ViewKind::FullOrdered);
    catalogue_ = std::move(next);
    sel_view_ = false;
    emit opened();
    emit viewChanged();
}

void OpenCatalogue::show(ViewKind kind, std::int64_t key) {
    cursor_.open(catalogue(), kind, key);
    if (kind != ViewKind::Single) sel_view_ = kind == ViewKind::Selection;
    emit viewChanged();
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
    try {
        cursor_.edit();
    } catch (...) {
        leave_single_view();
        throw;
    }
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
