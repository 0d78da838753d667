/*
 * Shows the catalogue's media in a table and, for the one chosen, its folders, the entries of a
 * folder and a treemap of sizes. media_ and medium_ do the reading and answer by signals, on which
 * the panes are filled. The table and the main window's cursor follow each other, as do the tree
 * and medium_; following_ and choosing_ are set while the code itself moves a selection, so that
 * it is not taken for the person's choice. While the window is hidden, reload() just marks it
 * stale, and present() reads once it is visible.
 */
#include "gui/browse/browse_window.h"

#include "core/base/native_path.h"
#include "core/browse/readable.h"
#include "core/catalogue/goto_number.h"
#include "core/texts/localized_error.h"
#include "gui/browse/browse_texts.h"
#include "gui/browse/treemap_view.h"
#include "gui/browse/window_place.h"
#include "gui/session/session.h"
#include "gui/session/window_port.h"
#include "gui/toolkit/captions.h"
#include "gui/toolkit/designed_layout.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace ktb {

namespace {

QString design(const char* name) {
    return design_caption(browse_captions(), name);
}

// Greys the records the main window's view does not hold, after a filter run for instance.
class OutOfViewDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        // The base class fills in the option first, so the grey set afterwards wins over a text
        // colour it may have put there.
        QStyledItemDelegate::initStyleOption(option, index);
        if (!index.data(MediaModel::InViewRole).toBool())
            option->palette.setColor(QPalette::Text,
                                     option->palette.color(QPalette::Disabled, QPalette::Text));
    }
};

// A pane of the window: its label over its control.
QWidget* pane(QWidget* parent, QLabel* label, QWidget* control) {
    // Adding the label and the control to this box's layout also makes the box their parent, in
    // place of the window they were created in.
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(label);
    layout->addWidget(control, 1);
    return box;
}

// A table of rows of one height: a large one is laid out without measuring each row.
void one_line_rows(QTableView* t) {
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setWordWrap(false);
    t->verticalHeader()->hide();
    t->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The font's height and 6 pixels: a font 15 pixels high gives rows of 21.
    t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 6);
    t->horizontalHeader()->setHighlightSections(false);
    t->setSortingEnabled(true);
}

// The error a read hands over, as the error box shows it.
void rethrow(std::exception_ptr error) {
    // The pointer must hold an exception: rethrowing a null one is undefined.
    std::rethrow_exception(error);
}

} // namespace

// Creates the controls, lays them out, then connects them. The captions come last, because
// set_captions reaches the splitters, the columns, the models and the treemap, which must all
// exist by then.
Tfrm_browse::Tfrm_browse(Session& session, WindowPort& window)
    : QWidget(&window.window(), Qt::Window), session_(session), window_(window) {
    setObjectName(QStringLiteral("frm_browse"));
    setWindowTitle(words(BrowseWords::kTitle, Language::English));
    resize(kDefaultSize);

    txt_filter_ = new QLineEdit(this);
    txt_filter_->setObjectName(QStringLiteral("txt_filter"));
    txt_filter_->setClearButtonEnabled(true);
    auto* lbl_filter = make_label(this, "lbl_filter", design("lbl_filter"), txt_filter_);

    tbl_media_ = new QTableView(this);
    tbl_media_->setObjectName(QStringLiteral("tbl_media"));
    tbl_media_->setModel(&media_.sorted());
    one_line_rows(tbl_media_);
    tbl_media_->setSelectionMode(QAbstractItemView::SingleSelection);
    // A view does not take ownership of its delegate, so the table is made its parent as well.
    tbl_media_->setItemDelegate(new OutOfViewDelegate(tbl_media_));
    tbl_media_->horizontalHeader()->setSortIndicator(MediaModel::Number, Qt::AscendingOrder);
    tbl_media_->horizontalHeader()->setStretchLastSection(true);
    auto* lbl_media = make_label(this, "lbl_media", design("lbl_media"), tbl_media_);

    tre_folders_ = new QTreeView(this);
    tre_folders_->setObjectName(QStringLiteral("tre_folders"));
    tre_folders_->setModel(&medium_.folders());
    // Lets the tree work out its height without measuring each row, which matters for a medium of
    // many folders.
    tre_folders_->setUniformRowHeights(true);
    tre_folders_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tre_folders_->setSelectionMode(QAbstractItemView::SingleSelection);
    tre_folders_->header()->setStretchLastSection(false);
    tre_folders_->header()->setSectionResizeMode(FolderModel::Name, QHeaderView::Stretch);
    for (const int column : {int(FolderModel::Size), int(FolderModel::Items)})
        tre_folders_->setColumnWidth(column, 10 * fontMetrics().averageCharWidth() + 12);
    auto* lbl_folders = make_label(this, "lbl_folders", design("lbl_folders"), tre_folders_);

    // The table shows this sorted model, not the files themselves: a row taken from tbl_files_
    // must go through mapToSource before it is used with medium_.files(), and the other way
    // through mapFromSource.
    files_sorted_ = new FilesSortModel(this);
    files_sorted_->setSourceModel(&medium_.files());
    tbl_files_ = new QTableView(this);
    tbl_files_->setObjectName(QStringLiteral("tbl_files"));
    tbl_files_->setModel(files_sorted_);
    one_line_rows(tbl_files_);
    tbl_files_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The walk's order until the person chooses a column, and back to it on a third click.
    tbl_files_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    tbl_files_->horizontalHeader()->setSortIndicatorClearable(true);
    tbl_files_->horizontalHeader()->setStretchLastSection(true);
    tbl_files_->installEventFilter(this);
    auto* lbl_files = make_label(this, "lbl_files", design("lbl_files"), tbl_files_);

    pic_usage_ = new TreemapView(this);
    pic_usage_->setObjectName(QStringLiteral("pic_usage"));
    auto* lbl_usage = make_label(this, "lbl_usage", design("lbl_usage"), pic_usage_);

    lbl_status_ = make_label(this, "lbl_status", QString(), nullptr);
    lbl_status_->setWordWrap(true);
    // Labels and file system names come from the media: one holding "<b>" is shown as it stands,
    // not read as markup.
    lbl_status_->setTextFormat(Qt::PlainText);
    lbl_status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    cmd_copy_ = make_button(this, "cmd_copy", design("cmd_copy"), {});
    cmd_close_ = make_button(this, "cmd_close", design("cmd_close"), {});

    auto* filter_row = new QHBoxLayout;
    filter_row->addWidget(lbl_filter);
    filter_row->addWidget(txt_filter_, 1);
    panes_ = new QSplitter(Qt::Horizontal, this);
    panes_->addWidget(pane(panes_, lbl_folders, tre_folders_));
    panes_->addWidget(pane(panes_, lbl_files, tbl_files_));
    panes_->addWidget(pane(panes_, lbl_usage, pic_usage_));
    panes_->setChildrenCollapsible(false);
    split_ = new QSplitter(Qt::Vertical, this);
    split_->addWidget(pane(split_, lbl_media, tbl_media_));
    split_->addWidget(panes_);
    split_->setChildrenCollapsible(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lbl_status_, 1);
    buttons->addSpacing(12);
    buttons->addWidget(cmd_copy_, 0, Qt::AlignBottom);
    buttons->addWidget(cmd_close_, 0, Qt::AlignBottom);
    auto* page = new QVBoxLayout(this);
    page->addLayout(filter_row);
    page->addWidget(split_, 1);
    page->addLayout(buttons);

    setTabOrder(txt_filter_, tbl_media_);
    setTabOrder(tbl_media_, tre_folders_);
    setTabOrder(tre_folders_, tbl_files_);
    setTabOrder(tbl_files_, pic_usage_);
    setTabOrder(pic_usage_, cmd_copy_);
    setTabOrder(cmd_copy_, cmd_close_);

    // Starting a running timer begins its wait anew, so a splitter dragged with a resize every 20
    // ms leads to one layout, 120 ms after the last of them.
    relayout_ = new QTimer(this);
    relayout_->setSingleShot(true);
    relayout_->setInterval(120);

    const Guard& guard = session_.guard();
    // A read hands its error over as a pointer; it is thrown again inside session_.run, so that it
    // gets the same treatment as an error in code run there directly.
    const auto report = [this](std::exception_ptr error) { session_.run([&] { rethrow(error); }); };
    media_.set_error_handler(report);
    medium_.set_error_handler(report);
    connect_guarded(guard, txt_filter_, &QLineEdit::textChanged, this,
                    [this](const QString& text) { media_.sorted().set_filter_text(text); });
    connect_guarded(guard, tbl_media_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                    [this](const QModelIndex& current, const QModelIndex&) { media_row_changed(current); });
    connect_guarded(guard, tre_folders_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                    [this](const QModelIndex& current, const QModelIndex&) { tree_row_changed(current); });
    connect_guarded(guard, tbl_files_, &QTableView::doubleClicked, this,
                    [this](const QModelIndex& index) { file_activated(index); });
    connect_guarded(guard, tbl_files_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                    &Tfrm_browse::update_buttons);
    connect_guarded(guard, pic_usage_, &TreemapView::tileClicked, this, &Tfrm_browse::tile_clicked);
    connect_guarded(guard, pic_usage_, &TreemapView::pictureResized, this, [this] { relayout_->start(); });
    connect_guarded(guard, relayout_, &QTimer::timeout, this, [this] {
        const QSize room = pic_usage_->picture_size();
        medium_.lay_out(room.width(), room.height());
    });
    connect_guarded(guard, cmd_copy_, &QPushButton::clicked, this, &Tfrm_browse::cmd_copyClick);
    connect_guarded(guard, cmd_close_, &QPushButton::clicked, this, &Tfrm_browse::cmd_closeClick);
    auto* copy = new QAction(tbl_files_);
    copy->setShortcut(QKeySequence::Copy);
    // Limits Ctrl+C to the moment the table itself has the focus, so that in the filter field it
    // still copies the text selected there.
    copy->setShortcutContext(Qt::WidgetShortcut);
    tbl_files_->addAction(copy);
    connect_guarded(guard, copy, &QAction::triggered, this, &Tfrm_browse::cmd_copyClick);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect_guarded(guard, escape, &QShortcut::activated, this, &Tfrm_browse::cmd_closeClick);

    connect_guarded(guard, &media_, &MediaTable::loaded, this,
                    [this](const std::optional<MediumStamp>& watched) { media_loaded(watched); });
    connect_guarded(guard, &medium_, &MediumBrowser::shown, this, &Tfrm_browse::medium_shown);
    connect_guarded(guard, &medium_, &MediumBrowser::chosenChanged, this,
                    [this](int node, int row) { folder_chosen(node, row); });
    connect_guarded(guard, &medium_, &MediumBrowser::treemapChanged, this, &Tfrm_browse::show_treemap);
    connect_guarded(guard, &medium_, &MediumBrowser::idle, this, &Tfrm_browse::show_status);

    OpenCatalogue& oc = session_.catalogue();
    connect_guarded(guard, &oc, &OpenCatalogue::opened, this, &Tfrm_browse::catalogue_opened);
    connect_guarded(guard, &oc, &OpenCatalogue::viewChanged, this, &Tfrm_browse::view_changed);
    connect_guarded(guard, &oc, &OpenCatalogue::changedElsewhere, this, &Tfrm_browse::reload);
    // The cursor tells of every move once, after a walk: the table follows without a repaint per record.
    connect_guarded(guard, &oc.cursor(), &DataSet::changed, this, &Tfrm_browse::follow_main);
    connect_guarded(guard, &session_, &Session::languageChanged, this, &Tfrm_browse::set_captions);
    set_captions(session_.language());
    update_buttons();
}

// Keeps the place when the program ends with the window still open. A window closed earlier has
// done so in closeEvent, and one never presented has no place worth keeping.
Tfrm_browse::~Tfrm_browse() {
    if (placed_ && isVisible()) keep_place(*this, window_place_file(session_.cfg_file()));
}

// Runs on a change of language and also when a catalogue is opened, since the title carries its
// file name: /lists/home.db gives "Browse - home.db" in English.
void Tfrm_browse::set_captions(Language lng) {
    apply_captions(*this, browse_captions(), lng);
    settle_panes();
    QString title = words(BrowseWords::kTitle, lng);
    if (!path_.isEmpty()) title += QStringLiteral(" - ") + QFileInfo(path_).fileName();
    setWindowTitle(title);
    // The models take the language before fit_columns runs, because the widths are measured from
    // their translated headers.
    media_.model().set_language(lng);
    medium_.set_language(lng);
    fit_columns();
    show_status();
    show_treemap();
}

void Tfrm_browse::fit_columns() {
    // Each column as wide as its header, its sort mark included, and as what it usually holds: measured from
    // the font rather than from every row, which a large catalogue has too many of.
    const QFontMetrics fm = fontMetrics();
    const QString date = QStringLiteral("0000-00-00 00:00");
    // Takes one figure per column, in the model's order, as a number of characters; for the column
    // `dated` the figure is passed over and the width of a date is used.
    const auto fit = [&](QTableView* table, std::initializer_list<int> chars, int dated) {
        int column = 0;
        for (const int n : chars) {
            const QString header = table->model()->headerData(column, Qt::Horizontal).toString();
            const int content = column == dated ? fm.horizontalAdvance(date) : n * fm.averageCharWidth();
            const int title =
                table->horizontalHeader()->fontMetrics().horizontalAdvance(header) + fm.height();
            // The wider of content and header, and 12 pixels. At 7 pixels a character, a column of
            // 24 needs 168; a header of 40 with a sort mark of 15 needs 55; the column becomes
            // 180.
            table->setColumnWidth(column, std::max(content, title) + 12);
            ++column;
        }
    };
    fit(tbl_media_, {7, 24, 10, 10, 10, 14, 8, 9, 16}, MediaModel::Scanned);
    fit(tbl_files_, {22, 9, 16, 10, 32}, FilesModel::Modified);
}

void Tfrm_browse::settle_panes() {
    // A splitter lays out its panes once it is shown: the labels in them are given their room now, so that
    // they hold their texts from the first.
    settle_layouts(*this);
    // The outer splitter goes first, since its sizes decide the room that the three panes below
    // have to share.
    for (QSplitter* s : {split_, panes_}) {
        const QList<int> sizes = s->sizes();
        // Sizes that are all 0 mean the splitter was never laid out, and it gets the starting
        // proportions. Otherwise the present sizes are put back, so a change of language does not
        // undo what the person dragged.
        s->setSizes(std::all_of(sizes.begin(), sizes.end(), [](int n) { return n == 0; })
                        ? (s == split_ ? QList<int>{230, 330} : QList<int>{300, 420, 320})
                        : sizes);
        settle_layouts(*this);
    }
}

void Tfrm_browse::present() {
    if (!placed_) {
        placed_ = true;
        // Without a kept place the first showing is set off from the main window: one at 100, 100
        // puts this one at 140, 130.
        if (!restore_place(*this, window_place_file(session_.cfg_file())))
            move(parentWidget()->pos() + QPoint(40, 30));
    }
    // Clears the minimized flag alone, so a maximized window comes back maximized.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    // Has to come after show(): reload() on a hidden window would just mark it stale again.
    if (stale_) {
        reload();
        return;
    }
    follow_main();
}

void Tfrm_browse::show_entry(std::int64_t id, std::int64_t line) {
    // Kept until the table is ready, as the record can be found in it only then; a newer request
    // replaces one still waiting.
    wanted_ = std::pair{id, line};
    // Must be noted before present(), which may call reload() and so clear stale_. If a read is
    // due or under way, media_loaded takes up the request at its end; otherwise it is called
    // directly below.
    const bool was_stale = stale_ || media_.loading();
    present();
    if (was_stale) return; // once the table is read
    media_loaded(std::nullopt);
}

void Tfrm_browse::catalogue_opened() {
    // Both are emptied at once, as their record ids belong to the catalogue that was open before.
    medium_.clear();
    media_.clear();
    path_ = session_.catalogue().catalogue().path();
    // Comes after path_ is set, because the title is made from it.
    set_captions(session_.language());
    stale_ = true;
    if (isVisible()) reload();
}

// Tells the table which records the main window's view holds, so that the others are greyed, then
// reads the table again. With ids 3 and 8 in the view, the remaining rows turn grey.
void Tfrm_browse::view_changed() {
    OpenCatalogue& oc = session_.catalogue();
    if (oc.isOpen() && oc.cursor().active() && !oc.single()) {
        std::vector<std::int64_t> ids;
        const Query& q = oc.cursor();
        ids.reserve(static_cast<std::size_t>(q.recordCount()));
        for (int i = 0; i < q.recordCount(); ++i)
            ids.push_back(q.row(i).id);
        media_.model().set_in_view(ids);
    }
    // Opening a record alone to edit it changes nothing the table shows.
    if (oc.single()) return;
    reload();
}

// Starts a read of the table, or puts it off while the window is hidden. The read ends in
// media_loaded.
void Tfrm_browse::reload() {
    OpenCatalogue& oc = session_.catalogue();
    if (!oc.isOpen()) return;
    if (!isVisible()) {
        stale_ = true;
        return;
    }
    stale_ = false;
    path_ = oc.catalogue().path();
    // The record shown goes along, so that the answer can bring its present stamp for comparison
    // with the one it was shown with.
    media_.reload(path_, medium_.record());
    show_status();
}

// Ends a read of the table, and also serves show_entry when no read is needed; it then gets no
// stamp, and the medium shown is not checked.
void Tfrm_browse::media_loaded(const std::optional<MediumStamp>& watched) {
    // The medium shown is shown afresh when it changed, and let go when its record is gone.
    if (watched && medium_.record()) {
        if (!watched->record)
            medium_.clear();
        else if (medium_.handle() && *watched != medium_.handle()->stamp)
            show_medium(*medium_.record(), -1);
    }
    if (wanted_) {
        const auto [id, line] = *wanted_;
        // Dropped before it is acted on, so that the next read of the table does not jump to the
        // same entry again.
        wanted_.reset();
        // A filter that hides the record gives way.
        if (media_.model().row_of(id) >= 0 && !choose_row(id)) {
            txt_filter_->clear();
            choose_row(id);
        }
        // Needed even after choose_row: that one passes on no line, and does nothing visible when
        // the row was current already. The main window is moved explicitly too, because following_
        // holds that back during choose_row.
        show_medium(id, line);
        move_main_to(id);
        return;
    }
    follow_main();
    show_status();
}

std::optional<std::int64_t> Tfrm_browse::current_id() const {
    const QModelIndex current = tbl_media_->currentIndex();
    if (!current.isValid()) return std::nullopt;
    return media_.model().at(media_.sorted().mapToSource(current).row()).row.id;
}

// Makes the record's row current without moving the main window. False when the table does not
// hold the record or the filter hides it, the selection then staying as it was.
bool Tfrm_browse::choose_row(std::int64_t id) {
    const int row = media_.model().row_of(id);
    if (row < 0) return false;
    const QModelIndex at = media_.sorted().mapFromSource(media_.model().index(row, 0));
    if (!at.isValid()) return false;
    // setCurrentIndex calls media_row_changed before it returns, so the flag has to be set around
    // this call.
    following_ = true;
    tbl_media_->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
    tbl_media_->scrollTo(at);
    following_ = false;
    return true;
}

// Brings the table to the main window's record. It holds back while the table is being read, as
// media_loaded calls it again afterwards; a record hidden by the filter leaves the medium shown in
// place.
void Tfrm_browse::follow_main() {
    if (!isVisible() || media_.loading()) return;
    const Query& q = session_.catalogue().cursor();
    if (!q.active() || q.isEmpty()) return;
    const std::int64_t id = q.rowId();
    if (current_id() == id) return;
    if (choose_row(id)) show_medium(id, -1);
}

void Tfrm_browse::media_row_changed(const QModelIndex& current) {
    if (!current.isValid()) return;
    const std::int64_t id = media_.model().at(media_.sorted().mapToSource(current).row()).row.id;
    // A row that becomes current for the medium already shown, after a new sort for example, does
    // not start another read.
    if (medium_.record() != id) show_medium(id, -1);
    if (!following_) move_main_to(id);
}

// The opposite of follow_main: puts the main window's cursor on the record chosen here, opening
// the full view if the present one lacks it.
void Tfrm_browse::move_main_to(std::int64_t id) {
    OpenCatalogue& oc = session_.catalogue();
    // In the middle of an edit the table shows, and the main window stays on the record edited.
    if (!oc.isOpen() || oc.single() || oc.cursor().editing()) return;
    Query& q = oc.cursor();
    if (q.active() && !q.isEmpty() && q.rowId() == id) return;
    // Gives the record's row in the view as it is at the time of the call, or -1. It is asked
    // again further down because open_full_view may have changed the rows.
    const auto position = [&] {
        for (int i = 0; q.active() && i < q.recordCount(); ++i)
            if (q.row(i).id == id) return i;
        return -1;
    };
    // A record the selection view does not hold is shown in the full view, as Find all shows one.
    if (position() < 0) {
        if (!oc.catalogue().stored(id)) return; // gone meanwhile: the table catches up by itself
        oc.open_full_view(true);
    }
    const int at = position();
    if (at < 0) return;
    const DataSet::Batch once(q);
    // A record without a number is looked for as 0; the check that follows puts the cursor right
    // if this ends on another record.
    goto_number(q, q.row(at).num.value_or(0));
    // Of records that carry one number, the one chosen.
    if (q.rowId() != id) q.moveTo(at);
}

// Starts showing a record's medium; the panes are filled when medium_ reports back. A record not
// in the table is passed over, and a line below 0 means no entry is asked for.
void Tfrm_browse::show_medium(std::int64_t id, std::int64_t line) {
    const int row = media_.model().row_of(id);
    if (row < 0) return;
    const MediaRow& m = media_.model().at(row);
    QString name = path_from_native(QByteArrayView(m.label));
    // Without a label the medium goes by its bas text, and without that by its number, so that it
    // still has something to be called by.
    if (name.isEmpty()) name = m.row.bas.isEmpty() ? m.row.text(NUM) : m.row.bas;
    medium_.show(path_, id, name, line >= 0 ? std::optional(line) : std::nullopt);
    // Blanks the picture now, so that the previous medium's treemap does not stand beside the new
    // name during the read.
    pic_usage_->show_message(QString());
    show_status();
}

// Runs when medium_ has something new to show, or nothing: without a state the hash column is
// hidden and no folder is opened out.
void Tfrm_browse::medium_shown() {
    const auto& state = medium_.state();
    tbl_files_->setColumnHidden(FilesModel::Hash, !state || !state->medium.hashed);
    if (state) tre_folders_->expand(medium_.folders().index_of(0));
    show_status();
    show_treemap();
    relayout_->start();
}

// Climbs from the folder to the top and turns the keys round. For node 7 under node 3 under the
// top node 0, it gives the keys of 3 and 7; the top itself, or a negative node, gives an empty
// way.
std::vector<FolderKey> Tfrm_browse::way_to(int node) const {
    std::vector<FolderKey> way;
    const FolderModel& tree = const_cast<MediumBrowser&>(medium_).folders();
    for (int at = node; at > 0; at = tree.node(at).parent)
        way.push_back(tree.node(at).key);
    return {way.rbegin(), way.rend()};
}

// Brings the tree and the file table in line with the folder medium_ has chosen, and selects the
// entry at `row`, or none when it is negative.
void Tfrm_browse::folder_chosen(int node, int row) {
    FolderModel& tree = medium_.folders();
    const QModelIndex index = tree.index_of(node);
    // Opens the folders above, since a row inside a closed one could not be seen.
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        tre_folders_->expand(up);
    // Keeps tree_row_changed from sending this same choice back to medium_.
    choosing_ = true;
    tre_folders_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                               QItemSelectionModel::Rows);
    tre_folders_->scrollTo(index);
    choosing_ = false;
    tbl_files_->clearSelection();
    // `row` counts in the unsorted files, so it is mapped to where the present sorting puts it.
    if (row >= 0) {
        // Through the selection model: a Shift the person still holds from the key that asked must not make
        // it a range.
        const QModelIndex at = files_sorted_->mapFromSource(medium_.files().index(row, 0));
        tbl_files_->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect |
                                                              QItemSelectionModel::Rows);
        tbl_files_->scrollTo(at);
    } else {
        tbl_files_->scrollToTop();
    }
    update_buttons();
    show_treemap();
}

void Tfrm_browse::tree_row_changed(const QModelIndex& current) {
    if (choosing_ || !current.isValid()) return;
    // The current cell may lie in the size or items column, so the node is looked up from the
    // first cell of its row.
    medium_.choose(medium_.folders().node_of(current.siblingAtColumn(0)));
}

// Goes into a folder by adding its key to the way of the folder now chosen; a file is left alone.
// The index is invalid when Enter is pressed with no current row.
void Tfrm_browse::file_activated(const QModelIndex& index) {
    if (!index.isValid()) return;
    const BrowseItem& item = medium_.files().item(files_sorted_->mapToSource(index).row());
    if (!item.is_folder()) return;
    std::vector<FolderKey> way = way_to(medium_.chosen());
    way.push_back(item.key);
    medium_.open_way(std::move(way));
}

void Tfrm_browse::tile_clicked(int tile) {
    const Treemap& map = medium_.treemap();
    if (tile < 0 || tile >= static_cast<int>(map.tiles.size())) return;
    // The folders from the one the picture shows down to the tile's, or the tile's own.
    std::vector<FolderKey> below;
    // Climbs from the tile to the top of the picture, so the keys come deepest first and are put
    // in reversed below. A file tile inside folder tile 2 adds just the key of 2, and its own line
    // then picks the entry.
    for (int at = tile; at >= 0; at = map.tiles[static_cast<std::size_t>(at)].parent)
        if (map.tiles[static_cast<std::size_t>(at)].folder)
            below.push_back(map.tiles[static_cast<std::size_t>(at)].key);
    // Starts from the folder the picture was laid out for, which can differ from the chosen one
    // while a new layout is awaited.
    std::vector<FolderKey> way = way_to(medium_.treemap_node());
    way.insert(way.end(), below.rbegin(), below.rend());
    const TreemapTile& t = map.tiles[static_cast<std::size_t>(tile)];
    medium_.open_way(std::move(way), t.folder ? -1 : t.line);
}

// Decides between a picture, a message and a blank, and may be called at any time: it works from
// what medium_ holds at that moment.
void Tfrm_browse::show_treemap() {
    const Language lng = session_.language();
    const auto& state = medium_.state();
    if (!state) {
        pic_usage_->show_message(QString());
        return;
    }
    if (!state->sizes()) {
        pic_usage_->show_message(words(BrowseWords::kNoSizes, lng));
        return;
    }
    const int node = medium_.treemap_node();
    // The layout belongs to another folder, or to none: what is drawn stays until treemapChanged
    // calls this again.
    if (node < 0 || node != medium_.chosen() || node >= medium_.folders().nodes()) return;
    const FolderModel::Node& n = medium_.folders().node(node);
    const FolderTotals totals = n.totals.value_or(FolderTotals{});
    if (medium_.treemap().tiles.empty()) {
        pic_usage_->show_message(words(BrowseWords::kEmptyFolder, lng));
        return;
    }
    // The view is given the address of medium_'s own map, not one made here, so it must be shown
    // afresh when that map changes.
    pic_usage_->show_map(&medium_.treemap(), totals, lng);
}

// Writes all the lines anew from the present state, so it can be called after any change, in
// whatever order the two reads finish.
void Tfrm_browse::show_status() {
    const Language lng = session_.language();
    QStringList lines;
    const auto& state = medium_.state();
    if (medium_.busy() || media_.loading()) lines << words(BrowseWords::kReading, lng);
    if (state && medium_.record()) {
        const int row = media_.model().row_of(*medium_.record());
        if (state->scanned) {
            const Medium& m = state->medium;
            QString name = path_from_native(QByteArrayView(m.label));
            if (name.isEmpty() && row >= 0) name = media_.model().at(row).row.text(NUM);
            // The five values go in with one arg() call: a label that itself holds "%2" is then
            // not filled in a second time, as it would be with chained calls.
            QString line = words(BrowseWords::kMediumLine, lng)
                               .arg(name, readable_count(m.files, lng), readable_count(m.folders, lng),
                                    readable_size(m.bytes, lng),
                                    m.scanned ? readable_time(*m.scanned) : QStringLiteral("?"));
            if (!m.filesystem.empty())
                line += QStringLiteral(", ") +
                        words(BrowseWords::kFileSystem, lng).arg(QString::fromStdString(m.filesystem));
            lines << line;
        }
        if (state->edited)
            lines << words(state->sizes() ? BrowseWords::kEdited : BrowseWords::kEditedLines, lng);
        if (!state->scanned) lines << words(BrowseWords::kScanAgain, lng);
        // The totals of the top folder tell whether the record has any contents at all.
        if (state->root.files + state->root.folders == 0) lines << words(BrowseWords::kNoContents, lng);
    }
    lbl_status_->setText(lines.join(u'\n'));
}

void Tfrm_browse::update_buttons() {
    cmd_copy_->setEnabled(tbl_files_->selectionModel()->hasSelection());
}

// Puts the full paths of the selected entries on the clipboard, one to a line, in the order the
// table shows them.
void Tfrm_browse::cmd_copyClick() {
    std::vector<int> rows;
    for (const QModelIndex& index : tbl_files_->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // The selection lists rows in no promised order; these are rows of the sorted table, so
    // sorting them gives the order on screen.
    std::sort(rows.begin(), rows.end());
    const std::string folder =
        medium_.folders().empty() ? std::string() : medium_.folders().path_of(medium_.files().node());
    QStringList paths;
    for (const int row : rows) {
        const BrowseItem& item =
            medium_.files().item(files_sorted_->mapToSource(files_sorted_->index(row, 0)).row());
        // Entries at the top have no folder before them: a.txt stays "a.txt", while in docs it
        // becomes "docs/a.txt".
        const std::string path = folder.empty() ? item.name : folder + "/" + item.name;
        paths << path_from_native(QByteArrayView(path));
    }
    // Ctrl+C gets here even with nothing selected, and then the clipboard keeps what it had.
    if (!paths.isEmpty()) QGuiApplication::clipboard()->setText(paths.join(u'\n') + u'\n');
}

void Tfrm_browse::closeEvent(QCloseEvent* event) {
    // Closing just hides the window, and present() can show it again; its place is kept now for
    // the next run.
    if (placed_) keep_place(*this, window_place_file(session_.cfg_file()));
    // A layout still waiting would be work for a picture nobody sees.
    relayout_->stop();
    event->accept();
}

bool Tfrm_browse::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tbl_files_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Key events do not pass through connect_guarded, so the call is wrapped in
            // session_.run here.
            session_.run([this] { file_activated(tbl_files_->currentIndex()); });
            // Stops the key from reaching the table, which could act on it a second time.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ktb
