/*
 * Lets the person choose a medium, walks it in the background and stores what was found in the
 * open record or in a new one. Four background works serve it: check_ reads a chosen file through,
 * walk_ scans, diff_ compares with the last scan, and space_ measures the volume for Save or
 * Calculate. Successive scans add up in mem_dirss_, lines_ and seen_ until reset_scan_dialog()
 * empties them. Callers use open_in(), then read scan_saved and, for a new medium, added_number().
 */
#include "gui/scan/scan_dialog.h"

#include "core/base/native_path.h"
#include "core/catalogue/record.h"
#include "core/copies/known_medium.h"
#include "core/scan/medium.h"
#include "core/scan/medium_record.h"
#include "core/scan/missing_figures.h"
#include "core/texts/size_text.h"
#include "gui/scan/changes_dialog.h"
#include "gui/session/session.h"
#include "gui/toolkit/captions.h"
#include "gui/toolkit/designed_layout.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <cerrno>
#include <chrono>
#include <new>

namespace ktb {

namespace {

constexpr Caption kCaptions[] = {
    {"cmd_dirss", "S&can", "&Contenu", "S&can"},
    {"cmd_calc", "Ca&lculate", "Ca&lculer", "Ca&lculate"},
    {"cmd_save", "&Save", "&Sauver", "&Save"},
    {"cnd_cancel", "&Cancel", "&Annuler", "&Cancel"},
    {"chk_hash", "Content &hashes (reads every file)", "&Empreintes du contenu (lit chaque fichier)",
     "Content &hashes (reads every file)"},
};

// The title depends on the mode, so it stands apart from kCaptions. Both titles carry the same
// object name, and set_captions() applies the one that fits mode_.
constexpr Caption kScanTitle = {"frm_ktbrss", "Insert and choose your diskette unit, then press 'Scan'...",
                                "Insérer et choisir l'unité de disquette, puis appuyer sur 'Contenu'...",
                                "Chose your diskette unit, then press 'Scan'..."};
constexpr Caption kCalcTitle = {"frm_ktbrss",
                                "Insert and choose your diskette unit, then press 'Calculate'...",
                                "Insérer et choisir l'unité de disquette, puis appuyer sur 'Calculer'...",
                                "Chose your diskette unit, then press 'Scan'..."};

// The hint of Scan and of Calculate.
constexpr Caption kHint = {"hint", "Before pressing, is the diskette in its drive ?",
                           "Avant d'appuyer, la disquette est-elle dans son lecteur ?", ""};
// What the label shows while a chosen file is read through, and while the space of a medium is counted.
constexpr Caption kReading = {"reading", "Reading the file...", "Lecture du fichier...",
                              "Reading the file..."};
constexpr Caption kCounting = {"counting", "Counting the space...", "Calcul de l'espace...",
                               "Counting the space..."};
// What a scan found: its files, its folders and their size.
constexpr Caption kTotals = {"totals", "Files: %1, folders: %2, %3", "Fichiers: %1, dossiers: %2, %3",
                             "Files: %1, folders: %2, %3"};

// Where a caption has no text for the language, the text shown so far is kept.
QString text_in(const Caption& c, Language lng, const QString& kept) {
    const char* t = caption_in(c, lng);
    return t ? QString::fromUtf8(t) : kept;
}

// The walker takes paths as bytes while the widgets take QString: on_disk() goes one way, shown()
// the other.
std::string on_disk(const QString& path) {
    return native_path(path).toStdString();
}

QString shown(const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Where the walk is, told a few times a second at most.
constexpr auto kReportEvery = std::chrono::milliseconds(200);

} // namespace

// The window has a title but no close button, so the person leaves by the buttons or by Escape,
// which arrives in reject(). The texts start from the design captions because text_in() may have
// to keep the previous text, even at the first set_captions().
Tfrm_ktbrss::Tfrm_ktbrss(Session& session, QWidget& parent)
    : QDialog(&parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      session_(session), volumes_{mounted_volumes, medium_space},
      lines_text_(QString::fromUtf8(kScanLinesCaption.design)),
      bytes_text_(QString::fromUtf8(kScanBytesCaption.design)),
      reading_text_(QString::fromUtf8(kReading.design)), counting_text_(QString::fromUtf8(kCounting.design)),
      totals_text_(QString::fromUtf8(kTotals.design)) {
    setObjectName(QStringLiteral("frm_ktbrss"));
    setModal(true);
    resize(428, 112);
    setWindowTitle(QString::fromUtf8(kScanTitle.design));

    drv_dirss_ = new DriveBox(session_.dialogs(), this, DriveBox::Offers::FoldersAndFiles);
    drv_dirss_->setObjectName(QStringLiteral("drv_dirss"));
    drv_dirss_->setGeometry(16, 16, 145, 22);

    auto design = [](const char* name) { return design_caption(kCaptions, name); };
    cmd_dirss_ = make_button(this, "cmd_dirss", design("cmd_dirss"), {224, 16, 80, 33});
    cmd_calc_ = make_button(this, "cmd_calc", design("cmd_calc"), {328, 16, 80, 33});
    cmd_save_ = make_button(this, "cmd_save", design("cmd_save"), {224, 56, 80, 33});
    cnd_cancel_ = make_button(this, "cnd_cancel", design("cnd_cancel"), {328, 56, 80, 33});
    cmd_calc_->hide();
    cmd_save_->hide();
    frm_changes_ = new Tfrm_changes(session_, *this);

    // What a running scan has gathered, and where it is; once it has ended, what it found.
    lbl_dirss_ = make_label(this, "lbl_dirss", QString(), nullptr);
    lbl_dirss_->setGeometry(16, 44, 200, 46);
    lbl_dirss_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbl_dirss_->hide();

    chk_hash_ = new QCheckBox(design("chk_hash"), this);
    chk_hash_->setObjectName(QStringLiteral("chk_hash"));
    chk_hash_->setGeometry(16, 92, 392, 17);

    // The dialog keeps its size, or takes the size its captions need under a larger font.
    auto* layout = new DesignedLayout(*this, {428, 112});
    layout->keep_size(lbl_dirss_);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // One chain serves all modes, since Tab passes over hidden widgets: Calculate comes last, and
    // Scan, Save and the hash box are skipped while they are hidden.
    setTabOrder(drv_dirss_, chk_hash_);
    setTabOrder(chk_hash_, cmd_dirss_);
    setTabOrder(cmd_dirss_, cmd_save_);
    setTabOrder(cmd_save_, cnd_cancel_);
    setTabOrder(cnd_cancel_, cmd_calc_);

    connect_guarded(session_.guard(), drv_dirss_, &QComboBox::currentIndexChanged, this,
                    &Tfrm_ktbrss::drv_dirssChange);
    connect_guarded(session_.guard(), cmd_dirss_, &QPushButton::clicked, this, &Tfrm_ktbrss::cmd_dirssClick);
    connect_guarded(session_.guard(), cmd_save_, &QPushButton::clicked, this, &Tfrm_ktbrss::cmd_saveClick);
    connect_guarded(session_.guard(), cmd_calc_, &QPushButton::clicked, this, &Tfrm_ktbrss::cmd_calcClick);
    connect_guarded(session_.guard(), cnd_cancel_, &QPushButton::clicked, this,
                    &Tfrm_ktbrss::cnd_cancelClick);

    set_captions(session_.language());
    connect_guarded(session_.guard(), &session_, &Session::languageChanged, this, &Tfrm_ktbrss::set_captions);
    drv_dirss_->fill(volumes_.list(), QDir::currentPath());
}

Tfrm_ktbrss::~Tfrm_ktbrss() = default;

void Tfrm_ktbrss::set_captions(Language lng) {
    apply_captions(*this, kCaptions, lng);
    const Caption title[] = {mode_ == Mode::Calculate ? kCalcTitle : kScanTitle};
    apply_captions(*this, title, lng);
    if (const char* hint = caption_in(kHint, lng)) {
        cmd_dirss_->setToolTip(QString::fromUtf8(hint));
        cmd_calc_->setToolTip(QString::fromUtf8(hint));
    }
    lines_text_ = text_in(kScanLinesCaption, lng, lines_text_);
    bytes_text_ = text_in(kScanBytesCaption, lng, bytes_text_);
    reading_text_ = text_in(kReading, lng, reading_text_);
    counting_text_ = text_in(kCounting, lng, counting_text_);
    totals_text_ = text_in(kTotals, lng, totals_text_);
    drv_dirss_->set_language(lng);
    // These lines are composed here and not taken from the caption table, so they are drawn again
    // in the new language.
    if (scanned_) show_scanned();
}

// When take_choice() reports nothing taken, the label is still refreshed but dir_dirss_ keeps its
// value. A picked file goes to the background check, as reading it through may take long; a folder
// is read at once.
void Tfrm_ktbrss::drv_dirssChange() {
    const bool taken = drv_dirss_->take_choice();
    show_medium();
    if (!taken) return;
    dir_dirss_ = drv_dirss_->root();
    if (const QString file = drv_dirss_->picked_file(); !file.isEmpty()) return check_file(file);
    dir_dirssChange();
}

void Tfrm_ktbrss::dir_dirssChange() {
    // Reading the folder at once tells the person now, not at Scan, that the medium cannot be read; a file
    // was read through when it was chosen.
    if (!drv_dirss_->on_file()) read_directory(on_disk(dir_dirss_));
}

// Reads the whole file through in the background with all controls but Cancel disabled. The work
// yields no value: it either ends, and the file stands, or throws, and the file is refused.
void Tfrm_ktbrss::check_file(const QString& file) {
    set_running(true);
    show_where(reading_text_ + u'\n' + file, file);
    // The work is given copies of the checker and the path, not this, so it touches no widget.
    check_.start(
        [check = check_file_, file](BackgroundWork<std::monostate, std::monostate>::Out&) {
            check(file);
            return std::monostate{};
        },
        {.done =
             [this](std::monostate) {
                 session_.run([this] {
                     set_running(false);
                     show_medium();
                     drv_dirss_->setFocus(); // back from Cancel, where it waited
                 });
             },
         // A file that is no medium Kartabel reads is not offered: the box stands where it stood.
         .failed =
             [this, file](std::exception_ptr error) {
                 session_.run([&] {
                     set_running(false);
                     drv_dirss_->refuse_file(file);
                     // Read after refuse_file(), which has put the box back on its earlier place.
                     dir_dirss_ = drv_dirss_->root();
                     show_medium();
                     drv_dirss_->setFocus();
                     // Rethrown last, because nothing after it would run: the controls, the folder
                     // and the label must be restored by then.
                     std::rethrow_exception(error);
                 });
             }});
}

// The label has three states, tried in this order: the totals once something was scanned, else the
// path of the chosen file, else hidden.
void Tfrm_ktbrss::show_medium() {
    if (scanned_) return show_scanned();
    if (!drv_dirss_->on_file()) {
        lbl_dirss_->clear();
        lbl_dirss_->hide();
        return;
    }
    show_where(drv_dirss_->root());
}

// Each line is shortened separately, as elidedText() measures its text as a single line. Cutting
// in the middle keeps both the start of a path and its file name; the tooltip holds the text in
// full.
void Tfrm_ktbrss::show_where(const QString& text, const QString& hint) {
    QStringList lines = text.split(u'\n');
    for (QString& line : lines)
        line = lbl_dirss_->fontMetrics().elidedText(line, Qt::ElideMiddle, lbl_dirss_->width());
    lbl_dirss_->setText(lines.join(u'\n'));
    lbl_dirss_->setToolTip(hint.isEmpty() ? text : hint);
    lbl_dirss_->show();
}

// Gives the place to work on, or nothing when the caller must stop. Where the box stands on its
// "other" entry, the choice is taken first. That may start a file check, and the person then
// presses the button again once the check has ended.
std::optional<QString> Tfrm_ktbrss::current_root() {
    if (drv_dirss_->on_other()) drv_dirssChange();
    if (check_.running()) return std::nullopt; // a file chosen just now is still read through
    const QString root = drv_dirss_->root();
    if (root.isEmpty()) return std::nullopt;
    return root;
}

// Prepares the dialog for one use and shows it. The results are cleared first, so a caller can't
// read those of an earlier use, and mode_ is set before set_captions(), which picks the title by
// it.
void Tfrm_ktbrss::open_in(Mode mode, const QString& num, const QPoint& place) {
    mode_ = mode;
    scan_saved = false;
    added_ = 0;
    move(place);
    cmd_calc_->setVisible(mode == Mode::Calculate);
    cmd_dirss_->setVisible(mode != Mode::Calculate);
    chk_hash_->setVisible(mode != Mode::Calculate);
    // Save comes back only when a walk has run to its end.
    cmd_save_->hide();
    if (mode != Mode::Calculate) reset_scan_dialog();
    drv_dirss_->fill(volumes_.list(), QDir::currentPath());
    set_captions(session_.language());
    show_medium();
    // set_captions() has just set a fresh title, so the numbers of earlier openings do not pile up
    // in it.
    setWindowTitle(windowTitle() + QStringLiteral(" - ") + num);
    drv_dirss_->setFocus();
    session_.dialogs().showModal(*this);
}

// Cancel is left out of the list because it is the way to stop the work. It also takes the focus,
// which a disabled widget cannot keep.
void Tfrm_ktbrss::set_running(bool running) {
    for (QWidget* w : {static_cast<QWidget*>(drv_dirss_), static_cast<QWidget*>(cmd_dirss_),
                       static_cast<QWidget*>(cmd_save_), static_cast<QWidget*>(cmd_calc_),
                       static_cast<QWidget*>(chk_hash_)})
        w->setEnabled(!running);
    if (running) cnd_cancel_->setFocus();
}

void Tfrm_ktbrss::show_progress(const WalkProgress& progress) {
    // progress.lines counts the running walk alone and lines_ the walks before it: after a first
    // walk of 120 lines, 30 lines into the second the label says 150.
    QString text = lines_text_ + QString::number(lines_ + progress.lines);
    // Stays 0 when hashing is off, and the line is then left out.
    if (progress.hashed > 0)
        text +=
            u'\n' + bytes_text_ + size_text(static_cast<std::int64_t>(progress.hashed), session_.language());
    const QString where =
        lbl_dirss_->fontMetrics().elidedText(progress.folder, Qt::ElideMiddle, lbl_dirss_->width());
    lbl_dirss_->setText(where.isEmpty() ? text : text + u'\n' + where);
    lbl_dirss_->setToolTip(progress.folder); // the whole path, when the label has room for part of it only
    lbl_dirss_->show();
}

void Tfrm_ktbrss::show_scanned() {
    const Language lng = session_.language();
    QStringList lines{lines_text_ + QString::number(lines_)};
    const QString file = drv_dirss_->on_file() ? drv_dirss_->root() : QString();
    const Medium& m = seen_.medium;
    // A medium without a label goes by the path of its file; a folder without a label gets no name
    // line.
    const QString name = !m.label.empty() ? shown(m.label) : file;
    if (!name.isEmpty())
        lines << lbl_dirss_->fontMetrics().elidedText(name, Qt::ElideMiddle, lbl_dirss_->width());
    lines << totals_text_.arg(m.files).arg(m.folders).arg(size_text(m.bytes, lng));
    QString hint = file.isEmpty() ? lines.join(u'\n') : file;
    // With 3 entries added, 1 removed and 2 changed, the label shows "+3 -1 ~2". An unset changes_
    // means that no comparison is at hand, and the line is missing; a comparison that found no
    // difference shows "+0 -0 ~0".
    if (changes_) {
        // What changed since the last scan, in signs on the label and in words in its tooltip.
        lines << QStringLiteral("+%1 -%2 ~%3")
                     .arg(changes_->added)
                     .arg(changes_->removed)
                     .arg(changes_->changed);
        hint += u'\n' + message(Msg::changes_counts, lng)
                            .arg(changes_->added)
                            .arg(changes_->removed)
                            .arg(changes_->changed);
    }
    lbl_dirss_->setText(lines.join(u'\n'));
    lbl_dirss_->setToolTip(hint);
    lbl_dirss_->show();
}

// Starts one walk; pressing again later adds another to what was gathered, for a record made of
// several media or folders.
void Tfrm_ktbrss::cmd_dirssClick() {
    const std::optional<QString> root = current_root();
    if (!root) return;
    // A further walk adds to the lines: what changed is told anew at its end.
    diff_.stop();
    changes_.reset();
    set_running(true);
    // Puts the starting folder on the label before the walker's first report.
    show_progress(WalkProgress{0, *root, 0});
    using Walk = BackgroundWork<WalkProgress, WalkResult>;
    // The checkbox and the path are read here and captured as values, so the background work uses
    // no widget. Each report is a complete state, so when several arrive together only the last is
    // shown.
    walk_.start(
        [walker = walker_, root = on_disk(*root), hash = chk_hash_->isChecked()](Walk::Out& out) {
            // Set one interval back so that the first report goes out at once.
            auto last = std::chrono::steady_clock::now() - kReportEvery;
            WalkProgress now;
            const auto report = [&] {
                const auto at = std::chrono::steady_clock::now();
                // A report 50 ms after the last one is dropped and one after 210 ms goes out.
                // Nothing is lost by dropping, since now keeps the running figures and the next
                // report carries them.
                if (at - last < kReportEvery) return;
                last = at;
                out.put(now);
            };
            const FolderVisit visit = [&](std::size_t lines, std::string_view folder) {
                now.lines = lines;
                now.folder = QString::fromUtf8(folder.data(), static_cast<qsizetype>(folder.size()));
                report();
            };
            WalkOptions options;
            options.hash = hash;
            options.hashed = [&](std::uint64_t bytes) {
                // Bytes arrive as increments and are summed, while the visitor's line count is a
                // total and is assigned: calls with 4096 and 1024 make 5120.
                now.hashed += bytes;
                report();
            };
            // The stop flag is handed to the walker so that Cancel can end the walk midway.
            return walker(root, out.stop_flag(), visit, options);
        },
        {.results = [this](std::vector<WalkProgress>&& told) { show_progress(told.back()); },
         .done = [this](WalkResult result) { session_.run([&] { scan_ended(std::move(result)); }); },
         // A walk that fails otherwise ends as a folder that could not be read.
         .failed =
             [this, root = on_disk(*root)](std::exception_ptr error) {
                 // The exception is turned into a WalkFailure, so scan_ended() alone enables the
                 // controls again and reports, however the walk ended. Lack of memory becomes
                 // ENOMEM, anything else EIO.
                 WalkResult result;
                 try {
                     std::rethrow_exception(error);
                 } catch (const std::bad_alloc&) {
                     result.failure = WalkFailure{root, ENOMEM};
                 } catch (...) {
                     result.failure = WalkFailure{root, EIO};
                 }
                 session_.run([&] { scan_ended(std::move(result)); });
             }});
}

// Receives every end of a walk: complete, stopped or failed. The controls are enabled first
// because a failure leaves by an exception, and what the walk gathered is added in all three
// cases.
void Tfrm_ktbrss::scan_ended(WalkResult result) {
    set_running(false);
    mem_dirss_ += result.contents;
    lines_ += result.lines;
    gather_walk(seen_, result);
    scanned_ = true;
    show_scanned();
    // A folder, image or archive that cannot be read stops the scan; what was gathered before stays, Save
    // stays hidden.
    if (result.failure) {
        // Before the throw, so that the person can scan again at once.
        cmd_dirss_->setFocus();
        throw_walk_failure(*result.failure);
    }
    // A part of the medium that could not be read is named; the rest can be saved.
    for (const WalkFailure& note : result.notes)
        session_.dialogs().message(walk_failure_text(note, session_.language()), Icon::Warning, Buttons::Ok);
    if (!result.stopped) cmd_save_->show();
    cmd_save_->setFocus(); // the focus went to Cancel while the scan ran; it goes on to the next step
    // A walk cut short is not compared: the entries it never reached would count as removed.
    if (result.stopped) return;
    tell_known_medium();
    // Comes last as it only starts background work; its box opens later, after the messages above.
    compare_with_last_scan();
}

// Tells which other records hold a medium with the same uuid, in one message with a line for each.
// A record without a scan date gets the undated wording.
void Tfrm_ktbrss::tell_known_medium() {
    OpenCatalogue& oc = session_.catalogue();
    if (!oc.isOpen()) return;
    const std::int64_t id = oc.cursor().rowId();
    QStringList lines;
    for (const KnownMedium& k : records_of_medium(oc.catalogue(), seen_.medium.uuid)) {
        if (k.id == id) continue; // the medium of this very record
        lines << (k.scanned ? session_.msg(Msg::medium_known).arg(k.number, scan_day(*k.scanned))
                            : session_.msg(Msg::medium_known_undated).arg(k.number));
    }
    if (!lines.isEmpty()) session_.dialogs().message(lines.join(kLineBreak), Icon::Information, Buttons::Ok);
}

void Tfrm_ktbrss::compare_with_last_scan() {
    OpenCatalogue& oc = session_.catalogue();
    if (!oc.isOpen()) return;
    // A connection of its own reads the record's last scan, away from the window.
    using Diff = BackgroundWork<std::monostate, std::optional<ScanChanges>>;
    // The entries are copied into the work because Save moves seen_ away, possibly while the
    // comparison still runs.
    diff_.start(
        [path = oc.catalogue().path(), id = oc.cursor().rowId(), now = seen_.entries](Diff::Out& out) {
            const std::optional<ScanChanges> none;
            const auto catalogue =
                Catalogue::open(path, Catalogue::Access::ReadOnly, sql::Patience{2000, &out.stop_flag()});
            const std::optional<StoredScan> before = catalogue->scan_of(id);
            // No stored scan gives an empty optional, not an empty ScanChanges, so the label shows
            // no counts instead of zeros.
            if (!before || out.stopping()) return none;
            return std::optional<ScanChanges>(scan_changes(*before, now));
        },
        {.done =
             [this](std::optional<ScanChanges> changes) {
                 session_.run([&] {
                     changes_ = std::move(changes);
                     // The label is brought up to date before the modal box opens over it.
                     show_scanned();
                     // Before Save, what changed is shown in a box of its own; the counts stay in the dialog.
                     if (changes_ && !changes_->empty()) frm_changes_->show_changes(*changes_);
                 });
             },
         // Nothing to tell when the last scan cannot be read: the scan itself can still be saved.
         .failed = [](std::exception_ptr) {}});
}

// Measures the volume in the background, then saves by mode_. with_contents is true for Save and
// false for Calculate, and a new medium does not use it. When measuring fails nothing has been
// written, and the gathered scan stays for another try.
void Tfrm_ktbrss::save_with_space(const QString& root, bool with_contents) {
    set_running(true);
    show_where(counting_text_, root);
    space_.start([space = volumes_.space,
                  root](BackgroundWork<std::monostate, VolumeSpace>::Out&) { return space(root); },
                 {.done =
                      [this, with_contents](VolumeSpace space) {
                          session_.run([&] {
                              set_running(false);
                              show_medium();
                              if (mode_ == Mode::NewMedium)
                                  save_new_medium(space);
                              else
                                  save_into_record(space, with_contents);
                          });
                      },
                  .failed =
                      [this](std::exception_ptr error) {
                          session_.run([&] {
                              set_running(false);
                              show_medium();
                              std::rethrow_exception(error);
                          });
                      }});
}

// Reads seen_, so it must be called before seen_ is moved away or reset.
QString Tfrm_ktbrss::closing_message(const QString& message) const {
    const MissingFigures missing = missing_figures(seen_.entries, seen_.medium.hashed);
    if (!missing.any()) return message;
    return message + kLineBreak + missing_figures_text(missing, session_.language());
}

// Writes into the record that open_in()'s caller has opened alone, and leaves it in editing: the
// person still posts or cancels it. Any failure cancels the edit.
void Tfrm_ktbrss::save_into_record(const VolumeSpace& space, bool with_contents) {
    Query& q = session_.catalogue().cursor();
    q.edit();
    // Built before seen_ is handed over below.
    const QString done =
        with_contents ? closing_message(session_.msg(Msg::scan_done)) : session_.msg(Msg::scan_done);
    try {
        // This view points into mem_dirss_, so fill_capacity() must run before the move.
        const std::string_view contents(mem_dirss_);
        fill_capacity(space, with_contents ? &contents : nullptr);
        if (with_contents) {
            // Post stores what the scan saw with the record; Cancel drops it.
            seen_.lines = std::move(mem_dirss_);
            session_.catalogue().take_scan(std::move(seen_));
        }
    } catch (...) {
        // Nothing half done stays in the record.
        q.cancel();
        throw;
    }
    reset_scan_dialog();
    session_.dialogs().message(done, Icon::Warning, Buttons::Ok);
    // Set only when all has succeeded, so an exception on the way leaves it false and the caller
    // does not take the record as filled.
    scan_saved = true;
    QDialog::accept();
}

void Tfrm_ktbrss::save_new_medium(const VolumeSpace& space) {
    const CfgEntry& entry = session_.settings().current();
    // No contents are passed: the listing travels to add_scanned() in seen_.lines.
    const FieldChanges fields = scanned_fields(space, entry.cfg_unit, entry.cfg_round, nullptr);
    const QString bas = shown(seen_.medium.label);
    // Moved, not copied, as a listing can be long; the catch below has to move it back.
    seen_.lines = std::move(mem_dirss_);
    try {
        // The record, its contents and what the scan saw, in one change: the number is taken as it is stored.
        added_ = add_scanned(session_.catalogue().catalogue(), bas, fields, &seen_);
    } catch (...) {
        // Nothing was stored; the scan stays, to be saved again.
        mem_dirss_ = std::move(seen_.lines);
        // A moved-from string has an unspecified value, so it is emptied explicitly.
        seen_.lines.clear();
        throw;
    }
    // Both the message and its missing figures need seen_, which the reset on the next line
    // empties.
    const QString done = closing_message(session_.msg(Msg::scan_stored) + QString::number(added_));
    reset_scan_dialog();
    session_.dialogs().message(done, Icon::Information, Buttons::Ok);
    scan_saved = true;
    QDialog::accept();
}

void Tfrm_ktbrss::cmd_saveClick() {
    if (const std::optional<QString> root = current_root()) save_with_space(*root, true);
}

void Tfrm_ktbrss::cmd_calcClick() {
    if (const std::optional<QString> root = current_root()) save_with_space(*root, false);
}

// contents is null when only the figures are wanted. Fields that come back without a value are
// skipped and keep what the record holds.
void Tfrm_ktbrss::fill_capacity(const VolumeSpace& space, const std::string_view* contents) {
    const CfgEntry& entry = session_.settings().current();
    const FieldChanges fields = scanned_fields(space, entry.cfg_unit, entry.cfg_round, contents);
    Query& q = session_.catalogue().cursor();
    for (int field = 0; field < kFieldCount; ++field)
        if (const auto& value = fields[static_cast<std::size_t>(field)]) q.setText(field, *value);
}

// All four works are stopped before the state they report into is cleared. Whether a check is
// running is asked before check_.stop(), as the answer decides if the picked file is refused.
void Tfrm_ktbrss::cnd_cancelClick() {
    walk_.stop();
    // A file not read through yet is not offered.
    if (check_.running()) drv_dirss_->refuse_file(drv_dirss_->picked_file());
    check_.stop();
    space_.stop();
    diff_.stop();
    set_running(false);
    scan_saved = false;
    reset_scan_dialog();
    // Called by its qualified name: reject() is overridden to call this method, and a plain call
    // would recurse without end.
    QDialog::reject();
}

// Escape comes here, and so stops the works and clears the scan just as the button does.
void Tfrm_ktbrss::reject() {
    session_.run([this] { cnd_cancelClick(); });
}

// The comparison is stopped before changes_ is cleared, as its end would fill changes_ again. The
// dialog object lives on between openings, so the memory of a long listing is given back here.
// Assigning a new ScannedMedium also gives seen_ a defined value after a save has moved it away.
void Tfrm_ktbrss::reset_scan_dialog() {
    diff_.stop();
    changes_.reset();
    dir_dirss_.clear();
    mem_dirss_.clear();
    mem_dirss_.shrink_to_fit();
    seen_ = ScannedMedium();
    lines_ = 0;
    scanned_ = false;
    lbl_dirss_->clear();
    lbl_dirss_->hide();
}

} // namespace ktb
