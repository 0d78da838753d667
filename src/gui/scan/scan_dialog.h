#pragma once
// The scan dialog: a volume, a folder, a disk image or an archive is chosen and walked into contents lines
// (scan mode), or only its capacity and available space are taken (calculate mode), into the record in
// editing.
#include "core/base/background_work.h"
#include "core/base/directory.h"
#include "core/copies/scan_changes.h"
#include "core/scan/medium.h"
#include "core/scan/walk.h"
#include "core/texts/language.h"
#include "gui/toolkit/drive_box.h"

#include <QDialog>
#include <QString>
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QLabel;
class QPushButton;

namespace ktb {

class Session;
class Tfrm_changes;

class Tfrm_ktbrss : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Scan, Calculate };
    // Walks a medium from its root, away from the window, until `stop` is set.
    using Walker =
        std::function<WalkResult(const std::string& root, const std::atomic<bool>& stop, const FolderVisit&)>;

    Tfrm_ktbrss(Session& session, QWidget& parent);
    ~Tfrm_ktbrss() override;

    // Where the volumes, their space and the walk come from; tests put their own.
    void set_volume_system(VolumeSystem volumes) { volumes_ = std::move(volumes); }
    void set_walker(Walker walker) { walker_ = std::move(walker); }

    // Shows the dialog modally in `mode` at `place`, its title ending with the number `num` of the record in
    // editing.
    void open_in(Mode mode, const QString& num, const QPoint& place);

    // True when the dialog last ended through Save or Calculate, false through Cancel.
    bool scan_saved = false;
    bool scanning() const { return walk_.running(); }

    void drv_dirssChange();
    void dir_dirssChange();
    void cmd_dirssClick();
    void cmd_saveClick();
    void cmd_calcClick();
    void cnd_cancelClick();
    // What changed since the record's last scan, once it is known after a scan.
    const std::optional<ScanChanges>& changes() const { return changes_; }
    bool comparing() const { return diff_.running(); }
    Tfrm_changes& changes_box() const { return *frm_changes_; }
    // Empties what a scan gathered: the directory read last and the contents lines.
    void reset_scan_dialog();
    // Writes the capacity and the available space of the volume at `root`, in the catalogue's unit, and the
    // contents when given, into the record in editing.
    void fill_capacity(const QString& root, const std::string_view* contents = nullptr);

protected:
    // Escape and the window manager's close end the dialog as Cancel does.
    void reject() override;

private:
    void set_captions(Language lng);
    // The root of the entry chosen; "Other folder..." asks for a folder first. Nothing when none is chosen.
    std::optional<QString> current_root();
    void set_running(bool running);
    void show_progress(std::size_t lines, const QString& folder);
    // Where a running walk is: the lines gathered, and the folder it reads.
    struct WalkProgress {
        std::size_t lines = 0;
        QString folder;
    };
    // Before a scan, the label names the file that is the medium, when it is one.
    void show_medium();
    void show_where(const QString& text, const QString& hint = {});
    void scan_ended(WalkResult result);
    // Puts the values into the record in editing, stores nothing, and ends the dialog as saved.
    void save_into_record(const QString& root, bool with_contents);
    // After a scan: the other records that hold the medium scanned, said; what changed since the record's
    // last scan, compared away from the window.
    void tell_known_medium();
    void compare_with_last_scan();

    Session& session_;
    Mode mode_ = Mode::Scan;
    VolumeSystem volumes_;
    QString lines_text_;

    // What the scan reads and gathers.
    QString dir_dirss_;     // the directory read last
    std::string mem_dirss_; // the contents lines, each followed by CR LF
    std::size_t lines_ = 0;
    ScannedMedium seen_;   // what the scans saw beside the lines: the medium and its entries
    bool scanned_ = false; // a scan has ended since the dialog opened

    DriveBox* drv_dirss_;
    QPushButton* cmd_dirss_;
    QPushButton* cmd_calc_;
    QPushButton* cmd_save_;
    QPushButton* cnd_cancel_;
    QLabel* lbl_dirss_;
    Tfrm_changes* frm_changes_;
    std::optional<ScanChanges> changes_;
    Walker walker_ = walk_medium;
    BackgroundWork<std::monostate, std::optional<ScanChanges>> diff_;
    BackgroundWork<WalkProgress, WalkResult> walk_; // last: it stops before the controls go
};

} // namespace ktb
