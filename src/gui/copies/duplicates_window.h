#pragma once
// The Duplicates window (Tools > Duplicates...): a window of its own beside the main window, not modal. The
// person chooses where to look and the smallest size, and Find searches away from the window
// (BackgroundWork), with its progress, until it ends or Cancel stops it. A file double-clicked, or chosen
// with Enter, shows its record in the main window.
#include "core/base/background_work.h"
#include "core/copies/duplicates.h"
#include "core/texts/language.h"

#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace ktb {

class DuplicatesModel;
class ProgressGauge;
class Session;
class WindowPort;

class Tfrm_duplicates : public QWidget {
    Q_OBJECT
public:
    Tfrm_duplicates(Session& session, WindowPort& window);
    ~Tfrm_duplicates() override;

    // Shows the window in front.
    void present();

    void cmd_findClick();
    void cmd_stopClick();
    void cmd_copyClick();
    void cmd_saveClick();
    void cmd_closeClick() { close(); }
    // Shows the record of a row of the table in the main window.
    void show_row(int row);

    bool searching() const { return search_.running(); }
    DuplicatesModel& model() const { return *model_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Told {
        std::int64_t done = 0, total = 0;
    };
    void set_captions(Language lng);
    void set_running(bool running);
    void show_status();
    std::vector<QString> places() const;

    Session& session_;
    WindowPort& window_;
    QGroupBox* grp_where_;
    QRadioButton* opt_this_;
    QRadioButton* opt_every_;
    QLabel* lbl_minsize_;
    QLineEdit* txt_minsize_;
    QPushButton* cmd_find_;
    QPushButton* cmd_stop_;
    ProgressGauge* gge_process_;
    QTableView* grd_found_;
    QLabel* lbl_status_;
    QPushButton* cmd_copy_;
    QPushButton* cmd_save_;
    QPushButton* cmd_close_;
    DuplicatesModel* model_;
    bool placed_ = false;
    bool searched_ = false;                   // a search ended since the window was made
    BackgroundWork<Told, Duplicates> search_; // last: stopped before anything it reports to goes
};

} // namespace ktb
