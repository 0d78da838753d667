#pragma once
// The main window: the record's fields, the navigator, the menus, and the end of the program. It listens to
// the session: the language, the open catalogue and the view shown.
#include "core/texts/language.h"
#include "gui/session/window_port.h"

#include <QHash>
#include <QMainWindow>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;

namespace ktb {

class DBMemo;
class DBNavigator;
class DataSource;
class LentProgress;
class ProgressGauge;
class Session;

class Tfrm_ktb16 : public QMainWindow, public WindowPort {
    Q_OBJECT
public:
    explicit Tfrm_ktb16(Session& session);
    ~Tfrm_ktb16() override;

    // WindowPort
    void on_menu(const char* item, std::function<void()> handler) override;
    void set_item_enabled(const char* item, bool enabled) override;
    QString caption(const char* item) const override;
    void on_navigator(std::function<void(NavButton)> handler) override;
    QWidget& window() override { return *this; }
    ProgressGauge& gauge() override { return *gge_process_; }
    void show_contents_match(std::int64_t line, qsizetype column, qsizetype length) override;
    void open_catalogue(const QString& path) override;
    // What open_catalogue runs: File > Open's steps once a file is chosen.
    void set_catalogue_opener(std::function<void(const QString&)> opener) { opener_ = std::move(opener); }

    void set_catalogue_menus(bool enabled);
    // Shows the file name of the open catalogue; New and Open set it once the catalogue is open.
    void set_wfile(const QString& name);
    void quit_program();

    QAction* action(const QString& name) const;
    QMenu* menu(const QString& name) const;
    // True when a menu item can be chosen now: it and every menu above it are enabled.
    bool item_enabled(const QString& name) const;
    DBNavigator& navigator() const { return *DBn_file_; }
    DataSource& dts_file() const { return *dts_file_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void build_controls();
    void build_menus();
    void lay_out();
    void update_enabled();
    void apply_language(Language lng);
    // Follows the view shown: the menus lock and the navigator offers Post and Cancel while one record is
    // edited.
    void follow_view();
    void DBn_fileClick(NavButton button);
    // Before the program ends, a record in editing is stored or dropped as the person says. False when the
    // person goes back to the edit; a Post that fails throws, the record staying in editing.
    bool end_edit_before_quitting();

    Session& session_;
    DataSource* dts_file_ = nullptr;
    bool ended_ = false;
    std::vector<std::function<void(NavButton)>> navigator_handlers_;
    std::function<void(const QString&)> opener_;

    QLabel* lbl_wfile_ = nullptr;
    DBMemo* DBM_dsc_ = nullptr;
    DBNavigator* DBn_file_ = nullptr;
    ProgressGauge* gge_process_ = nullptr;
    // The gauge while the first change of a catalogue of an older layout builds what this one adds.
    std::unique_ptr<LentProgress> upgrading_;
    QHash<QAction*, bool> own_enabled_; // each item's own state; a disabled parent menu disables its items
};

} // namespace ktb
