/*
 * Builds the main window, its menus and its record fields from constant tables and keeps them in
 * step with the session. Controls and menu items are found again by their object names, which tie
 * captions, handlers and layout together. own_enabled_ holds one flag for each menu item, and
 * update_enabled works out from these flags what is really usable. Signals of the session and of
 * its open catalogue drive the captions, the menus and the navigator. Quitting from the menu and
 * closing the window both go through quit_program, and ended_ records that it was carried through.
 */
#include "gui/app/main_window.h"

#include "core/catalogue/record.h"
#include "core/texts/localized_error.h"
#include "gui/app/main_texts.h"
#include "gui/session/session.h"
#include "gui/toolkit/captions.h"
#include "gui/toolkit/data_controls.h"
#include "gui/toolkit/designed_layout.h"
#include "gui/toolkit/gauge.h"
#include "gui/toolkit/navigator.h"
#include "gui/toolkit/progress.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

namespace ktb {

namespace {

// A row must come after the row of its parent: build_menus looks the parent up among the menus
// made so far and would otherwise call through a null pointer. For the same reason a row that is
// no submenu needs a parent.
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
    {"pdn_edit", "mnu_scannew", false, nullptr},
    {nullptr, "pdn_search", true, nullptr},
    {"pdn_search", "mnu_nav", true, nullptr},
    {"mnu_nav", "mnu_n1st", false, "Shift+Ctrl+F9"},
    {"mnu_nav", "mnu_npre", false, "Shift+Ctrl+F10"},
    {"mnu_nav", "mnu_nnxt", false, "Shift+Ctrl+F11"},
    {"mnu_nav", "mnu_nlst", false, "Shift+Ctrl+F12"},
    {"pdn_search", "mnu_number", false, "Ctrl+B"},
    {"pdn_search", "mnu_find", false, "Ctrl+F"},
    {"pdn_search", "mnu_next", false, "F3"},
    {"pdn_search", "mnu_findall", false, "Ctrl+Shift+F"},
    {"pdn_search", "mnu_browse", false, "Ctrl+Shift+B"},
    {"pdn_search", "mnu_medium", false, nullptr},
    {"pdn_search", "mnu_filter", true, nullptr},
    {"mnu_filter", "Mnu_define", false, "Ctrl+D"},
    {"mnu_filter", "mnu_all", false, "Ctrl+A"},
    {"pdn_search", "mnu_count", false, "Ctrl+C"},
    {"pdn_search", "mnu_round", false, nullptr},
    {nullptr, "pdn_tools", true, nullptr},
    {"pdn_tools", "mnu_verify", false, nullptr},
    {"pdn_tools", "mnu_duplicates", false, nullptr},
    {"pdn_tools", "mnu_copies", false, nullptr},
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

// follow_view switches these off while the catalogue's single() holds; pdn_hlp is left out and
// stays usable.
constexpr const char* kLockedMenus[] = {"pdn_file", "pdn_edit", "pdn_search", "pdn_tools"};
// set_catalogue_menus looks these names up without a check, so each must stand in kMenus.
// mnu_verify is listed rather than pdn_tools, which keeps the language choice within reach before
// a catalogue is open. pdn_edit and pdn_search are in kLockedMenus too and have one flag each, so
// the later of the two functions to run decides.
constexpr const char* kCatalogueMenus[] = {"mnu_set", "mnu_print", "pdn_edit", "pdn_search", "mnu_verify"};

struct FieldControl {
    const char* label;
    const char* edit;
    int field;
    int max_length;
    QPoint labelPlace; // the label fits its text
    QRect editPlace;
};

// The order counts: build_controls disables the first edit as the number, and its tab list takes
// the edits by index, 0 to 4.
constexpr FieldControl kFields[] = {
    {"lbl_num", "DBE_num", NUM, 0, {16, 56}, {97, 52, 64, 21}},
    {"lbl_bas", "DBE_bas", BAS, kBasLength, {16, 96}, {96, 96, 200, 21}},
    {"lbl_cat", "DBE_cat", CAT, kCatLength, {312, 96}, {392, 96, 100, 21}},
    {"lbl_cap", "DBE_cap", CAP, 0, {16, 128}, {96, 128, 105, 21}},
    {"lbl_dsp", "DBE_dsp", DSP, 0, {312, 128}, {392, 128, 97, 21}},
};

// The text a control is built with; apply_language, first called from FormCreate, then goes over
// the captions for the session's language.
QString design(const char* name) {
    return design_caption(main_window_captions(), name);
}

} // namespace

// The order of the steps matters. lay_out measures the filled menu bar and finds controls by name,
// so it follows both build steps; FormCreate switches menu items and sets captions, so they must
// exist by then. The signals are connected last, when there is a complete window for them to act
// on.
Tfrm_ktb16::Tfrm_ktb16(Session& session) : session_(session) {
    setObjectName(QStringLiteral("frm_ktb16"));
    build_controls();
    build_menus();
    lay_out();
    FormCreate();
    const Guard& guard = session_.guard();
    connect_guarded(guard, &session_, &Session::languageChanged, this, &Tfrm_ktb16::apply_language);
    // This names the session's own object, not a local one, so the lambda below can go on using it
    // after the constructor has returned.
    OpenCatalogue& oc = session_.catalogue();
    connect_guarded(guard, &oc, &OpenCatalogue::opened, this, [this, &oc] {
        set_wfile(oc.catalogue().path());
        set_catalogue_menus(true);
    });
    connect_guarded(guard, &oc, &OpenCatalogue::viewChanged, this, &Tfrm_ktb16::follow_view);
    // Made after build_controls has made the gauge it borrows, and before the callback that calls
    // it is installed.
    upgrading_ = std::make_unique<LentProgress>(*gge_process_);
    oc.set_upgrade_progress([this](std::int64_t done, std::int64_t total) { upgrading_->tell(done, total); });
}

// The callback installed by the constructor holds `this`, so an empty one has to replace it before
// the members are destroyed.
Tfrm_ktb16::~Tfrm_ktb16() {
    // The open catalogue outlives the window: it tells the gauge no more.
    session_.catalogue().set_upgrade_progress({});
}

void Tfrm_ktb16::build_controls() {
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);
    dts_file_ = new DataSource(session_.catalogue().cursor(), this);
    dts_file_->setObjectName(QStringLiteral("DTs_file"));

    lbl_wfile_ = make_label(client, "lbl_wfile", QString(), nullptr);
    QFont f = lbl_wfile_->font();
    f.setPointSize(10);
    lbl_wfile_->setFont(f);
    lbl_wfile_->move(16, 8);

    auto label = [&](const char* name, QPoint place, QWidget* buddy) {
        return make_label(client, name, design(name), buddy, place);
    };

    QList<QWidget*> order;
    // The edit is made before its label, because the label takes it as its buddy, the control its
    // access key leads to.
    for (const FieldControl& fc : kFields) {
        auto* edit = new DBEdit(*dts_file_, fc.field, fc.max_length, client);
        edit->setObjectName(QString::fromLatin1(fc.edit));
        edit->setGeometry(fc.editPlace);
        label(fc.label, fc.labelPlace, edit);
        order << edit;
    }
    order[0]->setEnabled(false); // the number is shown, never typed

    auto* memo = DBM_dsc_ = new DBMemo(*dts_file_, DSC, client);
    memo->setObjectName(QStringLiteral("DBM_dsc"));
    memo->setGeometry(96, 168, 393, 161);
    label("Lbl_dsc", {16, 176}, memo);

    DBn_file_ = new DBNavigator(session_.catalogue().cursor(), session_.guard(), client);
    DBn_file_->setObjectName(QStringLiteral("DBn_file"));
    DBn_file_->setGeometry(96, 344, 200, 33);
    DBn_file_->setClickHandler([this](NavButton b) { DBn_fileClick(b); });
    label("lbl_nav", {16, 352}, DBn_file_);

    gge_process_ = new ProgressGauge(client);
    gge_process_->setObjectName(QStringLiteral("gge_process"));
    gge_process_->setGeometry(320, 344, 201, 20);
    gge_process_->hide();

    auto* sel = new DBEdit(*dts_file_, SEL, 0, client);
    sel->setObjectName(QStringLiteral("DBE_sel"));
    sel->setGeometry(512, 184, 41, 24);
    sel->hide();

    // DBE_num, DBn_file, DBE_bas, DBE_cat, DBE_cap, DBE_dsp, DBM_dsc, DBE_sel
    const QList<QWidget*> tabs{order[0], DBn_file_, order[1], order[2], order[3], order[4], memo, sel};
    // Links neighbours in pairs: eight controls take seven calls, from DBE_num to DBn_file at i =
    // 0 up to DBM_dsc to DBE_sel at i = 6. The hidden DBE_sel has a place in the chain, but Tab
    // passes over it.
    for (qsizetype i = 0; i + 1 < tabs.size(); ++i)
        setTabOrder(tabs[i], tabs[i + 1]);
    // No menu item exists yet, so follow_view finds none to switch and just sets the navigator's
    // buttons. It must come after DBn_file_ is made.
    follow_view();
}

// Needs the menus in place, since an empty bar would give another height. With a bar 24 pixels
// high the designed client area is 566 by 420.
void Tfrm_ktb16::lay_out() {
    QWidget* client = centralWidget();
    // The designed client area is the window's designed size below the menu bar.
    auto* layout = new DesignedLayout(*client, {566, 444 - menuBar()->sizeHint().height()});
    layout->may_overflow(lbl_wfile_);
    // Room the person gives the window goes to the contents; what stands below it follows the bottom edge.
    layout->grow(DBM_dsc_, {0, 1, 0, 1});
    // These names must match the object names set in build_controls; findChild gives null for a
    // name it does not find.
    for (const char* below : {"lbl_nav", "DBn_file", "gge_process"})
        layout->grow(client->findChild<QWidget*>(QString::fromLatin1(below)), {0, 0, 1, 0});
    // DBE_sel starts at x 512, to the right of the memo, whose designed right edge is 96 + 393 =
    // 489, so it has to move when the memo widens.
    layout->grow(client->findChild<QWidget*>(QStringLiteral("DBE_sel")), {1, 0, 0, 0});
}

void Tfrm_ktb16::build_menus() {
    auto* bar = menuBar();
    bar->setObjectName(QStringLiteral("mnu_ktb"));
    QHash<QString, QMenu*> menus;
    for (const MenuItem& m : kMenus) {
        const QString name = QString::fromLatin1(m.name);
        const QString text = design(m.name);
        QAction* item = nullptr;
        if (m.submenu) {
            auto* sub = new QMenu(text, this);
            sub->setObjectName(name);
            menus.insert(name, sub);
            if (m.parent)
                menus.value(QString::fromLatin1(m.parent))->addMenu(sub);
            else
                bar->addMenu(sub);
            // A submenu is represented by its action, so that it gets a flag in own_enabled_ like
            // a plain item and can be switched off as a whole.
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
    // Handlers can be attached only after the loop, since on_menu finds items through
    // own_enabled_.
    on_menu("mnu_quit", [this] { quit_program(); });
    on_menu("mnu_us", [this] { session_.set_language(QStringLiteral("US")); });
    on_menu("mnu_fr", [this] { session_.set_language(QStringLiteral("FR")); });
}

// Starts without a catalogue: its menus and the navigator stay off until the `opened` signal
// switches them on.
void Tfrm_ktb16::FormCreate() {
    move(20, 2);
    resize(566, 444);
    set_catalogue_menus(false);
    apply_language(session_.language());
}

// A name that is not in kMenus throws, so a misspelt one shows when the handler is attached and
// not as an item that does nothing.
void Tfrm_ktb16::on_menu(const char* item, std::function<void()> handler) {
    QAction* a = action(QString::fromLatin1(item));
    if (!a) throw std::logic_error(std::string("no menu item ") + item);
    connect_guarded(session_.guard(), a, &QAction::triggered, this, std::move(handler));
}

void Tfrm_ktb16::on_navigator(std::function<void(NavButton)> handler) {
    navigator_handlers_.push_back(std::move(handler));
}

// Calls the handlers in the order they were added. end_edit_before_quitting calls this too, to
// report a Post or Cancel made without a click. A handler must not add another one from here, as
// the loop is walking the container.
void Tfrm_ktb16::DBn_fileClick(NavButton button) {
    for (const auto& h : navigator_handlers_)
        h(button);
}

// Compares names exactly, capitals included, and returns null when none fits. Just the items
// registered by build_menus are searched.
QAction* Tfrm_ktb16::action(const QString& name) const {
    for (auto it = own_enabled_.cbegin(); it != own_enabled_.cend(); ++it)
        if (it.key()->objectName() == name) return it.key();
    return nullptr;
}

QMenu* Tfrm_ktb16::menu(const QString& name) const {
    return findChild<QMenu*>(name);
}

QString Tfrm_ktb16::caption(const char* item) const {
    const QAction* a = action(QString::fromLatin1(item));
    return a ? a->text() : QString();
}

// Sets the item's own flag; under a disabled menu the item stays unusable until that menu is
// enabled again. An unknown name is ignored, unlike in on_menu.
void Tfrm_ktb16::set_item_enabled(const char* item, bool enabled) {
    if (QAction* a = action(QString::fromLatin1(item))) {
        own_enabled_[a] = enabled;
        update_enabled();
    }
}

// Answers with the effective state, not the item's own flag: mnu_find gives false while pdn_search
// is off, even if its own flag is true.
bool Tfrm_ktb16::item_enabled(const QString& name) const {
    const QAction* a = action(name);
    return a && a->isEnabled();
}

void Tfrm_ktb16::update_enabled() {
    // An item is usable only while it and every menu above it are enabled, so that its shortcut is dead too.
    std::function<void(QMenu*, bool)> apply = [&](QMenu* m, bool parentOn) {
        // With pdn_search off, `on` is false for mnu_filter and so for Mnu_define below it, and
        // Ctrl+D does nothing. The flags in own_enabled_ are only read here, so each item gets its
        // own state back once the menus above it are on. An action without a flag counts as
        // enabled.
        for (QAction* a : m->actions()) {
            const bool on = parentOn && own_enabled_.value(a, true);
            a->setEnabled(on);
            if (a->menu()) apply(a->menu(), on);
        }
    };
    // The bar is not a QMenu, so its top items are handled here and `apply` takes over from their
    // menus down.
    for (QAction* top : menuBar()->actions()) {
        const bool on = own_enabled_.value(top, true);
        top->setEnabled(on);
        if (top->menu()) apply(top->menu(), on);
    }
}

void Tfrm_ktb16::set_catalogue_menus(bool enabled) {
    for (const char* name : kCatalogueMenus)
        own_enabled_[action(QString::fromLatin1(name))] = enabled;
    update_enabled();
    findChild<QLabel*>(QStringLiteral("lbl_nav"))->setVisible(enabled);
    DBn_file_->setVisible(enabled);
}

// While single() holds, the navigator offers Post and Cancel alone and the locked menus are off,
// so the person has to finish there first. Otherwise the four moving buttons and the menus come
// back.
void Tfrm_ktb16::follow_view() {
    const bool single = session_.catalogue().single();
    for (const char* name : kLockedMenus)
        if (QAction* a = action(QString::fromLatin1(name))) own_enabled_[a] = !single;
    update_enabled();
    if (single)
        DBn_file_->setVisibleButtons({NavButton::Post, NavButton::Cancel});
    else
        DBn_file_->setVisibleButtons({NavButton::First, NavButton::Prior, NavButton::Next, NavButton::Last});
}

void Tfrm_ktb16::show_contents_match(std::int64_t line, qsizetype column, qsizetype length) {
    DBM_dsc_->show_match(line, column, length);
    DBM_dsc_->setFocus(Qt::OtherFocusReason);
}

// The opener is set by the FileCommands constructor, and a call before that throws. Going through
// it gives this path the same check for the old format and the same settings entry as File > Open.
void Tfrm_ktb16::open_catalogue(const QString& path) {
    if (!opener_) throw std::logic_error("no catalogue opener");
    opener_(path);
}

void Tfrm_ktb16::set_wfile(const QString& name) {
    // The label is placed by hand, so it has to be resized to the new text or a longer path would
    // be cut off.
    lbl_wfile_->setText(name);
    lbl_wfile_->adjustSize();
}

void Tfrm_ktb16::apply_language(Language lng) {
    setWindowTitle(QString::fromLatin1(kMainTitle));
    apply_captions(*this, main_window_captions(), lng);
    QStringList hints;
    for (const Caption& h : navigator_hints())
        if (const char* t = caption_in(h, lng)) hints << QString::fromUtf8(t);
    DBn_file_->setHints(hints);
}

// Returns true when quitting may go on, at once if no record is being edited.
bool Tfrm_ktb16::end_edit_before_quitting() {
    Query& q = session_.catalogue().cursor();
    if (!q.editing()) return true;
    const Language lng = session_.language();
    // The values are the places of the three buttons in the list given to `choose`: Save 0, Drop
    // 1, Back 2. Reordering one means reordering the other.
    enum Answer { Save, Drop, Back };
    const int answer = session_.dialogs().choose(
        words(kQuitWhileEditing, lng), Icon::Confirmation,
        {words(kSaveTheChanges, lng), words(kDropTheChanges, lng), words(kBackToTheEdit, lng)}, Back);
    // As the navigator's Post and Cancel do, so that the window is back to browsing should it stay open.
    if (answer == Save) {
        // Stored before the handlers hear of it: if post throws, they are not called and the quit
        // goes no further.
        q.post();
        DBn_fileClick(NavButton::Post);
        return true;
    }
    if (answer == Drop) {
        q.cancel();
        DBn_fileClick(NavButton::Cancel);
        return true;
    }
    return false;
}

// The record comes first, then the settings, and ended_ is set once nothing can hold the quit
// back. A return before that leaves the program running.
void Tfrm_ktb16::quit_program() {
    if (!end_edit_before_quitting()) return;
    try {
        write_cfg(session_.cfg_file(), session_.settings());
    } catch (const std::exception& e) {
        // The catalogue is stored already; only the settings would be lost, and the person decides.
        session_.dialogs().error(error_text(e, session_.language()));
        if (!session_.dialogs().message(session_.msg(Msg::quit_unsaved), Icon::Confirmation,
                                        Buttons::OkCancel))
            return;
        // Set before terminate, so that a close event arriving from then on is accepted without
        // asking again.
        ended_ = true;
        session_.terminate(1);
        return;
    }
    session_.dialogs().message(session_.msg(Msg::bye), Icon::Information, Buttons::Ok);
    ended_ = true;
    session_.terminate(1);
}

// ended_ is tested twice because quit_program may change it: it is still false when the person
// goes back to the edit or cancels, and the window then stays open.
void Tfrm_ktb16::closeEvent(QCloseEvent* event) {
    if (!ended_) session_.run([this] { quit_program(); });
    if (ended_)
        event->accept();
    else
        event->ignore();
}

} // namespace ktb
