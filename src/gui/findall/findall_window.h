#pragma once
// The Find all window: a window of its own beside the main window, not modal. The person types a text and
// chooses where to look; the search runs away from the window (BackgroundWork) as the person types, and the
// matches fill the table as they are found. A match double-clicked, or chosen with Enter, is shown in the
// main window.
#include "core/base/background_work.h"
#include "core/records/find_all.h"
#include "core/records/kept_catalogues.h"
#include "core/texts/language.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QTimer;

namespace ktb {

class FoundModel;
class FoundSortModel;
class Session;
class WindowPort;

class Tfrm_findall : public QWidget {
    Q_OBJECT
public:
    Tfrm_findall(Session& session, WindowPort& window);
    ~Tfrm_findall() override;

    // Shows the window in front, the text to search ready to be typed over.
    void present();

    // Starts the search of the text typed, stopping the one under way: on Enter, at the end of the pause
    // after typing, and when the place to look changes.
    void start_search();
    // Shows the match of a row of the table (as it is sorted) in the main window.
    void show_row(int row);
    // Shows the match of a row of the table in Browse: its record's medium, the entry of its line chosen.
    void show_row_in_browse(int row);
    // What shows a match in Browse: the record, and the contents line (-1 for a match in another field).
    void set_browse(std::function<void(std::int64_t id, std::int64_t line)> browse) {
        browse_ = std::move(browse);
    }
    void cmd_copyClick();
    void cmd_saveClick();
    void cmd_closeClick() { close(); }

    bool searching() const { return search_.running(); }
    // The text of the last search started, and how it ended; nothing while it runs or once it is stopped.
    const QString& searched() const { return searched_; }
    std::optional<FindAllEnd> end() const { return end_; }
    FoundModel& model() const { return *model_; }
    // How long the window waits after the last key typed before it searches.
    static constexpr int kPauseMs = 300;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void set_captions(Language lng);
    void show_status();
    void update_buttons();
    void text_edited();
    void found(std::vector<FoundBatch>&& batches);
    // The rows chosen in the table, in the order it shows them; every row when none is chosen and `all`.
    std::vector<int> chosen_rows(bool all) const;
    std::vector<SearchPlace> places() const;

    Session& session_;
    WindowPort& window_;
    QLabel* lbl_text_;
    QLineEdit* txt_text_;
    QGroupBox* grp_where_;
    QRadioButton* opt_this_;
    QRadioButton* opt_every_;
    QTableView* grd_found_;
    QLabel* lbl_status_;
    QPushButton* cmd_browse_;
    QPushButton* cmd_copy_;
    QPushButton* cmd_save_;
    QPushButton* cmd_close_;
    QTimer* pause_;
    FoundModel* model_;
    FoundSortModel* sorted_;

    // The last search: its text, what it could not search, and how it ended (nothing while it runs).
    QString searched_;
    std::vector<SkippedPlace> skipped_;
    std::optional<FindAllEnd> end_;
    bool placed_ = false;
    std::function<void(std::int64_t, std::int64_t)> browse_;
    // The catalogues searched, open from one search to the next while the window is shown; shared with the
    // search, which may end after the window has let it go.
    std::shared_ptr<KeptCatalogues> kept_;
    BackgroundWork<FoundBatch, FindAllEnd> search_; // last: stopped before anything it reports to goes
};

} // namespace ktb
