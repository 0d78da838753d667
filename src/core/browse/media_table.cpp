/*
 * Loads the media table on a background thread and hands the finished rows to the model back
 * through the done callback. reload opens its own read-only catalogue there, so the worker shares
 * no connection with the caller, and loaded is emitted once the rows are in.
 */
#include "core/browse/media_table.h"

namespace ktb {

MediaTable::MediaTable(QObject* parent) : QObject(parent) {
    sorted_.setSourceModel(&model_);
    // Sorted by number until the person chooses a column.
    sorted_.sort(MediaModel::Number, Qt::AscendingOrder);
}

MediaTable::~MediaTable() = default;

void MediaTable::reload(const QString& path, std::optional<std::int64_t> watched) {
    work_.start(
        [path, watched](BackgroundWork<std::monostate, Read>::Out& out) {
            const auto catalogue =
                Catalogue::open(path, Catalogue::Access::ReadOnly, sql::Patience{2000, &out.stop_flag()});
            Read read;
            // Spans both reads, so the stamp of the watched record belongs to the same state as
            // the rows.
            const sql::ReadTransaction snapshot(catalogue->db());
            read.rows = read_media(*catalogue);
            if (watched) read.watched = stamp_of(*catalogue, *watched);
            return read;
        },
        {.done =
             [this](Read read) {
                 // Also catches what a slot connected to loaded throws, and passes it to the error
                 // handler.
                 try {
                     model_.set_rows(std::move(read.rows));
                     emit loaded(read.watched);
                 } catch (...) {
                     if (error_) error_(std::current_exception());
                 }
             },
         .failed =
             [this](std::exception_ptr error) {
                 if (error_) error_(error);
             }});
}

void MediaTable::clear() {
    // Stopped first: the rows of a read still under way would otherwise fill the emptied table
    // again.
    work_.stop();
    model_.set_rows({});
}

} // namespace ktb
