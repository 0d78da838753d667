#pragma once
// The Browse window, beside the main window and not modal: every record of the open catalogue in a table, the
// chosen medium's folders as a tree, the entries of the folder chosen, and a picture of what fills it. It
// follows the main window both ways and keeps up with the open catalogue by itself; what it reads it reads
// away from the window's thread.
#include "core/browse/media_table.h"
#include "core/browse/medium_browser.h"
#include "core/texts/language.h"

#include <QWidget>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTableView;
class QTimer;
class QTreeView;

namespace ktb {

class Session;
class TreemapView;
class WindowPort;

class Tfrm_browse : public QWidget {
    Q_OBJECT
public:
    Tfrm_browse(Session& session, WindowPort& window);
    ~Tfrm_browse() override;

    // Shows the window in front, on the record the main window shows.
    void present();
    // Shows the window on record `id` of the open catalogue and, when `line` is one of its contents lines,
    // chooses the entry on it in its folder.
    void show_entry(std::int64_t id, std::int64_t line = -1);
    // The paths of the entries chosen, one a line, onto the clipboard.
    void cmd_copyClick();
    void cmd_closeClick() { close(); }

    MediaTable& media() { return media_; }
    MediumBrowser& medium() { return medium_; }
    // True while the table or the medium is read, or waits to be.
    bool reading() const { return media_.loading() || medium_.busy(); }
    // The default size: large enough for every pane, small enough for a screen of 1366 by 768.
    static constexpr QSize kDefaultSize{1040, 660};

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void set_captions(Language lng);
    void settle_panes();
    void fit_columns();
    void catalogue_opened();
    void view_changed();
    void reload();
    void media_loaded(const std::optional<MediumStamp>& watched);
    void follow_main();
    void media_row_changed(const QModelIndex& current);
    void move_main_to(std::int64_t id);
    void show_medium(std::int64_t id, std::int64_t line);
    void medium_shown();
    void folder_chosen(int node, int row);
    void tree_row_changed(const QModelIndex& current);
    void file_activated(const QModelIndex& index);
    void tile_clicked(int tile);
    void show_treemap();
    void show_status();
    void update_buttons();
    // The keys of the folders down to node `node` of the tree, from the root's first.
    std::vector<FolderKey> way_to(int node) const;
    // Makes record `id` the current row of the table; false when the table does not show it.
    bool choose_row(std::int64_t id);
    std::optional<std::int64_t> current_id() const;

    Session& session_;
    WindowPort& window_;
    QLineEdit* txt_filter_;
    QTableView* tbl_media_;
    QTreeView* tre_folders_;
    QTableView* tbl_files_;
    TreemapView* pic_usage_;
    QLabel* lbl_status_;
    QPushButton* cmd_copy_;
    QPushButton* cmd_close_;
    QSplitter* split_;
    QSplitter* panes_;
    QTimer* relayout_;
    FilesSortModel* files_sorted_;
    QString path_;           // the catalogue whose records the table holds
    bool following_ = false; // the table follows the main window: it does not move it back
    bool choosing_ = false;  // the tree follows the folder chosen
    bool stale_ = true;      // the table is to be read again when the window shows
    bool placed_ = false;
    std::optional<std::pair<std::int64_t, std::int64_t>> wanted_; // a record and a line to show once read
    MediaTable media_;
    MediumBrowser medium_; // last: its reads stop before anything they report to goes
};

} // namespace ktb
