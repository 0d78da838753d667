/*
 * Searches the open catalogue or all of them for a text while the person types, and lists the
 * matches in a grid. An edit starts pause_ again; its end, Return or a change of scope calls
 * start_search, which empties the model and runs find_all in the background. Batches come back
 * through found into model_, and the grid shows them through sorted_, so a row number of the grid
 * must be mapped before it is used on model_. searched_ is the text the rows answer, and end_
 * stays empty until that search has ended by itself or failed.
 */
#include "gui/findall/findall_window.h"

#include "core/base/csv.h"
#include "core/base/text_file_device.h"
#include "core/records/found_figures.h"
#include "core/texts/localized_error.h"
#include "gui/findall/found_model.h"
#include "gui/findall/show_found.h"
#include "gui/listings/printout.h"
#include "gui/session/session.h"
#include "gui/session/window_port.h"
#include "gui/toolkit/captions.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace ktb {

namespace {

// Each button and label with an access key of its own in each language.
constexpr Caption kCaptions[] = {
    {"frm_findall", "Find all", "Rechercher tout", "Find all"},
    {"lbl_text", "&Text to find:", "&Texte à rechercher:", "&Text to find:"},
    {"grp_where", "Look in", "Chercher dans", "Look in"},
    {"opt_this", "T&his catalogue", "Ce c&atalogue", "T&his catalogue"},
    {"opt_every", "&Every catalogue", "Tous les cata&logues", "&Every catalogue"},
    {"cmd_browse", "Show in &Browse", "Voir dans &Parcourir", "Show in &Browse"},
    {"cmd_copy", "&Copy", "&Copier", "&Copy"},
    {"cmd_save", "&Save...", "&Enregistrer...", "&Save..."},
    {"cmd_close", "Cl&ose", "&Fermer", "Cl&ose"},
};

// The window's own words.
constexpr Words kHeaders[FoundModel::ColumnCount] = {
    {"Catalogue", "Catalogue"},         {"Number", "Numéro"}, {"Files", "Fichiers"},
    {"Matching line", "Ligne trouvée"}, {"Size", "Taille"},   {"Modified", "Modifié"}};
// Ends with a space, as the counts found so far follow it on the same line.
constexpr Words kSearching = {"Searching... ", "Recherche en cours... "};
constexpr Words kMatch = {"%1 match", "%1 correspondance"};
constexpr Words kMatches = {"%1 matches", "%1 correspondances"};
// The leading space joins it to kMatch or kMatches: "3 matches in 2 records".
constexpr Words kInRecord = {" in %1 record", " dans %1 enregistrement"};
constexpr Words kInRecords = {" in %1 records", " dans %1 enregistrements"};
constexpr Words kCut = {"; the search stopped at the limit of %1 matches",
                        "; la recherche s'est arrêtée à la limite de %1 correspondances"};
constexpr Words kSkipped = {"Not searched: ", "Non cherché: "};
constexpr Words kCsvFilter = {"CSV files|*.csv", "Fichiers CSV|*.csv"};

// "1 match", "2 matches"; in French the singular goes up to 1 as well, from 0.
QString counted(int n, const Words& one, const Words& more, Language lng) {
    // For 0, English takes the plural, "0 matches", and French the singular, "0 correspondance".
    const bool plural = lng == Language::French ? n > 1 : n != 1;
    return words(plural ? more : one, lng).arg(n);
}

QString design(const char* name) {
    return design_caption(kCaptions, name);
}

// An exception_ptr can be read only by throwing it again and catching it. It must not be empty,
// which rethrow_exception does not allow.
QString error_of(const std::exception_ptr& error, Language lng) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return error_text(e, lng);
    } catch (...) {
        // Something thrown that is not a std::exception carries no text to show, so this one
        // stands in for it, the same in each language.
        return QStringLiteral("Unknown error");
    }
}

// A cell as one field of a line of tab-separated text: a TAB or a line break in it would start another.
QString tab_field(QString text) {
    // Works on its own copy of the text. Each such character becomes one space, so a CR and LF
    // pair gives two.
    for (QChar& c : text)
        if (c == u'\t' || c == u'\n' || c == u'\r') c = u' ';
    return text;
}

} // namespace

// The main window is the parent and destroys this one; the widgets, models and timer are children
// in turn. kept_ is shared instead, because the background search holds it as well and may not be
// done with it when the window lets go.
Tfrm_findall::Tfrm_findall(Session& session, WindowPort& window)
    : QWidget(&window.window(), Qt::Window), session_(session), window_(window),
      kept_(std::make_shared<KeptCatalogues>()) {
    setObjectName(QStringLiteral("frm_findall"));
    setWindowTitle(design("frm_findall"));
    resize(760, 480);

    txt_text_ = new QLineEdit(this);
    txt_text_->setObjectName(QStringLiteral("txt_text"));
    lbl_text_ = make_label(this, "lbl_text", design("lbl_text"), txt_text_);

    grp_where_ = new QGroupBox(design("grp_where"), this);
    grp_where_->setObjectName(QStringLiteral("grp_where"));
    opt_this_ = new QRadioButton(design("opt_this"), grp_where_);
    opt_this_->setObjectName(QStringLiteral("opt_this"));
    opt_every_ = new QRadioButton(design("opt_every"), grp_where_);
    opt_every_->setObjectName(QStringLiteral("opt_every"));
    // Set before the toggled signal is connected below, so building the window starts no search.
    opt_this_->setChecked(true);

    model_ = new FoundModel(this);
    sorted_ = new FoundSortModel(this);
    sorted_->setSourceModel(model_);
    grd_found_ = new QTableView(this);
    grd_found_->setObjectName(QStringLiteral("grd_found"));
    // The grid works on the sorted model, so its selection and current index speak of sorted rows,
    // not of rows of model_.
    grd_found_->setModel(sorted_);
    grd_found_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grd_found_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grd_found_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grd_found_->setWordWrap(false);
    grd_found_->verticalHeader()->hide();
    // Rows of one height: ten thousand of them are laid out without measuring each.
    grd_found_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grd_found_->verticalHeader()->setDefaultSectionSize(grd_found_->fontMetrics().height() + 6);
    grd_found_->horizontalHeader()->setStretchLastSection(true);
    // The found order until the person chooses a column, and back to it on a third click.
    grd_found_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    grd_found_->horizontalHeader()->setSortIndicatorClearable(true);
    grd_found_->setSortingEnabled(true);
    // Lets eventFilter see Return and Enter before the grid does.
    grd_found_->installEventFilter(this);
    for (const auto& [column, width] : {std::pair{0, 140}, {1, 70}, {2, 200}, {3, 300}, {4, 90}})
        grd_found_->setColumnWidth(column, width);

    lbl_status_ = make_label(this, "lbl_status", QString(), nullptr);
    lbl_status_->setWordWrap(true);
    // The status repeats the searched text and error texts; as plain text, a search for "<b>"
    // shows as typed.
    lbl_status_->setTextFormat(Qt::PlainText);
    lbl_status_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    cmd_browse_ = make_button(this, "cmd_browse", design("cmd_browse"), {});
    cmd_copy_ = make_button(this, "cmd_copy", design("cmd_copy"), {});
    cmd_save_ = make_button(this, "cmd_save", design("cmd_save"), {});
    cmd_close_ = make_button(this, "cmd_close", design("cmd_close"), {});

    auto* text_row = new QHBoxLayout;
    text_row->addWidget(lbl_text_);
    text_row->addWidget(txt_text_, 1);
    auto* where = new QHBoxLayout(grp_where_);
    where->addWidget(opt_this_);
    where->addWidget(opt_every_);
    where->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmd_browse_);
    buttons->addWidget(cmd_copy_);
    buttons->addWidget(cmd_save_);
    buttons->addSpacing(16);
    buttons->addWidget(cmd_close_);
    auto* page = new QVBoxLayout(this);
    page->addLayout(text_row);
    page->addWidget(grp_where_);
    page->addWidget(grd_found_, 1);
    page->addWidget(lbl_status_);
    page->addLayout(buttons);

    // Each call places its second widget after its first, so the calls must follow the chain from
    // the text field to Close.
    setTabOrder(txt_text_, opt_this_);
    setTabOrder(opt_this_, opt_every_);
    setTabOrder(opt_every_, grd_found_);
    setTabOrder(grd_found_, cmd_browse_);
    setTabOrder(cmd_browse_, cmd_copy_);
    setTabOrder(cmd_copy_, cmd_save_);
    setTabOrder(cmd_save_, cmd_close_);

    pause_ = new QTimer(this);
    // One timeout for each start: a pause in typing sets off one search, not a series of them.
    pause_->setSingleShot(true);
    pause_->setInterval(kPauseMs);

    const Guard& guard = session_.guard();
    // textEdited comes only from the person's own editing, unlike textChanged, which setText sends
    // too.
    connect_guarded(guard, txt_text_, &QLineEdit::textEdited, this, &Tfrm_findall::text_edited);
    connect_guarded(guard, txt_text_, &QLineEdit::returnPressed, this, &Tfrm_findall::start_search);
    connect_guarded(guard, pause_, &QTimer::timeout, this, &Tfrm_findall::start_search);
    // One of the two buttons is enough: they exclude each other, so each change of scope toggles
    // this one exactly once. Connecting both would start two searches.
    connect_guarded(guard, opt_every_, &QRadioButton::toggled, this, &Tfrm_findall::start_search);
    connect_guarded(guard, grd_found_, &QTableView::doubleClicked, this,
                    [this](const QModelIndex& index) { show_row(index.row()); });
    // With no current row the index is invalid and its row is -1, which show_row_in_browse turns
    // away.
    connect_guarded(guard, cmd_browse_, &QPushButton::clicked, this,
                    [this] { show_row_in_browse(grd_found_->currentIndex().row()); });
    connect_guarded(guard, cmd_copy_, &QPushButton::clicked, this, &Tfrm_findall::cmd_copyClick);
    connect_guarded(guard, cmd_save_, &QPushButton::clicked, this, &Tfrm_findall::cmd_saveClick);
    connect_guarded(guard, cmd_close_, &QPushButton::clicked, this, &Tfrm_findall::cmd_closeClick);
    auto* copy = new QAction(grd_found_);
    copy->setShortcut(QKeySequence::Copy);
    // Only while the grid has the focus, so the text field keeps its own Copy.
    copy->setShortcutContext(Qt::WidgetShortcut);
    grd_found_->addAction(copy);
    connect_guarded(guard, copy, &QAction::triggered, this, &Tfrm_findall::cmd_copyClick);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect_guarded(guard, escape, &QShortcut::activated, this, &Tfrm_findall::cmd_closeClick);
    // Both signals are needed: Copy depends on the selection and Browse on the current row, and
    // either can change without the other. The selection model dates from setModel above, so these
    // lines must stay after it.
    connect_guarded(guard, grd_found_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                    &Tfrm_findall::update_buttons);
    connect_guarded(guard, grd_found_->selectionModel(), &QItemSelectionModel::currentChanged, this,
                    &Tfrm_findall::update_buttons);

    // Writes the headers and the first status too, so the model and the label must exist by now.
    set_captions(session_.language());
    connect_guarded(guard, &session_, &Session::languageChanged, this, &Tfrm_findall::set_captions);
    update_buttons();
}

Tfrm_findall::~Tfrm_findall() = default;

void Tfrm_findall::set_captions(Language lng) {
    apply_captions(*this, kCaptions, lng);
    QStringList headers;
    // The headers go to the model in the order of its columns, which is therefore the order
    // kHeaders must keep.
    for (const Words& w : kHeaders)
        headers << words(w, lng);
    model_->set_headers(headers);
    show_status();
}

void Tfrm_findall::present() {
    // Only the first showing places the window; after that it stays where the person left it.
    if (!placed_) {
        move(parentWidget()->pos() + QPoint(60, 40));
        placed_ = true;
    }
    // The choice itself is left alone: if it is still on this catalogue with none open, places
    // returns an empty list.
    opt_this_->setEnabled(session_.catalogue().isOpen());
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    txt_text_->setFocus();
    // The old text is selected, so that typing replaces it.
    txt_text_->selectAll();
    // A search the window's closing cut short goes on afresh.
    if (!searched_.isEmpty() && !end_ && !searching()) start_search();
}

// The catalogues to search, each with the view to go through. The list is made at the start of
// each search and given to the model, where the matches find their catalogue again.
std::vector<SearchPlace> Tfrm_findall::places() const {
    OpenCatalogue& oc = session_.catalogue();
    const QString open = oc.isOpen() ? oc.catalogue().path() : QString();
    // The path of the open catalogue is passed along even for a search of every catalogue; it is
    // empty when none is open.
    if (opt_every_->isChecked()) return every_catalogue(session_.settings(), open);
    if (open.isEmpty()) return {};
    // While a selection is in force, the search keeps to it; otherwise it goes through the full
    // ordered view.
    return {{open, oc.sel_view() ? ViewKind::Selection : ViewKind::FullOrdered}};
}

void Tfrm_findall::text_edited() {
    // The matches shown no longer answer the text: the search under way stops, and the next starts once
    // the person pauses.
    search_.stop();
    // Starting a timer that already runs begins its interval again, so each key pushes the search
    // further off.
    pause_->start();
    show_status();
}

// Drops the former search and begins one for the text now in the field. Called by the timer,
// Return, a change of scope and present, so it must cope with a search still under way and with an
// empty text.
void Tfrm_findall::start_search() {
    // Return pressed during the pause would otherwise be followed by the same search again at the
    // timeout.
    pause_->stop();
    // Stopped before the model takes a new list of places: a row finds its catalogue through that
    // list, so rows of one search must not join those of another.
    search_.stop();
    searched_ = txt_text_->text();
    skipped_.clear();
    // Empty means not ended. present relies on this to tell a search cut short from one that is
    // over.
    end_.reset();
    // An empty text gives no places and no search: the call then only clears the rows and the
    // status.
    std::vector<SearchPlace> where = searched_.isEmpty() ? std::vector<SearchPlace>() : places();
    // Before the start below, which moves the list into the worker and leaves nothing here to give
    // to the model.
    model_->reset(where);
    if (!searched_.isEmpty())
        search_.start(
            [where = std::move(where), text = searched_, busy_ms = session_.catalogue().busy_ms(),
             kept = kept_](BackgroundWork<FoundBatch, FindAllEnd>::Out& out) {
                // The plain pointer holds for the whole search, because the lambda has its own
                // share in kept.
                const FindAllOptions options{.busy_ms = busy_ms, .kept = kept.get()};
                // Each match's entry figures are read as the matches come, before they are handed over.
                FoundFigures figures(where, &out.stop_flag());
                return find_all(
                    where, text,
                    [&](FoundBatch&& batch) {
                        // Filled while still in the background, so the window does not wait for
                        // the reading. It has to come before put, as the batch is moved away
                        // there.
                        figures.fill(batch.rows);
                        out.put(std::move(batch));
                    },
                    out.stop_flag(), options);
            },
            {.results =
                 [this](std::vector<FoundBatch>&& batches) {
                     session_.run([&] { found(std::move(batches)); });
                 },
             .done =
                 [this](FindAllEnd end) {
                     session_.run([&] {
                         end_ = end;
                         show_status();
                     });
                 },
             // find_all hands a catalogue's own failures over as skipped: anything else it throws ends the
             // search, and the error box says why.
             .failed =
                 [this](std::exception_ptr error) {
                     session_.run([&] {
                         // Marks the search as over. Left empty, end_ would make present start the
                         // failing search again at each showing. The rethrow comes last, since
                         // nothing after it would run.
                         end_ = FindAllEnd::Stopped;
                         show_status();
                         std::rethrow_exception(error);
                     });
                 }});
    // After the start, so that the status already says a search is under way, with 0 matches so
    // far.
    show_status();
    // The reset emptied the grid, and with it went the rows that the buttons act on.
    update_buttons();
}

// Takes over what the batches hold by moving it. Rows are added to those already shown, so the
// counts in the status grow as the search goes on.
void Tfrm_findall::found(std::vector<FoundBatch>&& batches) {
    for (FoundBatch& batch : batches) {
        model_->append(std::move(batch.rows));
        for (SkippedPlace& s : batch.skipped)
            skipped_.push_back(std::move(s));
    }
    show_status();
    update_buttons();
}

void Tfrm_findall::show_status() {
    const Language lng = session_.language();
    QStringList lines;
    // No first line before the first search or after one for an empty text.
    if (!searched_.isEmpty()) {
        const QString counts = counted(model_->matches(), kMatch, kMatches, lng) +
                               counted(model_->records(), kInRecord, kInRecords, lng);
        // An empty end_ equals none of the values compared here, so a search that was cut short
        // falls through to the plain counts. "Not found" needs a whole search without a match; a
        // stopped one says "0 matches in 0 records", since it did not look everywhere.
        if (searching())
            lines << words(kSearching, lng) + counts;
        else if (end_ == FindAllEnd::Whole && model_->matches() == 0)
            lines << session_.msg(Msg::not_found) + searched_;
        else if (end_ == FindAllEnd::Limit)
            lines << counts + words(kCut, lng).arg(kFindAllLimit);
        else
            lines << counts;
    }
    // The catalogues left out are listed whatever the state, one to a line with the reason.
    for (const SkippedPlace& s : skipped_)
        lines << words(kSkipped, lng) + error_of(s.error, lng);
    lbl_status_->setText(lines.join(u'\n'));
}

void Tfrm_findall::update_buttons() {
    // Also disabled as long as set_browse has given no function to call.
    cmd_browse_->setEnabled(browse_ && grd_found_->currentIndex().isValid());
    cmd_copy_->setEnabled(grd_found_->selectionModel()->hasSelection());
    // Save needs no selection: with none, chosen_rows(true) takes each row shown.
    cmd_save_->setEnabled(model_->matches() > 0);
}

// The rows to copy or save, as row numbers of model_ in the order shown on screen. If nothing is
// selected, the list is empty, or holds each row when all is true.
std::vector<int> Tfrm_findall::chosen_rows(bool all) const {
    std::vector<int> shown;
    for (const QModelIndex& index : grd_found_->selectionModel()->selectedRows())
        shown.push_back(index.row());
    if (shown.empty() && all)
        for (int row = 0; row < sorted_->rowCount(); ++row)
            shown.push_back(row);
    // The selection does not come in screen order, so the rows are sorted before they are mapped.
    // If rows 4 and 1 of the grid are chosen and stand for 2 and 7 of the model, the result is 7,
    // 2; sorting after the mapping would lose the order on screen.
    std::sort(shown.begin(), shown.end());
    std::vector<int> out;
    for (const int row : shown)
        out.push_back(sorted_->mapToSource(sorted_->index(row, 0)).row());
    return out;
}

void Tfrm_findall::show_row(int row) {
    // Row -1 comes from Return with no current row.
    if (row < 0 || row >= sorted_->rowCount()) return;
    const FoundRow& found = model_->found(sorted_->mapToSource(sorted_->index(row, 0)).row());
    // Copies: opening another catalogue may let the person's answers run events that start a new search.
    const SearchPlace place = model_->place(found.place);
    const FoundRow copy = found;
    show_found(session_, window_, place, copy, searched_);
}

// Opens the match's catalogue, then hands its record to browse_. The row is one of the grid, as in
// show_row.
void Tfrm_findall::show_row_in_browse(int row) {
    if (!browse_ || row < 0 || row >= sorted_->rowCount()) return;
    // Copied, not referred to: open_place comes before the last use of the match, and a new search
    // in between would empty the model.
    const FoundRow found = model_->found(sorted_->mapToSource(sorted_->index(row, 0)).row());
    const SearchPlace place = model_->place(found.place);
    // When the catalogue is not opened, browse_ must not be called: the record number would be
    // looked up in another one.
    if (!open_place(session_, window_, place)) return;
    browse_(found.id, found.field == DSC ? found.line : -1);
}

void Tfrm_findall::cmd_copyClick() {
    QString text;
    // Only selected rows are copied, unlike Save, which falls back to each row shown.
    for (const int row : chosen_rows(false)) {
        QStringList cells;
        for (int column = 0; column < FoundModel::ColumnCount; ++column)
            cells << tab_field(model_->cell(row, column));
        text += cells.join(u'\t') + u'\n';
    }
    // With nothing selected, the clipboard keeps what it had.
    if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
}

void Tfrm_findall::cmd_saveClick() {
    const std::vector<int> rows = chosen_rows(true);
    if (rows.empty()) return;
    const Language lng = session_.language();
    FileDialogOptions options;
    options.filter = words(kCsvFilter, lng);
    options.default_suffix = QStringLiteral("csv");
    const auto chosen = session_.dialogs().saveFile(options);
    if (!chosen) return;
    QString name = *chosen;
    // Looks at the file name alone, so a dot in a folder's name does not count: "found" becomes
    // "found.csv", while "found.txt" stays as typed.
    if (!QFileInfo(name).fileName().contains(u'.')) name += QStringLiteral(".csv");
    // After the suffix is settled, so that the name checked is the one written to.
    if (session_.catalogue().isOpen()) refuse_catalogue_file(session_, name);
    TextFileDevice file(name);
    std::string line;
    // Writes one line of the file, with field_of giving the text for a column number. The header
    // and the rows share it, so they have the same columns in the same order. The buffer is used
    // again for each line, hence the clear.
    auto write = [&](const auto& field_of) {
        line.clear();
        for (int column = 0; column < FoundModel::ColumnCount; ++column) {
            if (column > 0) line += ',';
            append_csv_field(line, field_of(column).toStdString());
        }
        file.write_line(std::string_view(line));
    };
    // The header is in the session's language, like the grid's own.
    write([&](int column) { return words(kHeaders[column], lng); });
    for (const int row : rows)
        write([&](int column) { return model_->cell(row, column); });
    // Closed before the message, so that it is not shown while the file is still being written.
    file.close();
    session_.dialogs().message(session_.msg(Msg::text_done), Icon::Information, Buttons::Ok);
}

// Closing hides the window but keeps the rows and the text. A search cut short leaves end_ empty,
// which is the sign for present to start it again.
void Tfrm_findall::closeEvent(QCloseEvent* event) {
    pause_->stop();
    search_.stop();
    // After the stop, since the search under way makes use of kept_.
    kept_->clear();
    show_status();
    event->accept();
}

// Return and the keypad's Enter open the current match, and with Shift show it in Browse. The key
// goes no further, so the grid does not act on it as well.
bool Tfrm_findall::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grd_found_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // With Shift, in Browse.
            const bool browse = static_cast<QKeyEvent*>(event)->modifiers() & Qt::ShiftModifier;
            // This does not come through connect_guarded, so the call is wrapped in session_.run
            // here.
            session_.run([this, browse] {
                const int row = grd_found_->currentIndex().row();
                browse ? show_row_in_browse(row) : show_row(row);
            });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ktb
