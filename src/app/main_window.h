#pragma once
// The main window: the record's fields, the navigator, the menus, start-up and shutdown.
#include "app/texts.h"
#include "catalogue/catalogue_file.h"
#include "catalogue/new_open.h"
#include "catalogue/query.h"
#include "catalogue/views.h"
#include "settings/cfg_file.h"
#include "toolkit/data_source.h"
#include "toolkit/dialogs.h"
#include "toolkit/guarded.h"

#include <QHash>
#include <QMainWindow>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;

namespace ktb {

class DBEdit;
class DBMemo;
class DBNavigator;
class ProgressGauge;
class Tfrm_config;
class Tfrm_seekn;
class RecordCommands;
enum class NavButton;

struct ProgramOptions {
    QString exe_dir;                    // ends with '/'
    QString cfg_file;                   // the settings file
    std::function<void(int)> terminate; // ends the process with the given status
};

class Tfrm_ktb16 : public QMainWindow, public ViewHost, public CatalogueHost {
    Q_OBJECT
public:
    Tfrm_ktb16(Dialogs& dialogs, ProgramOptions options);
    ~Tfrm_ktb16() override;

    // The dialogs are created after the main window; they are handed over once they exist.
    void attach_dialogs(Tfrm_config& config, Tfrm_seekn& seekn);

    void set_catalogue_menus(bool enabled) override;
    void lock_menus(bool locked) override;
    void show_navigator(bool editing) override;
    void close_filter_dialog() override {}
    void set_wfile(const QString& name) override;
    void select_cfg_entry(const QString& path) override;

    void quit_program();
    void apply_language();
    void show_settings(bool existing);

    // Runs a handler through the guard, as every menu item and button does.
    bool run(const std::function<void()>& handler) { return guard_.run(handler); }

    const QString& exe_dir() const { return options_.exe_dir; }
    const QString& cfg_file() const { return options_.cfg_file; }
    const CatalogueState& catalogue() const { return state_; }
    Settings& settings() { return settings_; }
    const MessageCatalogue& messages() const { return msgs_; }
    Query& qry_file() { return qry_file_; }
    DataSource& dts_file() { return dts_file_; }
    Views& views() { return views_; }
    Dialogs& dialogs() { return dialogs_; }
    RecordCommands& records() { return *records_; }
    QAction* action(const QString& name) const;
    QMenu* menu(const QString& name) const;
    // Sets a menu item's own enabled state; it takes effect while its menus are enabled.
    void set_item_enabled(const QString& name, bool enabled);
    bool item_enabled(const QString& name) const;
    // The caption of a menu item as it shows now, access key mark included.
    QString caption(const QString& name) const;
    DBNavigator& navigator() const { return *DBn_file_; }
    ProgressGauge& gauge() const { return *gge_process_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void build_controls();
    void build_menus();
    void update_enabled();
    void set_caption(const char* component, const QString& text);
    void DBn_fileClick(NavButton button);
    void mnu_setClick() { show_settings(true); }
    void mnu_usClick();
    void mnu_frClick();

    Dialogs& dialogs_;
    Guard guard_;
    ProgramOptions options_;
    CatalogueState state_;
    Settings settings_;
    MessageCatalogue msgs_;
    Query qry_file_;
    DataSource dts_file_;
    TableFile dbf_file_;
    Views views_;
    CatalogueCommands files_;
    std::unique_ptr<RecordCommands> records_;
    Tfrm_config* frm_config_ = nullptr;
    bool ended_ = false;

    QLabel* lbl_wfile_ = nullptr;
    DBEdit* DBE_num_ = nullptr;
    DBNavigator* DBn_file_ = nullptr;
    ProgressGauge* gge_process_ = nullptr;
    QHash<QAction*, bool> own_enabled_; // each item's own state; a disabled parent menu disables its items
};

} // namespace ktb
