#include "catalogue/views.h"

#include "catalogue/engine_error.h"
#include "toolkit/data_source.h"

namespace ktb {

std::int64_t record_number(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return 0;
    bool ok = false;
    const std::int64_t n = t.toLongLong(&ok);
    if (!ok) throw EngineError(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
    return n;
}

void Views::open(ViewKind kind, std::int64_t num) {
    qry_.close();
    try {
        qry_.open(state_.cur_dir, state_.cur_table, kind, num);
    } catch (...) {
        dts_.setQuery(&qry_); // the controls show the closed view, not a stale record
        throw;
    }
    dts_.setQuery(&qry_);
}

void Views::open_full_view(bool ordered) {
    open(ordered ? ViewKind::FullOrdered : ViewKind::FullUnordered);
    host_.show_navigator(false);
    state_.sel_view = false;
}

void Views::open_selection_view() {
    state_.sel_view = true;
    open(ViewKind::Selection);
    host_.close_filter_dialog();
    host_.show_navigator(false);
}

void Views::open_single_view(const QString& num) {
    // The number is read before the menus are locked, so a bad one cannot leave them locked.
    const std::int64_t n = record_number(num);
    host_.lock_menus(true);
    open(ViewKind::Single, n);
    host_.close_filter_dialog();
    host_.show_navigator(true);
}

void Views::leave_single_view() {
    host_.lock_menus(false);
    if (state_.sel_view)
        open_selection_view();
    else
        open_full_view(true);
}

} // namespace ktb
