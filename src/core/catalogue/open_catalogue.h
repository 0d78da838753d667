#pragma once
// The one owner of the open catalogue: the catalogue file, the view the main window shows of it, and which
// view that is. It notices when another program changes the file and brings the view up to date by itself.
// Windows listen to it; nothing else opens the file.
#include "core/catalogue/query.h"

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace ktb {

class OpenCatalogue : public QObject {
    Q_OBJECT
public:
    // `busy_ms`: how long a catalogue it opens waits for another program that writes it.
    explicit OpenCatalogue(int busy_ms = sql::Patience{}.busy_ms, QObject* parent = nullptr);
    ~OpenCatalogue() override;

    bool isOpen() const { return catalogue_ != nullptr; }
    int busy_ms() const { return busy_ms_; }
    // The open catalogue; an error when none is open.
    Catalogue& catalogue() const;
    // The current view: its result set and cursor.
    Query& cursor() { return cursor_; }
    const Query& cursor() const { return cursor_; }

    // The folder of the open catalogue, ending with '/', and its name without extension; empty when none.
    QString cur_dir() const;
    QString cur_table() const;
    // True while the browsing view is the selection view.
    bool sel_view() const { return sel_view_; }
    // True while the single-record view is shown.
    bool single() const { return cursor_.active() && cursor_.kind() == ViewKind::Single; }

    // Makes the catalogue file `path` the open one, showing its full view in number order. The file is
    // checked and its view read before the catalogue open until then is let go, so a refused file changes
    // nothing.
    void open(const QString& path);
    // Creates the catalogue file `path` and opens it; a failure leaves no file behind.
    void create(const QString& path);

    void open_full_view(bool ordered);
    void open_selection_view();
    // Shows only the record `id`, the one the person sees, to edit or delete it.
    void open_single_view(std::int64_t id);
    // Editing one record alone. The single-record view of `id`; when another program deleted the record, an
    // error, with the browsing view shown again.
    void open_record(std::int64_t id);
    // The single-record view of `id`, in editing; on a failure the browsing view is shown again.
    void edit_record(std::int64_t id);
    // Hands what a scan saw to the record in editing: Post stores it with the record, Cancel drops it.
    void take_scan(ScannedMedium scan);
    // Back to the browsing view that was shown before: the selection view or the full view in number order.
    void leave_single_view();
    // Back to the browsing view, on the record of number `num` (or where it would stand).
    void leave_single_view_at(std::int64_t num);

    // How often the file is looked at for another program's change: a look costs a few microseconds.
    static constexpr std::chrono::milliseconds kWatchInterval{500};
    // Tells whether a command is running now (one that may be showing a box in the middle of its work): the
    // view then keeps still until it ends.
    void set_busy_test(std::function<bool()> busy) { busy_ = std::move(busy); }
    // When another program changed the file since the view was read, reads the browsing view again, on the
    // same record (or where its number would stand), with one announcement. Nothing moves while a record is
    // shown alone (in editing or being deleted) or a command runs: the view is read again when that ends.
    // The watch calls it; true when the view was read again.
    bool catch_up();

signals:
    // Another catalogue is now the open one.
    void opened();
    // Another view is shown (or, after a failure, none).
    void viewChanged();
    // Another program changed the file; the view shown now holds what it stored.
    void changedElsewhere();

private:
    // Makes a catalogue the open one once its full view is read.
    void take(std::unique_ptr<Catalogue> next);
    // Opens a view; the selection state follows the browsing views.
    void show(ViewKind kind, std::int64_t key = 0);
    // Takes note of the file's change count read before a view was read; true when another program changed
    // the file since the last note.
    bool note_version(std::int64_t version);
    // Reads the browsing view again where it stands.
    void reread();

    int busy_ms_;
    std::unique_ptr<Catalogue> catalogue_;
    Query cursor_;
    bool sel_view_ = false;
    std::optional<std::int64_t> seen_version_; // the file's change count when the view was read
    std::function<bool()> busy_;
    QTimer watch_;
};

} // namespace ktb
