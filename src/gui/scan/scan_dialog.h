#pragma once
// The scan dialog: a volume, a folder, a disk image or an archive is chosen and walked into contents lines
// (scan mode), or only its capacity and available space are taken (calculate mode), into the record in
// editing; or walked into a new record, stored at once (new medium mode). What may take long (the walk, the
// check of a chosen file, the count of a medium's space) runs away from the window, Cancel ending it.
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
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;

namespace ktb {

class Session;
class Tfrm_changes;

class Tfrm_ktbrss : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Scan, Calculate, NewMedium };
    // Walks a medium from its root, away from the window, until `stop` is set.
    using Walker = std::function<WalkResult(const std::string& root, const std::atomic<bool>& stop,
                                            const FolderVisit&, const WalkOptions&)>;
    // Checks a file chosen as a medium, away from the window: throws the error the person reads.
    using FileCheck = std::function<void(const QString& file)>;

    Tfrm_ktbrss(Session& session, QWidget& parent);
    ~Tfrm_ktbrss() override;

    // Where the volumes, their space, the walk and the check of a file come from; tests put their own. Each
    // runs away from the window.
    void set_volume_system(VolumeSystem volumes) { volumes_ = std::move(volumes); }
    void set_walker(Walker walker) { walker_ = std::move(walker); }
    void set_file_check(FileCheck check) { check_file_ = std::move(check); }

    // Shows the dialog modally in `mode` at `place`, its title ending with the number `num` of the record in
    // editing, or of the record a new medium will take.
    void open_in(Mode mode, const QString& num, const QPoint& place);

    // True when the dialog last ended through Save or Calculate, false through Cancel.
    bool scan_saved = false;
    // The number of the record the last Save of a new medium added.
    std::int64_t added_number() const { return added_; }
    // A walk, a check of a file or a count of space is under way.
    bool scanning() const { return walk_.running() || check_.running() || space_.running(); }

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
    // Writes the capacity and the available space `space`, in the catalogue's unit, and the contents when
    // given, into the record in editing.
    void fill_capacity(const VolumeSpace& space, const std::string_view* contents = nullptr);

protected:
    // Escape and the window manager's close end the dialog as Cancel does.
    void reject() override;

private:
    void set_captions(Language lng);
    // The root of the entry chosen; "Other folder..." asks for a folder first. Nothing when none is chosen.
    std::optional<QString> current_root();
    void set_running(bool running);
    // Where a running walk is: the lines gathered, the folder it reads, the bytes read for the hashes.
    struct WalkProgress {
        std::size_t lines = 0;
        QString folder;
        std::uint64_t hashed = 0;
    };
    void show_progress(const WalkProgress& progress);
    // Once a scan has ended: the lines, the medium's label (or the file that is the medium), its files,
    // folders and their size.
    void show_scanned();
    // Before a scan, the label names the file that is the medium, when it is one.
    void show_medium();
    void show_where(const QString& text, const QString& hint = {});
    void scan_ended(WalkResult result);
    // A file chosen as the medium is read through before it is offered.
    void check_file(const QString& file);
    // Counts the space of the medium at `root`, then puts the values into the record in editing (or into a
    // new record), and ends the dialog as saved.
    void save_with_space(const QString& root, bool with_contents);
    void save_into_record(const VolumeSpace& space, bool with_contents);
    void save_new_medium(const VolumeSpace& space);
    // The closing message: the Part's, and the entries whose figures could not be read.
    QString closing_message(const QString& message) const;
    // After a scan: the other records that hold the medium scanned, said; what changed since the record's
    // last scan, compared away from the window.
    void tell_known_medium();
    void compare_with_last_scan();

    Session& session_;
    Mode mode_ = Mode::Scan;
    VolumeSystem volumes_;
    QString lines_text_, bytes_text_, reading_text_, counting_text_, totals_text_;

    // What the scan reads and gathers.
    QString dir_dirss_;     // the directory read last
    std::string mem_dirss_; // the contents lines, each followed by CR LF
    std::size_t lines_ = 0;
    ScannedMedium seen_;   // what the scans saw beside the lines: the medium and its entries
    bool scanned_ = false; // a scan has ended since the dialog opened
    std::int64_t added_ = 0;

    DriveBox* drv_dirss_;
    QCheckBox* chk_hash_;
    QPushButton* cmd_dirss_;
    QPushButton* cmd_calc_;
    QPushButton* cmd_save_;
    QPushButton* cnd_cancel_;
    QLabel* lbl_dirss_;
    Tfrm_changes* frm_changes_;
    std::optional<ScanChanges> changes_;
    Walker walker_ = walk_medium;
    FileCheck check_file_ = check_medium_file;
    // Last: they stop before the controls go.
    BackgroundWork<std::monostate, std::optional<ScanChanges>> diff_;
    BackgroundWork<WalkProgress, WalkResult> walk_;
    BackgroundWork<std::monostate, std::monostate> check_;
    BackgroundWork<std::monostate, VolumeSpace> space_;
};

} // namespace ktb
