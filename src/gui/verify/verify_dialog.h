#pragma once
// The verify dialog: which files of a chosen folder the records shown name, and on which medium; both lists
// can be printed.
#include "core/base/volumes.h"
#include "core/texts/language.h"
#include "core/verify/directory_match.h"

#include <QDialog>
#include <QFont>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTextEdit;

namespace ktb {

class DirectoryListBox;
class DriveBox;
class EntryList;
class ProgressGauge;
class Session;

class Tfrm_exist : public QDialog {
    Q_OBJECT
public:
    Tfrm_exist(Session& session, QWidget& parent);

    // Where the volumes of the drive box come from; tests put their own.
    void set_volume_system(VolumeSystem volumes) { volumes_ = std::move(volumes); }

    // Prepares the dialog at `place`, the folder lists read again, and shows it modally.
    void open_at(const QPoint& place);

    void drv_existChange();
    void dir_existChange();
    void cmd_goClick();
    void cmd_printClick();
    void cmd_returnClick();

    // The font the font dialog proposes next.
    const QFont& dlg_fnt() const { return dlg_fnt_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void set_captions(Language lng);
    // Moves the directory list to `folder`, then the file list follows.
    void open_folder(const QString& folder);
    // Reads the folder the directory list shows into the file list.
    void read_files();
    void show_path();

    Session& session_;
    VolumeSystem volumes_;
    QString started_in_; // the process's folder when the dialog was made: the lists stand there at first
    std::vector<std::string> files_; // the names fil_exist shows, as matched
    VerifyLists lists_;              // what lst_match and lst_fail show
    QFont dlg_fnt_;

    QLabel* lbl_exist_;
    DriveBox* drv_exist_;
    DirectoryListBox* dir_exist_;
    EntryList* fil_exist_;
    QTextEdit* mem_exist_;
    ProgressGauge* gge_process_;
    QPushButton* cmd_go_;
    QPushButton* cmd_print_;
    QPushButton* cmd_return_;
    EntryList* lst_match_;
    EntryList* lst_fail_;
    QCheckBox* chk_match_;
    QCheckBox* chk_fail_;
};

} // namespace ktb
