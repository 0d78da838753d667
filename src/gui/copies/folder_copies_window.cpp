/*
 * Compares the files of a chosen folder with the records of the catalogues, and lists for each
 * file the records that hold it. cmd_goClick takes the folder and the options from the widgets,
 * empties the model and hands copies of it all to compare_, which runs finder_ in the background.
 * Progress comes back through show_progress, and the result goes into model_, which the grid shows
 * and the Copy and Save buttons read. told_ and compared_ tell show_status which text fits, and
 * set_running decides which widgets can be used. Both must be brought up to date at each start,
 * end, failure or stop.
 */
#include "gui/copies/folder_copies_window.h"

#include "core/base/native_path.h"
#include "core/texts/localized_error.h"
#include "gui/copies/copies_status.h"
#include "gui/copies/copies_table.h"
#include "gui/copies/folder_copies_model.h"
#include "gui/session/session.h"
#include "gui/session/window_port.h"
#include "gui/toolkit/captions.h"
#include "gui/toolkit/gauge.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

namespace ktb {

namespace {

// Each button and label with an access key of its own in each language.
constexpr Caption kCaptions[] = {
    {"frm_copies", "Copies of a folder", "Copies d'un dossier", "Copies of a folder"},
    {"lbl_folder", "F&older:", "&Dossier:", "F&older:"},
    {"cmd_browse", "&Browse...", "&Parcourir...", "&Browse..."},
    {"chk_recursive", "&Include its folders", "&Inclure ses dossiers", "&Include its folders"},
    {"grp_where", "Look in", "Chercher dans", "Look in"},
    {"opt_this", "T&his catalogue", "Ce c&atalogue", "T&his catalogue"},
    {"opt_every", "&Every catalogue", "Tous les cata&logues", "&Every catalogue"},
    {"cmd_go", "Co&mpare", "Co&mparer", "Co&mpare"},
    {"cmd_stop", "Ca&ncel", "A&nnuler", "Ca&ncel"},
    {"cmd_copy", "&Copy", "&Copier", "&Copy"},
    {"cmd_save", "&Save...", "&Enregistrer...", "&Save..."},
    {"cmd_close", "C&lose", "&Fermer", "C&lose"},
};

// %1 is the part done and %2 the total, filled in that order by two arg calls in show_status; each
// language's text must keep both.
constexpr Words kReading = {"Reading the catalogues... %1 of %2 records",
                            "Lecture des catalogues... %1 enregistrements sur %2"};
constexpr Words kHashing = {"Reading the folder's files... %1 of %2 MB",
                            "Lecture des fichiers du dossier... %1 Mo sur %2"};
constexpr Words kFile = {"%1 file", "%1 fichier"};
constexpr Words kFiles = {"%1 files", "%1 fichiers"};
// Starts with a colon because show_status joins it straight onto kFile or kFiles: "5 files: 2 held
// by no record, 1 by one only".
constexpr Words kCompared = {": %1 held by no record, %2 by one only",
                             ": %1 sur aucun enregistrement, %2 sur un seul"};
constexpr Words kNoFolder = {"Choose a folder first", "Choisir d'abord un dossier"};
constexpr Words kNotRead = {"Not read: ", "Non lu: "};

// The columns of the CSV file: those of ktb copies --format csv.
const std::vector<int> kColumns = {FolderCopiesModel::Path, FolderCopiesModel::Copies,
                                   FolderCopiesModel::Basis, FolderCopiesModel::Records};
// One name for each entry of kColumns, in the same order, since save_rows is given the two lists
// side by side. The names stay the same in each language.
const QStringList kCsvHeader = {"path", "copies", "basis", "records"};

// The text a widget is built with; set_captions, called at the end of the constructor, puts the
// session's language in its place.
QString design(const char* name) {
    return design_caption(kCaptions, name);
}

} // namespace

// The main window is the parent, so it destroys this one, while Qt::Window still gives it a frame
// of its own. The widgets and the model are children in turn, which is why the members are plain
// pointers that nothing here deletes. The connections and the first set_captions come last,
// because they use widgets made before them.
Tfrm_copies::Tfrm_copies(Session& session, WindowPort& window)
    : QWidget(&window.window(), Qt::Window), session_(session), window_(window) {
    setObjectName(QStringLiteral("frm_copies"));
    setWindowTitle(design("frm_copies"));
    resize(760, 480);

    txt_folder_ = new QLineEdit(this);
    txt_folder_->setObjectName(QStringLiteral("txt_folder"));
    lbl_folder_ = make_label(this, "lbl_folder", design("lbl_folder"), txt_folder_);
    cmd_browse_ = make_button(this, "cmd_browse", design("cmd_browse"), {});
    chk_recursive_ = new QCheckBox(design("chk_recursive"), this);
    chk_recursive_->setObjectName(QStringLiteral("chk_recursive"));
    grp_where_ = new QGroupBox(design("grp_where"), this);
    grp_where_->setObjectName(QStringLiteral("grp_where"));
    // Both radio buttons have the group box as parent: that makes them exclude each other, and
    // lets set_running disable the pair through the box alone.
    opt_this_ = new QRadioButton(design("opt_this"), grp_where_);
    opt_this_->setObjectName(QStringLiteral("opt_this"));
    opt_every_ = new QRadioButton(design("opt_every"), grp_where_);
    opt_every_->setObjectName(QStringLiteral("opt_every"));
    opt_this_->setChecked(true);
    cmd_go_ = make_button(this, "cmd_go", design("cmd_go"), {});
    cmd_stop_ = make_button(this, "cmd_stop", design("cmd_stop"), {});
    gge_process_ = new ProgressGauge(this);
    gge_process_->setObjectName(QStringLiteral("gge_process"));
    // Its room stays while it is hidden, so that nothing moves when a search starts.
    QSizePolicy keep = gge_process_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    gge_process_->setSizePolicy(keep);
    gge_process_->hide();

    // The view does not own its model, so the window is made its parent.
    model_ = new FolderCopiesModel(this);
    grd_copies_ = new QTableView(this);
    grd_copies_->setObjectName(QStringLiteral("grd_copies"));
    grd_copies_->setModel(model_);
    grd_copies_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grd_copies_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grd_copies_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grd_copies_->setWordWrap(false);
    grd_copies_->verticalHeader()->hide();
    // A fixed height, taken from the font with 6 pixels to spare, saves measuring the rows one by
    // one.
    grd_copies_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grd_copies_->verticalHeader()->setDefaultSectionSize(grd_copies_->fontMetrics().height() + 6);
    grd_copies_->horizontalHeader()->setStretchLastSection(true);
    // Starting widths only: the person can drag them, and the last column stretches over what is
    // left.
    for (const auto& [column, width] : {std::pair{0, 320}, {1, 60}, {2, 110}})
        grd_copies_->setColumnWidth(column, width);

    lbl_status_ = make_label(this, "lbl_status", QString(), nullptr);
    lbl_status_->setWordWrap(true);
    // Folder names and error texts are shown here: as plain text, a name such as "<b>" is not
    // taken for markup.
    lbl_status_->setTextFormat(Qt::PlainText);
    lbl_status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    cmd_copy_ = make_button(this, "cmd_copy", design("cmd_copy"), {});
    cmd_save_ = make_button(this, "cmd_save", design("cmd_save"), {});
    cmd_close_ = make_button(this, "cmd_close", design("cmd_close"), {});

    auto* folder_row = new QHBoxLayout;
    folder_row->addWidget(lbl_folder_);
    folder_row->addWidget(txt_folder_, 1);
    folder_row->addWidget(cmd_browse_);
    auto* where = new QHBoxLayout(grp_where_);
    where->addWidget(opt_this_);
    where->addWidget(opt_every_);
    where->addStretch(1);
    auto* ask = new QHBoxLayout;
    ask->addWidget(chk_recursive_);
    ask->addWidget(grp_where_, 1);
    ask->addWidget(cmd_go_);
    ask->addWidget(cmd_stop_);
    auto* buttons = new QHBoxLayout;
    // The gauge and the stretch after it share the free width equally, which keeps the buttons at
    // the right.
    buttons->addWidget(gge_process_, 1);
    buttons->addStretch(1);
    buttons->addWidget(cmd_copy_);
    buttons->addWidget(cmd_save_);
    buttons->addSpacing(16);
    buttons->addWidget(cmd_close_);
    auto* page = new QVBoxLayout(this);
    page->addLayout(folder_row);
    page->addLayout(ask);
    page->addWidget(grd_copies_, 1);
    page->addWidget(lbl_status_);
    page->addLayout(buttons);

    // Each call places its second widget right after its first, so the calls must follow the chain
    // from the folder field to Close. A new widget needs its place in this chain as well as in the
    // layout.
    setTabOrder(txt_folder_, cmd_browse_);
    setTabOrder(cmd_browse_, chk_recursive_);
    setTabOrder(chk_recursive_, opt_this_);
    setTabOrder(opt_this_, opt_every_);
    setTabOrder(opt_every_, cmd_go_);
    setTabOrder(cmd_go_, cmd_stop_);
    setTabOrder(cmd_stop_, grd_copies_);
    setTabOrder(grd_copies_, cmd_copy_);
    setTabOrder(cmd_copy_, cmd_save_);
    setTabOrder(cmd_save_, cmd_close_);

    const Guard& guard = session_.guard();
    connect_guarded(guard, cmd_browse_, &QPushButton::clicked, this, &Tfrm_copies::cmd_browseClick);
    connect_guarded(guard, cmd_go_, &QPushButton::clicked, this, &Tfrm_copies::cmd_goClick);
    // Return in the folder field does the same as the Compare button.
    connect_guarded(guard, txt_folder_, &QLineEdit::returnPressed, this, &Tfrm_copies::cmd_goClick);
    connect_guarded(guard, cmd_stop_, &QPushButton::clicked, this, &Tfrm_copies::cmd_stopClick);
    connect_guarded(guard, cmd_copy_, &QPushButton::clicked, this, &Tfrm_copies::cmd_copyClick);
    connect_guarded(guard, cmd_save_, &QPushButton::clicked, this, &Tfrm_copies::cmd_saveClick);
    connect_guarded(guard, cmd_close_, &QPushButton::clicked, this, &Tfrm_copies::cmd_closeClick);
    auto* copy = new QAction(grd_copies_);
    copy->setShortcut(QKeySequence::Copy);
    // The shortcut works only while the grid itself has the focus, so the folder field and the
    // status label keep their own Copy for selected text.
    copy->setShortcutContext(Qt::WidgetShortcut);
    grd_copies_->addAction(copy);
    connect_guarded(guard, copy, &QAction::triggered, this, &Tfrm_copies::cmd_copyClick);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect_guarded(guard, escape, &QShortcut::activated, this, &Tfrm_copies::cmd_closeClick);
    // The selection model exists only since setModel above, and another setModel would replace it
    // and lose this connection. The state handed to set_running is the present one: the call is
    // made for the sake of the Copy button, which depends on the selection.
    connect_guarded(guard, grd_copies_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                    [this] { set_running(comparing()); });

    // Also writes the first status text, so the model and the status label must exist by now.
    set_captions(session_.language());
    connect_guarded(guard, &session_, &Session::languageChanged, this, &Tfrm_copies::set_captions);
    // The state at rest: Cancel is disabled and the gauge hidden, and with nothing selected or
    // listed yet, so are Copy and Save disabled.
    set_running(false);
}

Tfrm_copies::~Tfrm_copies() = default;

// Runs at construction and at each change of language. The status text is built from words and
// figures together, so it is made anew rather than translated in place.
void Tfrm_copies::set_captions(Language lng) {
    apply_captions(*this, kCaptions, lng);
    model_->set_language(lng);
    show_status();
}

void Tfrm_copies::present() {
    // Only the first showing places the window, a little inside the main window; later ones leave
    // it where the person moved it.
    if (!placed_) {
        move(parentWidget()->pos() + QPoint(60, 40));
        placed_ = true;
    }
    const bool open = session_.catalogue().isOpen();
    // A widget disabled by itself stays so when its group box is enabled again, so the end of a
    // comparison does not bring this choice back while no catalogue is open.
    opt_this_->setEnabled(open);
    // Checking this one unchecks "This catalogue". The choice is not put back when a catalogue is
    // opened later; the person makes it again.
    if (!open) opt_every_->setChecked(true);
    // show() alone would leave a minimized window minimized.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    txt_folder_->setFocus();
}

std::vector<QString> Tfrm_copies::places() const {
    return catalogues_to_search(session_, opt_every_->isChecked());
}

void Tfrm_copies::cmd_browseClick() {
    // The dialog starts at the folder already in the field, or at the home folder when the field
    // is empty. A cancelled dialog leaves the field as it was.
    const QString initial = txt_folder_->text().isEmpty() ? QDir::homePath() : txt_folder_->text();
    if (const auto chosen = session_.dialogs().chooseFolder(initial)) txt_folder_->setText(*chosen);
}

// Puts each widget in the state that goes with a comparison under way or with none. It reads the
// selection and the model's file count, so it must be called after the model has changed, not
// before.
void Tfrm_copies::set_running(bool running) {
    for (QWidget* w :
         std::initializer_list<QWidget*>{txt_folder_, cmd_browse_, chk_recursive_, grp_where_, cmd_go_})
        w->setEnabled(!running);
    cmd_stop_->setEnabled(running);
    gge_process_->setVisible(running);
    // Copy needs selected rows, whereas Save needs only a file in the list.
    cmd_copy_->setEnabled(!running && grd_copies_->selectionModel()->hasSelection());
    cmd_save_->setEnabled(!running && model_->files() > 0);
    // The widget that had the focus may just have been disabled; on Cancel, the keyboard can still
    // stop the work.
    if (running) cmd_stop_->setFocus();
}

void Tfrm_copies::cmd_goClick() {
    // The button and the field are disabled during a comparison, but this method is public too. A
    // second start would empty the model under the first.
    if (comparing()) return;
    const QString folder = txt_folder_->text();
    if (folder.isEmpty()) {
        session_.dialogs().message(words(kNoFolder, session_.language()), Icon::Warning, Buttons::Ok);
        return;
    }
    // Read once, here: the same list goes to the worker and later to the model with the result, so
    // that both speak of the same catalogues in the same order.
    std::vector<QString> where = places();
    FolderCopiesOptions options;
    options.recursive = chk_recursive_->isChecked();
    model_->clear();
    compared_ = false;
    // A first, empty progress makes show_status say "0 of 0 records" at once, before the worker
    // has reported anything.
    told_ = Told{};
    gge_process_->setProgress(0);
    set_running(true);
    using Compare = BackgroundWork<Told, FolderCopies>;
    // The worker gets copies of the finder, the places, the folder and the options, and does not
    // touch the window or its widgets. What it has to tell goes through out; the handlers below
    // take it from there.
    compare_.start(
        [finder = finder_, where, folder = native_path(folder).toStdString(), options](Compare::Out& out) {
            return finder(where, folder, options, out.stop_flag(),
                          [&](CopiesStep step, std::int64_t done, std::int64_t total) {
                              out.put(Told{step, done, total});
                          });
        },
        {.results = [this](std::vector<Told>&& told) { show_progress(told.back()); },
         .done =
             [this, where](FolderCopies result) {
                 // told_ is emptied first, so that show_status gives the figures and not the
                 // progress. The model is filled before set_running, which enables Save by the
                 // number of files in it.
                 session_.run([&] {
                     told_.reset();
                     model_->show(std::move(result), where);
                     compared_ = true;
                     set_running(false);
                     show_status();
                     grd_copies_->setFocus();
                 });
             },
         // A folder that cannot be read: the error box says why.
         .failed =
             [this](std::exception_ptr error) {
                 // The window is put back at rest before the rethrow, since nothing after that
                 // line would run. compared_ stays false, so no figures are shown for the failed
                 // comparison.
                 session_.run([&] {
                     told_.reset();
                     set_running(false);
                     show_status();
                     std::rethrow_exception(error);
                 });
             }});
    show_status();
}

// Takes the last progress of a batch, as the earlier ones are already out of date; the batch must
// not be empty.
void Tfrm_copies::show_progress(const Told& told) {
    told_ = told;
    // The catalogues take the first tenth of the gauge, the folder's files the rest.
    const std::int64_t part = told.total > 0 ? told.done * 100 / told.total : 0;
    // Reading 500 of 2000 records gives part 25 and the gauge 25 / 10 = 2; hashing half of the
    // bytes gives 10 + 50 * 9 / 10 = 55, and all of them 100. A total of 0 counts as part 0, which
    // avoids a division by zero.
    gge_process_->setProgress(told.step == CopiesStep::Reading ? part / 10 : 10 + part * 9 / 10);
    show_status();
}

// What was under way leaves no figures: the model was emptied and compared_ cleared at the start,
// so the status falls back to an empty text or to the model's own notes.
void Tfrm_copies::cmd_stopClick() {
    compare_.stop();
    told_.reset();
    set_running(false);
    show_status();
}

// Builds the whole text anew from told_, compared_ and the model, so it can be called at any time
// after the widgets exist. The first line is the progress or the figures, and there is none before
// the first comparison.
void Tfrm_copies::show_status() {
    const Language lng = session_.language();
    QStringList lines;
    if (comparing() && told_) {
        // The done part is rounded down and the total up: 1.5 MB of 2.5 MB reads "1 of 3 MB", and
        // a folder of a few bytes has a total of 1 MB instead of 0.
        constexpr std::int64_t kMB = 1 << 20;
        lines << (told_->step == CopiesStep::Reading
                      ? words(kReading, lng).arg(told_->done).arg(told_->total)
                      : words(kHashing, lng).arg(told_->done / kMB).arg((told_->total + kMB - 1) / kMB));
    } else if (compared_) {
        // held(n) counts the files found in exactly n records. With files in 0, 0, 1 and 3
        // records, the line says 4 files, 2 held by no record, 1 by one only; the file in 3
        // records is in the total alone.
        const FolderCopies& c = model_->found();
        const auto held = [&](std::size_t n) {
            return std::count_if(c.files.begin(), c.files.end(),
                                 [&](const FolderFile& f) { return f.records.size() == n; });
        };
        // "1 file", "2 files"; in French the singular goes up to 1 as well, from 0.
        const bool one = lng == Language::French ? c.files.size() <= 1 : c.files.size() == 1;
        lines << words(one ? kFile : kFiles, lng).arg(c.files.size()) +
                     words(kCompared, lng).arg(held(0)).arg(held(1));
    }
    // What could not be searched, read or entered is added in each state, below the first line if
    // there is one.
    const FolderCopies& c = model_->found();
    lines << not_searched_lines(c.skipped, lng);
    for (const WalkFailure& w : c.unread)
        lines << words(kNotRead, lng) + walk_failure_text(w, lng);
    lines << unentered_lines(c.unentered, model_->places(), lng);
    lbl_status_->setText(lines.join(u'\n'));
}

void Tfrm_copies::cmd_copyClick() {
    // Copies the same columns as the CSV file; the model words each cell according to the csv flag
    // it is passed.
    copy_rows(chosen_rows(*grd_copies_, false), kColumns,
              [this](int row, int column, bool csv) { return model_->cell(row, column, csv); });
}

void Tfrm_copies::cmd_saveClick() {
    const std::vector<int> rows = chosen_rows(*grd_copies_, true);
    if (rows.empty()) return;
    save_rows(session_, kCsvHeader, rows, kColumns,
              [this](int row, int column, bool csv) { return model_->cell(row, column, csv); });
}

void Tfrm_copies::closeEvent(QCloseEvent* event) {
    // The window is only hidden by closing, so the work is stopped here by hand. The rows of a
    // finished comparison stay in the model for the next showing.
    if (comparing()) cmd_stopClick();
    event->accept();
}

} // namespace ktb
