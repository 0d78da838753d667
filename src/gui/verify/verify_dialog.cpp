/*
 * Compares the file names of a chosen folder with the records shown and sorts them into two lists,
 * for the screen and for paper. The choice passes from the drive box to the directory list and on
 * to files_, which read_files fills; Go turns files_ into lists_, and Print writes lists_ without
 * matching again. The dialog is built once and reused: open_at prepares it before each showing,
 * while lists_ stays until the next Go or Return. Actions started by the widgets are connected
 * through the session's guard.
 */
#include "gui/verify/verify_dialog.h"

#include "core/verify/file_list.h"
#include "core/verify/verify_lists.h"
#include "core/verify/verify_view.h"
#include "gui/listings/printout.h"
#include "gui/session/session.h"
#include "gui/toolkit/captions.h"
#include "gui/toolkit/designed_layout.h"
#include "gui/toolkit/directory_list.h"
#include "gui/toolkit/drive_box.h"
#include "gui/toolkit/entry_list.h"
#include "gui/toolkit/gauge.h"
#include "gui/toolkit/progress.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTextEdit>
#include <algorithm>

namespace ktb {

namespace {

// The first field is the object name the constructor gives the widget, and design() looks captions
// up by it, so a name must change in both places.
constexpr Caption kCaptions[] = {
    {"frm_exist", "Are the files in the chosen directory saved?",
     "Les fichiers du répertoire choisi sont-ils sauvegardés?", "Are these files saved?"},
    {"cmd_go", "&Go", "&En avant", "Go"},
    {"cmd_print", "&Print", "Im&primer", "Print"},
    {"cmd_return", "&Return", "&Retour", "Return"},
    {"chk_match", "Pr&int the list above", "&Imprimer la liste ci-dessus", "Pr&int the list above"},
    {"chk_fail", "Print the &list above", "Imprimer &la liste ci-dessus", "Print the &list above"},
};

// The rows are the lines of a single help text, in this order. set_captions asks only the first
// row whether a language has a text, so all rows must cover the same languages.
constexpr Caption kHelp[] = {
    {"mem_exist", "Here you can easily verify if the files of the chosen directory are saved.",
     "Vérification facile pour savoir si les fichiers du répertoire choisi sont sauvegardés", ""},
    {"mem_exist", "Chose the directory, then press 'Go'.",
     "Choisir le répertoire, puis appuyer sur 'En avant'.", ""},
    {"mem_exist", "Then 2 lists appear, the saved files and the not saved ones.",
     "Deux listes apparaissent: les fichiers sauvegardés et les autres", ""},
    {"mem_exist", "Press Return to go back", "Appuyer sur 'Retour'pour revenir.", ""},
    {"mem_exist", "See the help KTB.HLP for details...", "Voir l'aide KTB.HLP pour les détails...", ""},
};

EntryList* make_list(QWidget* parent, const char* name, const QRect& place) {
    auto* l = new EntryList(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(place);
    return l;
}

QCheckBox* make_check(QWidget* parent, const char* name, const QString& caption, const QRect& place) {
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setGeometry(place);
    // Checked but hidden: the box appears with its list after Go, and unless the person unchecks
    // it the list is printed.
    c->setChecked(true);
    c->hide();
    return c;
}

// Bytes that are not UTF-8 become replacement signs on the screen only; the strings in `entries`
// keep them.
void fill(EntryList& list, const std::vector<std::string>& entries) {
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(entries.size()));
    for (const std::string& e : entries)
        texts << QString::fromUtf8(e.data(), static_cast<qsizetype>(e.size()));
    list.set_entries(texts);
}

} // namespace

Tfrm_exist::Tfrm_exist(Session& session, QWidget& parent)
    : QDialog(&parent), session_(session), started_in_(QDir::currentPath()), dlg_fnt_(font_dialog_start()) {
    setObjectName(QStringLiteral("frm_exist"));
    setModal(true);
    // The fixed places below are measured for this size, which DesignedLayout is given again
    // further down; the two must agree.
    resize(560, 425);
    auto design = [](const char* name) { return design_caption(kCaptions, name); };
    setWindowTitle(design("frm_exist"));
    // The dialog's own font, a point smaller than the window's (8 points beside the usual 9), so that its
    // help lines fit their box in either language; a larger desktop font makes it larger too.
    QFont small = font();
    // A font sized in pixels reports -1 points and is left alone. Otherwise 9 points become 8, and
    // 6.5 become 6, the least allowed.
    if (small.pointSizeF() > 0) small.setPointSizeF(std::max(6.0, small.pointSizeF() - 1));
    setFont(small);

    lbl_exist_ = make_label(this, "lbl_exist", QString(), nullptr);
    lbl_exist_->setGeometry(16, 0, 528, 22);
    drv_exist_ = new DriveBox(session_.dialogs(), this);
    drv_exist_->setObjectName(QStringLiteral("drv_exist"));
    drv_exist_->setGeometry(16, 24, 145, 22);
    dir_exist_ = new DirectoryListBox(this);
    dir_exist_->setObjectName(QStringLiteral("dir_exist"));
    dir_exist_->setGeometry(16, 56, 145, 145);
    // With a buddy, an '&' in the label marks an access key, which is why show_path doubles each
    // one.
    lbl_exist_->setBuddy(dir_exist_);
    fil_exist_ = make_list(this, "fil_exist", {16, 208, 145, 153});
    fil_exist_->setFocusPolicy(Qt::NoFocus);

    mem_exist_ = new QTextEdit(this);
    mem_exist_->setObjectName(QStringLiteral("mem_exist"));
    mem_exist_->setGeometry(184, 24, 193, 177);
    mem_exist_->setReadOnly(true);
    mem_exist_->setAcceptRichText(false);
    mem_exist_->setFocusPolicy(Qt::NoFocus);
    mem_exist_->setEnabled(false);

    gge_process_ = new ProgressGauge(this);
    gge_process_->setObjectName(QStringLiteral("gge_process"));
    gge_process_->setGeometry(384, 24, 25, 177);
    gge_process_->setOrientation(Qt::Vertical);
    gge_process_->setTextVisible(false);
    gge_process_->hide();

    cmd_go_ = make_button(this, "cmd_go", design("cmd_go"), {448, 24, 89, 33});
    cmd_print_ = make_button(this, "cmd_print", design("cmd_print"), {448, 64, 89, 33});
    cmd_return_ = make_button(this, "cmd_return", design("cmd_return"), {448, 104, 89, 33});

    lst_match_ = make_list(this, "lst_match", {184, 208, 193, 153});
    lst_fail_ = make_list(this, "lst_fail", {384, 208, 153, 153});
    lst_match_->hide();
    lst_fail_->hide();
    chk_match_ = make_check(this, "chk_match", design("chk_match"), {184, 368, 193, 17});
    chk_fail_ = make_check(this, "chk_fail", design("chk_fail"), {384, 368, 153, 17});

    // Room the person gives the dialog goes to the lists, shared by the two of the result; the buttons follow
    // the right edge and the check boxes stay under their lists.
    auto* layout = new DesignedLayout(*this, {560, 425});
    layout->keep_size(lbl_exist_);
    layout->grow(lbl_exist_, {0, 1, 0, 0});
    layout->grow(fil_exist_, {0, 0, 0, 1});
    // With 100 pixels more width, this list grows by 50 while the other moves 50 to the right and
    // grows by 50, so the gap between them stays the same.
    layout->grow(lst_match_, {0, 0.5, 0, 1});
    layout->grow(lst_fail_, {0.5, 0.5, 0, 1});
    layout->grow(chk_match_, {0, 0.5, 1, 0});
    layout->grow(chk_fail_, {0.5, 0.5, 1, 0});
    for (QWidget* button : {cmd_go_, cmd_print_, cmd_return_})
        layout->grow(button, {1, 0, 0, 0});

    // Each widget is chained to the one before it. The file list and the help text are left out,
    // as they take no focus.
    QWidget* order[] = {drv_exist_, dir_exist_, cmd_go_,    cmd_print_, cmd_return_,
                        chk_match_, chk_fail_,  lst_match_, lst_fail_};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect_guarded(session_.guard(), drv_exist_, &QComboBox::currentIndexChanged, this,
                    &Tfrm_exist::drv_existChange);
    connect_guarded(session_.guard(), dir_exist_, &QListWidget::itemActivated, this,
                    [this](QListWidgetItem* item) { open_folder(DirectoryListBox::folder_of(*item)); });
    connect_guarded(session_.guard(), cmd_go_, &QPushButton::clicked, this, &Tfrm_exist::cmd_goClick);
    connect_guarded(session_.guard(), cmd_print_, &QPushButton::clicked, this, &Tfrm_exist::cmd_printClick);
    connect_guarded(session_.guard(), cmd_return_, &QPushButton::clicked, this, &Tfrm_exist::cmd_returnClick);

    set_captions(session_.language());
    connect_guarded(session_.guard(), &session_, &Session::languageChanged, this, &Tfrm_exist::set_captions);
    // open_at fills the box again, so volumes given later by set_volume_system count from the next
    // opening.
    drv_exist_->fill(volumes_.list(), started_in_);
}

void Tfrm_exist::set_captions(Language lng) {
    apply_captions(*this, kCaptions, lng);
    // A language without a hint keeps the tool tip that is there. cmd_printClick hands these tool
    // tips to the printout, so a change here reaches the paper too.
    if (const char* hint = caption_in(kMatchHint, lng)) lst_match_->setToolTip(QString::fromUtf8(hint));
    if (const char* hint = caption_in(kFailHint, lng)) lst_fail_->setToolTip(QString::fromUtf8(hint));
    if (caption_in(kHelp[0], lng)) {
        QStringList lines;
        for (const Caption& line : kHelp)
            lines << QString::fromUtf8(caption_in(line, lng));
        mem_exist_->setPlainText(lines.join(u'\n'));
    }
    drv_exist_->set_language(lng);
}

void Tfrm_exist::open_at(const QPoint& place) {
    move(place);
    chk_match_->hide();
    chk_fail_->hide();
    mem_exist_->clear();
    // Comes back to the folder last shown, or at first to the one the process started in.
    const QString shown = dir_exist_->folder().isEmpty() ? started_in_ : dir_exist_->folder();
    // The drive box must be filled before the folder is shown, as show_folder below takes its
    // root.
    drv_exist_->fill(volumes_.list(), shown);
    // The lists show the disk as it is now; a folder gone meanwhile is told, and the dialog opens all the
    // same.
    session_.run([this, &shown] {
        // Emptied before anything that can fail, so that a folder gone meanwhile leaves no old
        // names for Go to match.
        files_.clear();
        fil_exist_->clear();
        dir_exist_->show_folder(shown, drv_exist_->root());
        read_files();
    });
    // Also brings back the help text cleared above, in the present language.
    set_captions(session_.language());
    drv_exist_->setFocus();
    session_.dialogs().showModal(*this);
}

void Tfrm_exist::drv_existChange() {
    // The signal also comes when code changes the box, as a refill may, so take_choice decides
    // whether there is a choice to follow; if not, the folder stays.
    if (!drv_exist_->take_choice()) return;
    open_folder(drv_exist_->root());
}

void Tfrm_exist::open_folder(const QString& folder) {
    dir_exist_->show_folder(folder, drv_exist_->root());
    dir_existChange();
}

// Clears first, so that a folder that cannot be read shows as empty and not with the names of the
// one before.
void Tfrm_exist::dir_existChange() {
    files_.clear();
    fil_exist_->clear();
    read_files();
    show_path();
}

void Tfrm_exist::read_files() {
    // The folder is passed as the bytes the file system uses, not as display text.
    const std::vector<DirEntry> entries = list_files(QFile::encodeName(dir_exist_->folder()).toStdString());
    files_.clear();
    files_.reserve(entries.size());
    for (const DirEntry& e : entries)
        files_.push_back(e.text);
    fill(*fil_exist_, files_);
}

void Tfrm_exist::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // A wider label shows more of the path.
    if (!lbl_exist_->text().isEmpty()) show_path();
}

void Tfrm_exist::show_path() {
    const QString& path = dir_exist_->folder();
    // The whole path as far as it fits, its middle left out otherwise; an '&' in it is no access key.
    const QString shown = lbl_exist_->fontMetrics().elidedText(path, Qt::ElideMiddle, lbl_exist_->width());
    // Doubled only after the text was cut to fit: "&&" is drawn as one sign, so "/a&&b" takes the
    // width measured for "/a&b".
    lbl_exist_->setText(QString(shown).replace(u'&', QStringLiteral("&&")));
    lbl_exist_->setToolTip(path);
}

void Tfrm_exist::cmd_goClick() {
    // The old result goes first, on the screen and in lists_, so that a walk that fails leaves
    // nothing outdated to read or print.
    lst_match_->clear();
    lst_fail_->clear();
    lists_ = VerifyLists();
    OpenCatalogue& oc = session_.catalogue();
    Query& q = oc.cursor();
    {
        // The block ends the gauge before the lists are filled, also when the walk throws. A call
        // with done 1 and total 4 becomes step(2, 4), which is 50 on the gauge.
        Progress progress(*gge_process_);
        // After each record the gauge shows the records done plus one, as a share of them all.
        lists_ = verify_view(oc.catalogue(), q, files_,
                             [&](std::int64_t done, std::int64_t total) { progress.step(done + 1, total); });
    }
    fill(*lst_match_, lists_.match);
    fill(*lst_fail_, lists_.fail);
    {
        // The window shows the last record, as after a walk through the view; one move, one repaint.
        const DataSet::Batch batch(q);
        if (!q.isEmpty()) q.last();
    }
    // Both lists appear even when one is empty, each with the check box that puts it in the
    // printout.
    lst_match_->show();
    lst_fail_->show();
    chk_match_->show();
    chk_fail_->show();
}

void Tfrm_exist::cmd_printClick() {
    QPrinter printer(QPrinter::HighResolution);
    const auto device = begin_printout(session_, printer, dlg_fnt_);
    // Without a device nothing is written and no message follows.
    if (!device) return;
    const OpenCatalogue& oc = session_.catalogue();
    // Takes the result of the last Go from lists_, not from the widgets or the disk, so a folder
    // chosen since then does not change the printout. The check boxes say which of the two lists
    // are wanted.
    write_verify_lists(
        *device, oc.cur_dir() + oc.cur_table(), lists_,
        {lst_match_->toolTip(), lst_fail_->toolTip(), chk_match_->isChecked(), chk_fail_->isChecked()});
    // Closed before the message, so the person is told of the end only once the device is
    // finished.
    device->close();
    session_.dialogs().message(session_.msg(Msg::print_done), Icon::Information, Buttons::Ok);
}

void Tfrm_exist::cmd_returnClick() {
    // The result is dropped because the dialog object lives on and would show it at the next
    // opening. The check boxes are hidden by open_at.
    lists_ = VerifyLists();
    lst_match_->clear();
    lst_fail_->clear();
    lst_match_->hide();
    lst_fail_->hide();
    // Ends the modal loop that showModal runs for open_at.
    accept();
}

} // namespace ktb
