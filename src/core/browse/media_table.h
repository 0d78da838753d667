#pragma once
// The media table kept up to date: every record of the open catalogue read away from the window's thread
// (BackgroundWork) through a connection of its own, and handed to the model in one go.
#include "core/base/background_work.h"
#include "core/browse/media_model.h"
#include "core/browse/medium_source.h"

#include <QObject>
#include <exception>
#include <functional>

namespace ktb {

class MediaTable : public QObject {
    Q_OBJECT
public:
    explicit MediaTable(QObject* parent = nullptr);
    ~MediaTable() override;

    MediaModel& model() { return model_; }
    const MediaModel& model() const { return model_; }
    MediaSortModel& sorted() { return sorted_; }
    const MediaSortModel& sorted() const { return sorted_; }
    void set_error_handler(std::function<void(std::exception_ptr)> handler) { error_ = std::move(handler); }

    // Reads every record of the catalogue file `path` again, and the stamp of record `watched` (the one whose
    // medium is shown, to tell whether it changed). A read under way gives way to it.
    void reload(const QString& path, std::optional<std::int64_t> watched = std::nullopt);
    // Empties the table.
    void clear();
    bool loading() const { return work_.running(); }

signals:
    // The rows are in; `watched` is the stamp of the record asked for.
    void loaded(std::optional<MediumStamp> watched);

private:
    struct Read {
        std::vector<MediaRow> rows;
        std::optional<MediumStamp> watched;
    };

    MediaModel model_;
    MediaSortModel sorted_;
    std::function<void(std::exception_ptr)> error_;
    BackgroundWork<std::monostate, Read> work_; // last: stopped before what its listeners touch goes
};

} // namespace ktb
