/*
 * Runs one search for duplicate files at a time and shows its groups in a table. cmd_findClick
 * reads the size and the catalogues, empties the model and starts search_; progress comes back to
 * the gauge, and the end of the search fills the model or rethrows its error. set_running switches
 * the controls between searching and resting, and show_status writes the status text from search_,
 * searched_ and the model, so a change of these has to be followed by both. Copying, saving and
 * showing a record use the result and places kept in the model, not the present choice.
 */
#include "gui/copies/duplicates_window.h"

#include "core/base/integer.h"
#include "core/texts/localized_error.h"
#include "gui/copies/copies_status.h"
#include "gui/copies/copies_table.h"
#include "gui/copies/duplicates_model.h"
#include "gui/findall/show_found.h"
#include "gui/session/session.h"
#include "gui/session/window_port.h"
#include "gui/toolkit/captions.h"
#include "gui/toolkit/gauge.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>
#include <limits>

namespace ktb {

namespace {

// Each button and label with an access key of its own in each language.
constexpr Caption kCaptions[] = {
    {"frm_duplicates", "Duplicates", "Doublons", "Duplicates"},
    {"grp_where", "Look in", "Chercher dans", "Look in"},
    {"opt_this", "T&his catalogue", "Ce c&atalogue", "T&his catalogue"},
    {"opt_every", "&Every catalogue", "Tous les cata&logues", "&Every catalogue"},
    {"lbl_minsize", "&Minimum size (bytes):", "Taille &minimale (octets):", "&Minimum size (bytes):"},
    {"cmd_find", "&Find", "&Rechercher", "&Find"},
    {"cmd_stop", "Ca&ncel", "A&nnuler", "Ca&ncel"},
    {"cmd_copy", "&Copy", "&Copier", "&Copy"},
    {"cmd_save", "&Save...", "&Enregistrer...", "&Save..."},
    {"cmd_close", "Cl&ose", "&Fermer", "Cl&ose"},
};

constexpr Words kSearching = {"Searching... ", "Recherche en cours... "};
constexpr Words kGroup = {"%1 group of copies", "%1 groupe de copies"};
constexpr Words kGroups = {"%1 groups of copies", "%1 groupes de copies"};
constexpr Words kFound = {", %1 files, %2 bytes beyond one copy of each",
                          ", %1 fichiers, %2 octets au-delà d'une copie de chacun"};
constexpr Words kNone = {"No file is held by two records", "Aucun fichier n'est sur deux enregistrements"};

// The columns of the CSV file: those of ktb duplicates --format csv.
const std::vector<int> kCsvColumns = {DuplicatesModel::Group,  DuplicatesModel::Basis,
                                      DuplicatesModel::Size,   DuplicatesModel::Catalogue,
                                      DuplicatesModel::Number, DuplicatesModel::Path};
// Matched to kCsvColumns by position: a column added to one needs its name in the other.
const QStringList kCsvHeader = {"group", "basis", "size", "catalogue", "NUM", "path"};

QString design(const char* name) {
    return design_caption(kCaptions, name);
}

} // namespace

// The main window is the parent, so this window goes with it, while Qt::Window keeps it a window
// of its own. The captions and the first set_running come last, as they use the model, the table
// and the buttons made before.
Tfrm_duplicates::Tfrm_duplicates(Session& session, WindowPort& window)
    : QWidget(&window.window(), Qt::Window), session_(session), window_(window) {
    setObjectName(QStringLiteral("frm_duplicates"));
    setWindowTitle(design("frm_duplicates"));
    resize(820, 500);

    grp_where_ = new QGroupBox(design("grp_where"), this);
    grp_where_->setObjectName(QStringLiteral("grp_where"));
    opt_this_ = new QRadioButton(design("opt_this"), grp_where_);
    opt_this_->setObjectName(QStringLiteral("opt_this"));
    opt_every_ = new QRadioButton(design("opt_every"), grp_where_);
    opt_every_->setObjectName(QStringLiteral("opt_every"));
    opt_this_->setChecked(true);

    txt_minsize_ = new QLineEdit(QStringLiteral("1"), this);
    txt_minsize_->setObjectName(QStringLiteral("txt_minsize"));
    lbl_minsize_ = make_label(this, "lbl_minsize", design("lbl_minsize"), txt_minsize_);
    cmd_find_ = make_button(this, "cmd_find", design("cmd_find"), {});
    cmd_stop_ = make_button(this, "cmd_stop", design("cmd_stop"), {});
    gge_process_ = new ProgressGauge(this);
    gge_process_->setObjectName(QStringLiteral("gge_process"));
    // Its room stays while it is hidden, so that nothing moves when a search starts.
    QSizePolicy keep = gge_process_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    gge_process_->setSizePolicy(keep);
    gge_process_->hide();

    model_ = new DuplicatesModel(this);
    grd_found_ = new QTableView(this);
    grd_found_->setObjectName(QStringLiteral("grd_found"));
    // Has to come before selectionModel() is used below: setting a model gives the view a new
    // selection model.
    grd_found_->setModel(model_);
    grd_found_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grd_found_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grd_found_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grd_found_->setWordWrap(false);
    grd_found_->verticalHeader()->hide();
    // Rows of one height: millions of them are laid out without measuring each.
    grd_found_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grd_found_->verticalHeader()->setDefaultSectionSize(grd_found_->fontMetrics().height() + 6);
    grd_found_->horizontalHeader()->setStretchLastSection(true);
    grd_found_->installEventFilter(this);
    // Path, the last column, is not here: it stretches over the room left.
    for (const auto& [column, width] : {std::pair{0, 60}, {1, 100}, {2, 90}, {3, 110}, {4, 60}, {5, 140}})
        grd_found_->setColumnWidth(column, width);

    lbl_status_ = make_label(this, "lbl_status", QString(), nullptr);
    lbl_status_->setWordWrap(true);
    // File names and error texts may hold < or &, which must show as they are.
    lbl_status_->setTextFormat(Qt::PlainText);
    lbl_status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    cmd_copy_ = make_button(this, "cmd_copy", design("cmd_copy"), {});
    cmd_save_ = make_button(this, "cmd_save", design("cmd_save"), {});
    cmd_close_ = make_button(this, "cmd_close", design("cmd_close"), {});

    auto* where = new QHBoxLayout(grp_where_);
    where->addWidget(opt_this_);
    where->addWidget(opt_every_);
    where->addStretch(1);
    auto* ask = new QHBoxLayout;
    ask->addWidget(grp_where_, 1);
    ask->addWidget(lbl_minsize_);
    ask->addWidget(txt_minsize_);
    ask->addWidget(cmd_find_);
    ask->addWidget(cmd_stop_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(gge_process_, 1);
    buttons->addStretch(1);
    buttons->addWidget(cmd_copy_);
    buttons->addWidget(cmd_save_);
    buttons->addSpacing(16);
    buttons->addWidget(cmd_close_);
    auto* page = new QVBoxLayout(this);
    page->addLayout(ask);
    page->addWidget(grd_found_, 1);
    page->addWidget(lbl_status_);
    page->addLayout(buttons);

    setTabOrder(opt_this_, opt_every_);
    setTabOrder(opt_every_, txt_minsize_);
    setTabOrder(txt_minsize_, cmd_find_);
    setTabOrder(cmd_find_, cmd_stop_);
    setTabOrder(cmd_stop_, grd_found_);
    setTabOrder(grd_found_, cmd_copy_);
    setTabOrder(cmd_copy_, cmd_save_);
    setTabOrder(cmd_save_, cmd_close_);

    const Guard& guard = session_.guard();
    connect_guarded(guard, cmd_find_, &QPushButton::clicked, this, &Tfrm_duplicates::cmd_findClick);
    connect_guarded(guard, txt_minsize_, &QLineEdit::returnPressed, this, &Tfrm_duplicates::cmd_findClick);
    connect_guarded(guard, cmd_stop_, &QPushButton::clicked, this, &Tfrm_duplicates::cmd_stopClick);
    connect_guarded(guard, cmd_copy_, &QPushButton::clicked, this, &Tfrm_duplicates::cmd_copyClick);
    connect_guarded(guard, cmd_save_, &QPushButton::clicked, this, &Tfrm_duplicates::cmd_saveClick);
    connect_guarded(guard, cmd_close_, &QPushButton::clicked, this, &Tfrm_duplicates::cmd_closeClick);
    connect_guarded(guard, grd_found_, &QTableView::doubleClicked, this,
                    [this](const QModelIndex& index) { show_row(index.row()); });
    auto* copy = new QAction(grd_found_);
    copy->setShortcut(QKeySequence::Copy);
    // Only while the table has the focus, so that Ctrl+C in the size box or on the status text
    // still copies that text.
    copy->setShortcutContext(Qt::WidgetShortcut);
    grd_found_->addAction(copy);
    connect_guarded(guard, copy, &QAction::triggered, this, &Tfrm_duplicates::cmd_copyClick);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect_guarded(guard, escape, &QShortcut::activated, this, &Tfrm_duplicates::cmd_closeClick);
    // Copy is enabled only with rows chosen, so each change of the selection has it set again.
    connect_guarded(guard, grd_found_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                    [this] { set_running(searching()); });

    set_captions(session_.language());
    connect_guarded(guard, &session_, &Session::languageChanged, this, &Tfrm_duplicates::set_captions);
    set_running(false);
}

// The widgets and the model are children, deleted by QWidget's destructor, which runs after
// search_ is gone.
Tfrm_duplicates::~Tfrm_duplicates() = default;

void Tfrm_duplicates::set_captions(Language lng) {
    apply_captions(*this, kCaptions, lng);
    model_->set_language(lng);
    show_status();
}

void Tfrm_duplicates::present() {
    // Placed beside the main window the first time only: with that at (100, 100), this goes to
    // (160, 140). Later it stays where the person put it.
    if (!placed_) {
        move(parentWidget()->pos() + QPoint(60, 40));
        placed_ = true;
    }
    const bool open = session_.catalogue().isOpen();
    opt_this_->setEnabled(open);
    // With nothing open, the other choice would make places() return an empty list.
    if (!open) opt_every_->setChecked(true);
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    cmd_find_->setFocus();
}

std::vector<QString> Tfrm_duplicates::places() const {
    return catalogues_to_search(session_, opt_every_->isChecked());
}

void Tfrm_duplicates::set_running(bool running) {
    for (QWidget* w : std::initializer_list<QWidget*>{grp_where_, txt_minsize_, cmd_find_})
        w->setEnabled(!running);
    cmd_stop_->setEnabled(running);
    gge_process_->setVisible(running);
    // Copy needs chosen rows, Save only rows: without a choice cmd_saveClick takes them all.
    cmd_copy_->setEnabled(!running && grd_found_->selectionModel()->hasSelection());
    cmd_save_->setEnabled(!running && model_->files() > 0);
    // Find is disabled by now and cannot hold the focus; this button had to be enabled first to
    // take it.
    if (running) cmd_stop_->setFocus();
}

// Reads and checks the size before it clears the model, so a size refused leaves the last result
// in the table. The searching() test keeps a second call from starting over a running search.
void Tfrm_duplicates::cmd_findClick() {
    if (searching()) return;
    DuplicatesOptions options;
    // A size that is no number is said, and nothing starts.
    options.min_size =
        require_integer(txt_minsize_->text().trimmed(), 0, std::numeric_limits<std::int64_t>::max());
    // One list for the search and for its result: the places in the result count into it, and the
    // open catalogue or the settings may change before the search ends.
    std::vector<QString> where = places();
    model_->clear();
    searched_ = false;
    gge_process_->setProgress(0);
    set_running(true);
    using Search = BackgroundWork<Told, Duplicates>;
    // The first function runs away from the window, so it takes copies and touches no widget; it
    // reports through `out` and passes on the stop flag.
    search_.start(
        [where, options](Search::Out& out) {
            return find_duplicates(where, options, out.stop_flag(),
                                   [&](std::int64_t done, std::int64_t total) {
                                       out.put(Told{done, total});
                                   });
        },
        {.results =
             [this](std::vector<Told>&& told) {
                 const Told& last = told.back();
                 // In whole percent: 3 of 8 gives 37. A total of 0 gives 0 instead of a division
                 // by zero.
                 gge_process_->setProgress(last.total > 0 ? last.done * 100 / last.total : 0);
             },
         .done =
             [this, where](Duplicates result) {
                 session_.run([&] {
                     // The model is filled before set_running, which enables Save by its number of
                     // files, and searched_ is set before show_status, which reads it.
                     model_->show(std::move(result), where);
                     searched_ = true;
                     set_running(false);
                     show_status();
                     grd_found_->setFocus();
                 });
             },
         .failed =
             [this](std::exception_ptr error) {
                 session_.run([&] {
                     // The window is back at rest before the error leaves this function; searched_
                     // stays false, so the status does not say that nothing was found.
                     set_running(false);
                     show_status();
                     std::rethrow_exception(error);
                 });
             }});
    // Comes after start(), as the text depends on searching().
    show_status();
}

// The model was emptied when the search began and searched_ is false since then, so a search
// stopped midway leaves no partial result in the table.
void Tfrm_duplicates::cmd_stopClick() {
    search_.stop();
    set_running(false);
    show_status();
}

void Tfrm_duplicates::show_status() {
    const Language lng = session_.language();
    QStringList lines;
    const Duplicates& d = model_->found();
    if (searching()) {
        lines << words(kSearching, lng);
    } else if (searched_) {
        // Adds up the room without overflow: the test subtracts before anything is added, and the
        // total stays at the greatest value. With the total 5 below that value and 10 more to add,
        // it is above max - 10, so it becomes max.
        std::int64_t room = 0;
        for (const DuplicateGroup& g : d.groups)
            room = room > std::numeric_limits<std::int64_t>::max() - g.room()
                       ? std::numeric_limits<std::int64_t>::max()
                       : room + g.room();
        // "1 group", "2 groups"; in French the singular goes up to 1 as well, from 0.
        const bool one = lng == Language::French ? d.groups.size() <= 1 : d.groups.size() == 1;
        lines << (d.groups.empty() ? words(kNone, lng)
                                   : words(one ? kGroup : kGroups, lng).arg(d.groups.size()) +
                                         words(kFound, lng).arg(model_->files()).arg(room));
    }
    lines << not_searched_lines(d.skipped, lng);
    lines << unentered_lines(d.unentered, model_->places(), lng);
    lbl_status_->setText(lines.join(u'\n'));
}

void Tfrm_duplicates::cmd_copyClick() {
    std::vector<int> columns;
    for (int c = 0; c < DuplicatesModel::ColumnCount; ++c)
        columns.push_back(c);
    copy_rows(chosen_rows(*grd_found_, false), columns,
              [this](int row, int column, bool csv) { return model_->cell(row, column, csv); });
}

void Tfrm_duplicates::cmd_saveClick() {
    const std::vector<int> rows = chosen_rows(*grd_found_, true);
    // An empty table ends here, before the person is asked for a file.
    if (rows.empty()) return;
    save_rows(session_, kCsvHeader, rows, kCsvColumns,
              [this](int row, int column, bool csv) { return model_->cell(row, column, csv); });
}

void Tfrm_duplicates::show_row(int row) {
    // Enter in a table with no current row gives -1 here.
    if (row < 0 || row >= model_->files()) return;
    // A copy: the reference from record() would not outlive a new result in the model.
    const CopyRecord r = model_->record(row);
    const SearchPlace place{model_->places()[static_cast<std::size_t>(r.place)], ViewKind::FullOrdered};
    FoundRow found;
    found.place = r.place;
    found.id = r.id;
    found.number = r.number;
    found.bas = r.bas;
    show_found(session_, window_, place, found, QString());
}

// Escape, the Close button and the window's own close control all come through here, so a search
// does not go on behind a closed window.
void Tfrm_duplicates::closeEvent(QCloseEvent* event) {
    if (searching()) cmd_stopClick();
    event->accept();
}

// Sees the table's keys before the table does. No guarded signal brings the key here, so
// session_.run is called directly; returning true keeps the key from the table.
bool Tfrm_duplicates::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grd_found_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            session_.run([this] { show_row(grd_found_->currentIndex().row()); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ktb
