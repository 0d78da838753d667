#pragma once
// The Copies of a folder window (Tools > Copies of a folder...): a window of its own beside the main window,
// not modal. The person chooses a folder of this computer, whether its folders count, and where to look;
// Compare reads the catalogues and hashes the folder's files away from the window (BackgroundWork), with
// its progress, until it ends or Cancel stops it.
#include "core/base/background_work.h"
#include "core/copies/folder_copies.h"
#include "core/texts/language.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace ktb {

class FolderCopiesModel;
class ProgressGauge;
class Session;
class WindowPort;

class Tfrm_copies : public QWidget {
    Q_OBJECT
public:
    // What compares the folder with the catalogues, away from the window; tests put their own.
    using Finder = std::function<FolderCopies(const std::vector<QString>& catalogues,
                                              const std::string& folder, const FolderCopiesOptions& options,
                                              const std::atomic<bool>& stop, const FolderProgress& progress)>;

    Tfrm_copies(Session& session, WindowPort& window);
    ~Tfrm_copies() override;

    void set_finder(Finder finder) { finder_ = std::move(finder); }
    // Shows the window in front.
    void present();

    void cmd_browseClick();
    void cmd_goClick();
    void cmd_stopClick();
    void cmd_copyClick();
    void cmd_saveClick();
    void cmd_closeClick() { close(); }

    bool comparing() const { return compare_.running(); }
    FolderCopiesModel& model() const { return *model_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct Told {
        CopiesStep step = CopiesStep::Reading;
        std::int64_t done = 0, total = 0;
    };
    void set_captions(Language lng);
    void set_running(bool running);
    void show_status();
    void show_progress(const Told& told);
    std::vector<QString> places() const;

    Session& session_;
    WindowPort& window_;
    QLabel* lbl_folder_;
    QLineEdit* txt_folder_;
    QPushButton* cmd_browse_;
    QCheckBox* chk_recursive_;
    QGroupBox* grp_where_;
    QRadioButton* opt_this_;
    QRadioButton* opt_every_;
    QPushButton* cmd_go_;
    QPushButton* cmd_stop_;
    ProgressGauge* gge_process_;
    QTableView* grd_copies_;
    QLabel* lbl_status_;
    QPushButton* cmd_copy_;
    QPushButton* cmd_save_;
    QPushButton* cmd_close_;
    FolderCopiesModel* model_;
    Finder finder_ = folder_copies;
    std::optional<Told> told_; // where a comparison under way is
    bool compared_ = false;    // a comparison ended since the window was made
    bool placed_ = false;
    BackgroundWork<Told, FolderCopies> compare_; // last: stopped before anything it reports to goes
};

} // namespace ktb
