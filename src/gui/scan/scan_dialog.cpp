#include "gui/scan/scan_dialog.h"

#include "core/base/native_path.h"
#include "core/catalogue/record.h"
#include "core/copies/known_medium.h"
#include "core/scan/medium.h"
#include "core/scan/medium_record.h"
#include "gui/scan/changes_dialog.h"
#include "gui/session/session.h"
#include "gui/toolkit/captions.h"
#include "gui/toolkit/designed_layout.h"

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
};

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
QString text_in(const Caption& c, Language lng, const QString& kept) {
    const char* t = caption_in(c, lng);
    return t ? QString::fromUtf8(t) : kept;
}

std::string on_disk(const QString& path) {
    return native_path(path).toStdString();
}

// Where the walk is, told a few times a second at most.
constexpr auto kReportEvery = std::chrono::milliseconds(200);

} // namespace

Tfrm_ktbrss::Tfrm_ktbrss(Session& session, QWidget& parent)
    : QDialog(&parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      session_(session), volumes_{mounted_volumes, medium_space},
      lines_text_(QString::fromUtf8(kScanLinesCaption.design)) {
    setObjectName(QStringLiteral("frm_ktbrss"));
    setModal(true);
    resize(428, 112);
    setWindowTitle(QString::fromUtf8(kScanTitle.design));

    drv_dirss_ = new DriveBox(session_.dialogs(), this, DriveBox::Offers::FoldersAndFiles);
    drv_dirss_->setObjectName(QStringLiteral("drv_dirss"));
    drv_dirss_->setGeometry(16, 16, 145, 22);
    // A file is offered only when it holds an image or an archive that Kartabel reads.
    drv_dirss_->set_file_check(check_medium_file);

    auto design = [](const char* name) { return design_caption(kCaptions, name); };
    cmd_dirss_ = make_button(this, "cmd_dirss", design("cmd_dirss"), {224, 16, 80, 33});
    cmd_calc_ = make_button(this, "cmd_calc", design("cmd_calc"), {328, 16, 80, 33});
    cmd_save_ = make_button(this, "cmd_save", design("cmd_save"), {224, 56, 80, 33});
    cnd_cancel_ = make_button(this, "cnd_cancel", design("cnd_cancel"), {328, 56, 80, 33});
    cmd_calc_->hide();
    cmd_save_->hide();
    frm_changes_ = new Tfrm_changes(session_, *this);

    // What a running scan has gathered, and where it is.
    lbl_dirss_ = make_label(this, "lbl_dirss", QString(), nullptr);
    lbl_dirss_->setGeometry(16, 46, 200, 58);
    lbl_dirss_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbl_dirss_->hide();

    // The dialog keeps its size, or takes the size its captions need under a larger font.
    auto* layout = new DesignedLayout(*this, {428, 112});
    layout->keep_size(lbl_dirss_);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(drv_dirss_, cmd_dirss_);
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
    const Caption title[] = {mode_ == Mode::Scan ? kScanTitle : kCalcTitle};
    apply_captions(*this, title, lng);
    if (const char* hint = caption_in(kHint, lng)) {
        cmd_dirss_->setToolTip(QString::fromUtf8(hint));
        cmd_calc_->setToolTip(QString::fromUtf8(hint));
    }
    lines_text_ = text_in(kScanLinesCaption, lng, lines_text_);
    drv_dirss_->set_language(lng);
}

void Tfrm_ktbrss::drv_dirssChange() {
    const bool taken = drv_dirss_->take_choice();
    show_medium();
    if (!taken) return;
    dir_dirss_ = drv_dirss_->root();
    dir_dirssChange();
}

void Tfrm_ktbrss::dir_dirssChange() {
    // Reading the folder at once tells the person now, not at Scan, that the medium cannot be read; a file
    // was read through when it was chosen.
    if (!drv_dirss_->on_file()) read_directory(on_disk(dir_dirss_));
}

void Tfrm_ktbrss::show_medium() {
    if (scanned_) return show_progress(0, QString());
    if (!drv_dirss_->on_file()) {
        lbl_dirss_->clear();
        lbl_dirss_->hide();
        return;
    }
    show_where(drv_dirss_->root());
}

void Tfrm_ktbrss::show_where(const QString& text, const QString& hint) {
    lbl_dirss_->setText(lbl_dirss_->fontMetrics().elidedText(text, Qt::ElideMiddle, lbl_dirss_->width()));
    lbl_dirss_->setToolTip(hint.isEmpty() ? text : hint);
    lbl_dirss_->show();
}

std::optional<QString> Tfrm_ktbrss::current_root() {
    if (drv_dirss_->on_other()) drv_dirssChange();
    const QString root = drv_dirss_->root();
    if (root.isEmpty()) return std::nullopt;
    return root;
}

void Tfrm_ktbrss::open_in(Mode mode, const QString& num, const QPoint& place) {
    mode_ = mode;
    scan_saved = false;
    move(place);
    cmd_calc_->setVisible(mode == Mode::Calculate);
    cmd_dirss_->setVisible(mode == Mode::Scan);
    cmd_save_->hide();
    if (mode == Mode::Scan) reset_scan_dialog();
    drv_dirss_->fill(volumes_.list(), QDir::currentPath());
    set_captions(session_.language());
    show_medium();
    setWindowTitle(windowTitle() + QStringLiteral(" - ") + num);
    drv_dirss_->setFocus();
    session_.dialogs().showModal(*this);
}

void Tfrm_ktbrss::set_running(bool running) {
    for (QWidget* w : {static_cast<QWidget*>(drv_dirss_), static_cast<QWidget*>(cmd_dirss_),
                       static_cast<QWidget*>(cmd_save_), static_cast<QWidget*>(cmd_calc_)})
        w->setEnabled(!running);
    if (running) cnd_cancel_->setFocus();
}

void Tfrm_ktbrss::show_progress(std::size_t lines, const QString& folder) {
    const QString count = lines_text_ + QString::number(lines_ + lines);
    // Where the walk is; once it has ended, the file that is the medium, when it is one.
    const QString place = folder.isEmpty() && drv_dirss_->on_file() ? drv_dirss_->root() : folder;
    const QString where = lbl_dirss_->fontMetrics().elidedText(place, Qt::ElideMiddle, lbl_dirss_->width());
    QString text = where.isEmpty() ? count : count + u'\n' + where;
    QString hint = place; // the whole path, when the label has room for part of it only
    if (changes_) {
        // What changed since the last scan, in signs on the label and in words in its tooltip.
        text += QStringLiteral("\n+%1 -%2 ~%3")
                    .arg(changes_->added)
                    .arg(changes_->removed)
                    .arg(changes_->changed);
        const QString counts = message(Msg::changes_counts, session_.language())
                                   .arg(changes_->added)
                                   .arg(changes_->removed)
                                   .arg(changes_->changed);
        hint = hint.isEmpty() ? counts : hint + u'\n' + counts;
    }
    lbl_dirss_->setText(text);
    lbl_dirss_->setToolTip(hint);
    lbl_dirss_->show();
}

void Tfrm_ktbrss::cmd_dirssClick() {
    const std::optional<QString> root = current_root();
    if (!root) return;
    // A further walk adds to the lines: what changed is told anew at its end.
    diff_.stop();
    changes_.reset();
    set_running(true);
    show_progress(0, *root);
    using Walk = BackgroundWork<WalkProgress, WalkResult>;
    walk_.start(
        [walker = walker_, root = on_disk(*root)](Walk::Out& out) {
            auto last = std::chrono::steady_clock::now() - kReportEvery;
            const FolderVisit visit = [&](std::size_t lines, std::string_view folder) {
                const auto now = std::chrono::steady_clock::now();
                if (now - last < kReportEvery) return;
                last = now;
                out.put(WalkProgress{
                    lines, QString::fromUtf8(folder.data(), static_cast<qsizetype>(folder.size()))});
            };
            return walker(root, out.stop_flag(), visit);
        },
        {.results =
             [this](std::vector<WalkProgress>&& told) {
                 show_progress(told.back().lines, told.back().folder);
             },
         .done = [this](WalkResult result) { session_.run([&] { scan_ended(std::move(result)); }); },
         // A walk that fails otherwise ends as a folder that could not be read.
         .failed =
             [this, root = on_disk(*root)](std::exception_ptr error) {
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

void Tfrm_ktbrss::scan_ended(WalkResult result) {
    set_running(false);
    mem_dirss_ += result.contents;
    lines_ += result.lines;
    gather_walk(seen_, result);
    scanned_ = true;
    show_progress(0, QString());
    // A folder, image or archive that cannot be read stops the scan; what was gathered before stays, Save
    // stays hidden.
    if (result.failure) {
        cmd_dirss_->setFocus();
        throw_walk_failure(*result.failure);
    }
    // A part of the medium that could not be read is named; the rest can be saved.
    for (const WalkFailure& note : result.notes)
        session_.dialogs().message(walk_failure_text(note, session_.language()), Icon::Warning, Buttons::Ok);
    if (!result.stopped) cmd_save_->show();
    cmd_save_->setFocus(); // the focus went to Cancel while the scan ran; it goes on to the next step
    if (result.stopped) return;
    tell_known_medium();
    compare_with_last_scan();
}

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
    diff_.start(
        [path = oc.catalogue().path(), id = oc.cursor().rowId(), now = seen_.entries](Diff::Out& out) {
            const std::optional<ScanChanges> none;
            const auto catalogue =
                Catalogue::open(path, Catalogue::Access::ReadOnly, sql::Patience{2000, &out.stop_flag()});
            const std::optional<StoredScan> before = catalogue->scan_of(id);
            if (!before || out.stopping()) return none;
            return std::optional<ScanChanges>(scan_changes(*before, now));
        },
        {.done =
             [this](std::optional<ScanChanges> changes) {
                 session_.run([&] {
                     changes_ = std::move(changes);
                     show_progress(0, QString());
                     // Before Save, what changed is shown in a box of its own; the counts stay in the dialog.
                     if (changes_ && !changes_->empty()) frm_changes_->show_changes(*changes_);
                 });
             },
         // Nothing to tell when the last scan cannot be read: the scan itself can still be saved.
         .failed = [](std::exception_ptr) {}});
}

void Tfrm_ktbrss::save_into_record(const QString& root, bool with_contents) {
    Query& q = session_.catalogue().cursor();
    q.edit();
    try {
        const std::string_view contents(mem_dirss_);
        fill_capacity(root, with_contents ? &contents : nullptr);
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
    session_.dialogs().message(session_.msg(Msg::scan_done), Icon::Warning, Buttons::Ok);
    scan_saved = true;
    QDialog::accept();
}

void Tfrm_ktbrss::cmd_saveClick() {
    if (const std::optional<QString> root = current_root()) save_into_record(*root, true);
}

void Tfrm_ktbrss::cmd_calcClick() {
    if (const std::optional<QString> root = current_root()) save_into_record(*root, false);
}

void Tfrm_ktbrss::fill_capacity(const QString& root, const std::string_view* contents) {
    const CfgEntry& entry = session_.settings().current();
    const FieldChanges fields =
        scanned_fields(volumes_.space(root), entry.cfg_unit, entry.cfg_round, contents);
    Query& q = session_.catalogue().cursor();
    for (int field = 0; field < kFieldCount; ++field)
        if (const auto& value = fields[static_cast<std::size_t>(field)]) q.setText(field, *value);
}

void Tfrm_ktbrss::cnd_cancelClick() {
    walk_.stop();
    diff_.stop();
    set_running(false);
    scan_saved = false;
    reset_scan_dialog();
    QDialog::reject();
}

void Tfrm_ktbrss::reject() {
    session_.run([this] { cnd_cancelClick(); });
}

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
