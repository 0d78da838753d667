/*
 * Builds the main window from two tables, kMenus and kFields, and keeps its menus, language and
 * settings in step. The constructor creates the controls, then the menus, then reads the settings
 * and applies the language; attach_dialogs must follow before a record command can run. A menu
 * click goes through guard_ to files_, records_ or a method here. Enabled states are kept in
 * own_enabled_, and update_enabled turns them into what the person can use, so changes go to that
 * table first. Closing the window and the Quit item both end in quit_program, which saves the
 * settings.
 */
#include "app/main_window.h"

#include "records/record_commands.h"
#include "settings/config_dialog.h"
#include "toolkit/data_controls.h"
#include "toolkit/gauge.h"
#include "toolkit/navigator.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

namespace ktb {

namespace {

// One row of the menu tree. A submenu's row must stand before the rows naming it as parent,
// because build_menus looks the parent up among the menus already made; a plain item always needs
// a parent.
struct MenuItem {
    const char* parent; // nullptr for the menu bar
    const char* name;
    bool submenu;
    const char* shortcut;
};

// The menu bar in order; captions come from the texts table.
constexpr MenuItem kMenus[] = {
    {nullptr, "pdn_file", true, nullptr},
    {"pdn_file", "mnu_new", false, nullptr},
    {"pdn_file", "mnu_open", false, "Ctrl+F12"},
    {"pdn_file", "mnu_set", false, nullptr},
    {"pdn_file", "mnu_print", true, nullptr},
    {"mnu_print", "mnu_pge", false, nullptr},
    {"mnu_print", "mnu_pdt", false, nullptr},
    {"mnu_print", "mnu_tge", false, nullptr},
    {"mnu_print", "mnu_tdt", false, nullptr},
    {"pdn_file", "mnu_quit", false, nullptr},
    {nullptr, "pdn_edit", true, nullptr},
    {"pdn_edit", "mnu_add", false, nullptr},
    {"pdn_edit", "mnu_mod", false, nullptr},
    {"pdn_edit", "mnu_del", false, nullptr},
    {"pdn_edit", "mnu_calc", false, nullptr},
    {"pdn_edit", "mnu_scan", false, nullptr},
    {nullptr, "pdn_search", true, nullptr},
    {"pdn_search", "mnu_nav", true, nullptr},
    {"mnu_nav", "mnu_n1st", false, "Shift+Ctrl+F9"},
    {"mnu_nav", "mnu_npre", false, "Shift+Ctrl+F10"},
    {"mnu_nav", "mnu_nnxt", false, "Shift+Ctrl+F11"},
    {"mnu_nav", "mnu_nlst", false, "Shift+Ctrl+F12"},
    {"pdn_search", "mnu_number", false, "Ctrl+B"},
    {"pdn_search", "mnu_find", false, "Ctrl+F"},
    {"pdn_search", "mnu_next", false, "F3"},
    {"pdn_search", "mnu_filter", true, nullptr},
    {"mnu_filter", "Mnu_define", false, "Ctrl+D"},
    {"mnu_filter", "mnu_all", false, "Ctrl+A"},
    {"pdn_search", "mnu_count", false, "Ctrl+C"},
    {"pdn_search", "mnu_round", false, nullptr},
    {nullptr, "pdn_tools", true, nullptr},
    {"pdn_tools", "mnu_verify", false, nullptr},
    {"pdn_tools", "mnu_opt", true, nullptr},
    {"mnu_opt", "mnu_lng", true, nullptr},
    {"mnu_lng", "mnu_us", false, nullptr},
    {"mnu_lng", "mnu_fr", false, nullptr},
    {nullptr, "pdn_hlp", true, nullptr},
    {"pdn_hlp", "mnu_idx", false, "F1"},
    {"pdn_hlp", "mnu_abt", false, nullptr},
    {"pdn_hlp", "mnu_hpghtm", false, nullptr},
    {"pdn_hlp", "mnu_ktbhtm", false, nullptr},
    {"pdn_hlp", "mnu_mail", false, nullptr},
};

// Switched off by lock_menus. pdn_hlp is left out, so help stays reachable while the rest is
// locked.
constexpr const char* kLockedMenus[] = {"pdn_file", "pdn_edit", "pdn_search", "pdn_tools"};
// Usable only with a catalogue; mnu_new, mnu_open and mnu_quit stay on without one. pdn_edit and
// pdn_search are in kLockedMenus too and have one flag each, so the later call of lock_menus or
// set_catalogue_menus decides their state.
constexpr const char* kCatalogueMenus[] = {"mnu_set", "mnu_print", "pdn_edit", "pdn_search", "mnu_verify"};

struct FieldControl {
    const char* label;
    const char* edit;
    int field;
    QRect labelPlace; // width and height 0: fits its text
    QRect editPlace;
};

// The row order matters: build_controls takes the edits by position when it sets the tab order, so
// order[0] must stay DBE_num and order[1] DBE_bas.
constexpr FieldControl kFields[] = {
    {"lbl_num", "DBE_num", NUM, {16, 56, 0, 0}, {97, 52, 64, 21}},
    {"lbl_bas", "DBE_bas", BAS, {16, 96, 0, 0}, {96, 96, 200, 21}},
    {"lbl_cat", "DBE_cat", CAT, {312, 96, 0, 0}, {392, 96, 100, 21}},
    {"lbl_cap", "DBE_cap", CAP, {16, 128, 0, 0}, {96, 128, 105, 21}},
    {"lbl_dsp", "DBE_dsp", DSP, {312, 128, 0, 0}, {392, 128, 97, 21}},
};

} // namespace

// views_ and files_ are given references to members declared before them, so the declaration order
// in the class must be kept. The three build steps depend on each other as well: FormCreate
// switches menu items and the navigator, which must exist by then.
Tfrm_ktb16::Tfrm_ktb16(Dialogs& dialogs, ProgramOptions options)
    : dialogs_(dialogs), guard_(dialogs), options_(std::move(options)),
      views_(state_, qry_file_, dts_file_, *this), files_{dialogs_, msgs_, state_,          dbf_file_,
                                                          views_,   *this, options_.exe_dir} {
    setObjectName(QStringLiteral("frm_ktb16"));
    build_controls();
    build_menus();
    FormCreate();
}

// Defined here, where RecordCommands is a complete type, since the unique_ptr in the class needs
// that to delete it.
Tfrm_ktb16::~Tfrm_ktb16() = default;

void Tfrm_ktb16::build_controls() {
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);

    lbl_wfile_ = new QLabel(client);
    lbl_wfile_->setObjectName(QStringLiteral("lbl_wfile"));
    QFont f = lbl_wfile_->font();
    f.setPointSize(10);
    lbl_wfile_->setFont(f);
    lbl_wfile_->move(16, 8);

    QList<QWidget*> order;
    for (const FieldControl& fc : kFields) {
        auto* edit = new DBEdit(dts_file_, fc.field, client);
        edit->setObjectName(QString::fromLatin1(fc.edit));
        edit->setGeometry(fc.editPlace);
        auto* label = new QLabel(design_caption(main_window_captions(), fc.label), client);
        label->setObjectName(QString::fromLatin1(fc.label));
        label->move(fc.labelPlace.topLeft());
        // With a buddy set, the letter after & in the label's caption moves the focus to the edit.
        label->setBuddy(edit);
        label->adjustSize();
        order << edit;
    }
    DBE_num_ = client->findChild<DBEdit*>(QStringLiteral("DBE_num"));
    // The record number starts as display only, and Tab passes over it while it is disabled.
    DBE_num_->setEnabled(false);

    auto* memo = new DBMemo(dts_file_, DSC, client);
    memo->setObjectName(QStringLiteral("DBM_dsc"));
    memo->setGeometry(96, 168, 393, 161);
    auto* lblDsc = new QLabel(design_caption(main_window_captions(), "Lbl_dsc"), client);
    lblDsc->setObjectName(QStringLiteral("Lbl_dsc"));
    lblDsc->move(16, 176);
    lblDsc->setBuddy(memo);
    lblDsc->adjustSize();

    DBn_file_ = new DBNavigator(dts_file_, guard_, client);
    DBn_file_->setObjectName(QStringLiteral("DBn_file"));
    DBn_file_->setGeometry(96, 344, 200, 33);
    DBn_file_->setClickHandler([this](NavButton b) { DBn_fileClick(b); });
    auto* lblNav = new QLabel(design_caption(main_window_captions(), "lbl_nav"), client);
    lblNav->setObjectName(QStringLiteral("lbl_nav"));
    lblNav->move(16, 352);
    lblNav->setBuddy(DBn_file_);
    lblNav->adjustSize();

    gge_process_ = new ProgressGauge(client);
    gge_process_->setObjectName(QStringLiteral("gge_process"));
    gge_process_->setGeometry(320, 344, 201, 20);
    gge_process_->hide();

    auto* sel = new DBEdit(dts_file_, SEL, client);
    sel->setObjectName(QStringLiteral("DBE_sel"));
    sel->setGeometry(512, 184, 41, 24);
    sel->hide();

    // DBE_num, DBn_file, DBE_bas, DBE_cat, DBE_cap, DBE_dsp, DBM_dsc, DBE_sel
    const QList<QWidget*> tabs{order[0], DBn_file_, order[1], order[2], order[3], order[4], memo, sel};
    // Each pass links one widget to the next, so the eight widgets take seven passes, i from 0 to
    // 6; the bound i + 1 keeps tabs[i + 1] inside the list.
    for (qsizetype i = 0; i + 1 < tabs.size(); ++i)
        setTabOrder(tabs[i], tabs[i + 1]);
    show_navigator(false);
}

// Walks kMenus once, creating a QMenu for a submenu row and a QAction for a plain one, and enters
// both kinds in own_enabled_ under their object name. That is what lets action() find them for the
// connections below.
void Tfrm_ktb16::build_menus() {
    auto* bar = menuBar();
    bar->setObjectName(QStringLiteral("mnu_ktb"));
    QHash<QString, QMenu*> menus;
    for (const MenuItem& m : kMenus) {
        const QString name = QString::fromLatin1(m.name);
        const QString text = design_caption(main_window_captions(), m.name);
        QAction* item = nullptr;
        if (m.submenu) {
            auto* sub = new QMenu(text, this);
            sub->setObjectName(name);
            menus.insert(name, sub);
            if (m.parent)
                menus.value(QString::fromLatin1(m.parent))->addMenu(sub);
            else
                bar->addMenu(sub);
            // A submenu is represented by its menu action, so that it can be switched on and off
            // in the same way as a plain item.
            item = sub->menuAction();
        } else {
            item = menus.value(QString::fromLatin1(m.parent))->addAction(text);
            if (m.shortcut) item->setShortcut(QKeySequence(QString::fromLatin1(m.shortcut)));
            // Shortcuts reach the window even while the menu is closed.
            addAction(item);
        }
        item->setObjectName(name);
        own_enabled_.insert(item, true);
    }

    // The name must be a row of kMenus, as action() returns null for others. The handler runs
    // inside guard_, not directly from the signal.
    auto connectItem = [this](const char* name, std::function<void()> handler) {
        connect(action(QString::fromLatin1(name)), &QAction::triggered, this,
                [this, handler = std::move(handler)] { guard_.run(handler); });
    };
    connectItem("mnu_new", [this] { files_.mnu_newClick(); });
    connectItem("mnu_open", [this] { files_.mnu_openClick(); });
    connectItem("mnu_set", [this] { mnu_setClick(); });
    connectItem("mnu_quit", [this] { quit_program(); });
    connectItem("mnu_us", [this] { mnu_usClick(); });
    connectItem("mnu_fr", [this] { mnu_frClick(); });
    // records_ is read when the item is clicked, not when it is connected, so these connections
    // may be made before attach_dialogs fills it; the click itself needs it filled.
    connectItem("mnu_add", [this] { records_->mnu_addClick(); });
    connectItem("mnu_mod", [this] { records_->mnu_modClick(); });
    connectItem("mnu_del", [this] { records_->mnu_delClick(); });
    connectItem("mnu_n1st", [this] { records_->mnu_n1stClick(); });
    connectItem("mnu_npre", [this] { records_->mnu_npreClick(); });
    connectItem("mnu_nnxt", [this] { records_->mnu_nnxtClick(); });
    connectItem("mnu_nlst", [this] { records_->mnu_nlstClick(); });
    connectItem("mnu_number", [this] { records_->mnu_numberClick(); });
    connectItem("mnu_find", [this] { records_->mnu_findClick(); });
    connectItem("mnu_next", [this] { records_->mnu_nextClick(); });
    // There is nothing to repeat yet, so the item and its F3 key start switched off.
    set_item_enabled(QStringLiteral("mnu_next"), false);
}

// Creates the record commands, which need the seekn dialog and so cannot be made in the
// constructor.
void Tfrm_ktb16::attach_dialogs(Tfrm_config& config, Tfrm_seekn& seekn) {
    frm_config_ = &config;
    records_ = std::make_unique<RecordCommands>(*this, seekn);
}

// The settings are read before apply_language because they hold the language code. The catalogue
// menus start off, as no catalogue is open yet.
void Tfrm_ktb16::FormCreate() {
    move(20, 2);
    resize(566, 444);
    settings_ = read_cfg(options_.cfg_file);
    set_catalogue_menus(false);
    apply_language();
}

// Searches the tracked items by object name, submenus included; null when the name is unknown. The
// hash has no fixed order, so names must be unique.
QAction* Tfrm_ktb16::action(const QString& name) const {
    for (QAction* a : own_enabled_.keys())
        if (a->objectName() == name) return a;
    return nullptr;
}

QMenu* Tfrm_ktb16::menu(const QString& name) const {
    return findChild<QMenu*>(name);
}

QString Tfrm_ktb16::caption(const QString& name) const {
    const QAction* a = action(name);
    return a ? a->text() : QString();
}

// Stores the item's own flag and then works out the visible states again. An unknown name is
// ignored.
void Tfrm_ktb16::set_item_enabled(const QString& name, bool enabled) {
    if (QAction* a = action(name)) {
        own_enabled_[a] = enabled;
        update_enabled();
    }
}

// Tells the state in effect, so an item whose own flag is on still reports false under a disabled
// menu.
bool Tfrm_ktb16::item_enabled(const QString& name) const {
    const QAction* a = action(name);
    return a && a->isEnabled();
}

void Tfrm_ktb16::update_enabled() {
    // An item is usable only while it and every menu above it are enabled, so that its shortcut is dead too.
    std::function<void(QMenu*, bool)> apply = [&](QMenu* m, bool parentOn) {
        for (QAction* a : m->actions()) {
            // With pdn_search off, mnu_filter gets false && true = false and hands that false
            // down, so Ctrl+D of Mnu_define is dead too. The own flags stay untouched, and the old
            // states come back when pdn_search is switched on. Actions not in the table count as
            // on.
            const bool on = parentOn && own_enabled_.value(a, true);
            a->setEnabled(on);
            if (a->menu()) apply(a->menu(), on);
        }
    };
    for (QAction* top : menuBar()->actions()) {
        const bool on = own_enabled_.value(top, true);
        top->setEnabled(on);
        if (top->menu()) apply(top->menu(), on);
    }
}

// Sets all the flags first and updates the menus once. The navigator and its label are shown and
// hidden along with them.
void Tfrm_ktb16::set_catalogue_menus(bool enabled) {
    for (const char* name : kCatalogueMenus)
        own_enabled_[action(QString::fromLatin1(name))] = enabled;
    update_enabled();
    findChild<QLabel*>(QStringLiteral("lbl_nav"))->setVisible(enabled);
    DBn_file_->setVisible(enabled);
}

void Tfrm_ktb16::lock_menus(bool locked) {
    for (const char* name : kLockedMenus)
        own_enabled_[action(QString::fromLatin1(name))] = !locked;
    update_enabled();
}

// While a record is being edited only Post and Cancel are offered, so the person cannot move to
// another record from the navigator before ending the edit.
void Tfrm_ktb16::show_navigator(bool editing) {
    if (editing)
        DBn_file_->setVisibleButtons({NavButton::Post, NavButton::Cancel});
    else
        DBn_file_->setVisibleButtons({NavButton::First, NavButton::Prior, NavButton::Next, NavButton::Last});
}

void Tfrm_ktb16::set_wfile(const QString& name) {
    lbl_wfile_->setText(name);
    lbl_wfile_->adjustSize();
}

// A submenu's name fits both its QMenu and its menu action, so the menu is tried first; labels
// come last and are resized to the new text. A name that fits none is ignored.
void Tfrm_ktb16::set_caption(const char* component, const QString& text) {
    const QString name = QString::fromLatin1(component);
    if (QMenu* m = menu(name)) {
        m->setTitle(text);
    } else if (QAction* a = action(name)) {
        a->setText(text);
    } else if (auto* l = findChild<QLabel*>(name)) {
        l->setText(text);
        l->adjustSize();
    }
}

// Can be called again at any time after the menus are built; it replaces texts in place without
// rebuilding a control.
void Tfrm_ktb16::apply_language() {
    // The default is stored in the settings themselves, so quit_program writes it to the file.
    if (settings_.lng_code.isEmpty()) settings_.lng_code = QStringLiteral("US");
    setWindowTitle(QString::fromLatin1(kMainTitle));
    const QString& lng = settings_.lng_code;
    QStringList hints;
    msgs_.fill(lng);
    // A null text leaves the caption alone, which is how mnu_opt keeps "&Options" in both
    // languages.
    for (const Caption& c : main_window_captions())
        if (const char* t = text_in(c, lng)) set_caption(c.component, QString::fromUtf8(t));
    // Hints are matched to buttons by position. An empty text is still added and holds its place;
    // only a null one is dropped.
    for (const Text& h : navigator_hints())
        if (const char* t = text_in(h, lng)) hints << QString::fromUtf8(t);
    DBn_file_->setHints(hints);
}

// Takes effect at once, and is kept for the next start when quit_program saves the settings.
void Tfrm_ktb16::mnu_usClick() {
    settings_.lng_code = QStringLiteral("US");
    apply_language();
}

void Tfrm_ktb16::mnu_frClick() {
    settings_.lng_code = QStringLiteral("FR");
    apply_language();
}

// Entries are numbered from 1, since 0 means not found. A new path is appended, so the count after
// the push is its number, and its settings are then asked for; a known path is just made current.
void Tfrm_ktb16::select_cfg_entry(const QString& path) {
    if (const int found = find_cfg_entry(settings_, path)) {
        settings_.cfg_current = found;
        return;
    }
    settings_.cfg_entries.push_back(CfgEntry{path, 1, 0});
    settings_.cfg_current = settings_.cfg_count();
    show_settings(false);
}

void Tfrm_ktb16::show_settings(bool existing) {
    // The dialog is missing until attach_dialogs has run; until then the request does nothing.
    if (!frm_config_) return;
    frm_config_->show_settings(existing);
}

void Tfrm_ktb16::DBn_fileClick(NavButton button) {
    if (button == NavButton::Post || button == NavButton::Cancel) records_->end_single_edit();
}

// The settings are saved before the farewell message, so they are on their way to the file before
// the person answers it. ended_ is set only after both steps, and tells closeEvent not to run them
// again.
void Tfrm_ktb16::quit_program() {
    write_cfg(options_.cfg_file, settings_);
    dialogs_.message(msgs_[Msg::bye], Icon::Information, Buttons::Ok);
    ended_ = true;
    if (options_.terminate) options_.terminate(1);
}

// The first close request runs the same steps as the Quit item. If they did not reach the point
// where ended_ is set, the event is ignored and the window stays open.
void Tfrm_ktb16::closeEvent(QCloseEvent* event) {
    if (!ended_) guard_.run([this] { quit_program(); });
    if (ended_)
        event->accept();
    else
        event->ignore();
}

} // namespace ktb
