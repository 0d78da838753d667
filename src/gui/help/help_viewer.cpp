/*
 * Shows the help file in a text browser, with history buttons, a contents button and a search.
 * show_topic() and show_missing() are the ways in, and both end in present(). When the file is
 * missing or unreadable, problem_ and its two companions keep what went wrong, so that the page
 * can be written again in another language. home_ is set only while a help file is shown, and the
 * contents button follows it.
 */
#include "gui/help/help_viewer.h"

#include "gui/help/text_find.h"
#include "gui/session/session.h"
#include "gui/toolkit/captions.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextBlock>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <vector>

namespace ktb {

namespace {

// The first text of each row is the name that the constructor passes to design(), so the two must
// be changed together.
constexpr Caption kCaptions[] = {
    {"frm_help", "Kartabel help", "Aide de Kartabel", "Kartabel help"},
    {"cmd_back", "&Back", "&Précédent", "&Back"},
    {"cmd_forward", "&Forward", "Sui&vant", "&Forward"},
    {"cmd_home", "C&ontents", "S&ommaire", "C&ontents"},
    {"lbl_find", "Fin&d:", "&Rechercher:", "Fin&d:"},
    {"cmd_find", "Find &next", "Occurrence &suivante", "Find &next"},
    {"cmd_close", "&Close", "&Fermer", "&Close"},
};

// The viewer's own words.
constexpr Words kMissing = {
    "<h2>The help file cannot be found</h2>"
    "<p>Kartabel looks for its help file <b>%1</b> in these folders, in this order, and it is in none of "
    "them:</p>%2<p>Installing Kartabel again puts the file back in its place.</p>",
    "<h2>Fichier d'aide introuvable</h2>"
    "<p>Kartabel cherche son fichier d'aide <b>%1</b> dans ces dossiers, dans cet ordre, et il n'est dans "
    "aucun:</p>%2<p>Une nouvelle installation de Kartabel remet le fichier à sa place.</p>"};
// %1 is the path of the file and %2 the system's reason.
constexpr Words kUnreadable = {"<h2>The help file cannot be read</h2><p><b>%1</b></p><p>%2</p>",
                               "<h2>Lecture du fichier d'aide impossible</h2><p><b>%1</b></p><p>%2</p>"};
constexpr Words kWrapped = {"Went on from the top", "Reprise depuis le début"};

QString design(const char* name) {
    return design_caption(kCaptions, name);
}

} // namespace

Tfrm_help::Tfrm_help(Session& session, QWidget& parent) : QWidget(&parent, Qt::Window), session_(session) {
    setObjectName(QStringLiteral("frm_help"));
    setWindowTitle(design("frm_help"));
    resize(720, 560);

    cmd_back_ = make_button(this, "cmd_back", design("cmd_back"), {});
    cmd_forward_ = make_button(this, "cmd_forward", design("cmd_forward"), {});
    cmd_home_ = make_button(this, "cmd_home", design("cmd_home"), {});
    // Made before its label, which is given a pointer to it.
    txt_find_ = new QLineEdit(this);
    txt_find_->setObjectName(QStringLiteral("txt_find"));
    lbl_find_ = make_label(this, "lbl_find", design("lbl_find"), txt_find_);
    cmd_find_ = make_button(this, "cmd_find", design("cmd_find"), {});
    cmd_close_ = make_button(this, "cmd_close", design("cmd_close"), {});

    brw_help_ = new QTextBrowser(this);
    brw_help_->setObjectName(QStringLiteral("brw_help"));
    // Every link of the help file leads inside it; nothing is handed to another program from here.
    brw_help_->setOpenExternalLinks(false);

    lbl_status_ = make_label(this, "lbl_status", QString(), nullptr);

    auto* bar = new QHBoxLayout;
    bar->addWidget(cmd_back_);
    bar->addWidget(cmd_forward_);
    bar->addWidget(cmd_home_);
    bar->addSpacing(16);
    bar->addWidget(lbl_find_);
    bar->addWidget(txt_find_, 1);
    bar->addWidget(cmd_find_);
    bar->addSpacing(16);
    bar->addWidget(cmd_close_);
    auto* page = new QVBoxLayout(this);
    page->addLayout(bar);
    page->addWidget(brw_help_, 1);
    page->addWidget(lbl_status_);

    // Tab starts at the page and then follows the bar from left to right; by order of creation the
    // page would come last.
    setTabOrder(brw_help_, cmd_back_);
    setTabOrder(cmd_back_, cmd_forward_);
    setTabOrder(cmd_forward_, cmd_home_);
    setTabOrder(cmd_home_, txt_find_);
    setTabOrder(txt_find_, cmd_find_);
    setTabOrder(cmd_find_, cmd_close_);

    // The history signals below switch Back and Forward on. Contents waits for show_topic() to set
    // home_.
    cmd_back_->setEnabled(false);
    cmd_forward_->setEnabled(false);
    cmd_home_->setEnabled(false);
    connect(brw_help_, &QTextBrowser::backwardAvailable, cmd_back_, &QWidget::setEnabled);
    connect(brw_help_, &QTextBrowser::forwardAvailable, cmd_forward_, &QWidget::setEnabled);

    const Guard& guard = session_.guard();
    connect_guarded(guard, cmd_back_, &QPushButton::clicked, this, &Tfrm_help::cmd_backClick);
    connect_guarded(guard, cmd_forward_, &QPushButton::clicked, this, &Tfrm_help::cmd_forwardClick);
    connect_guarded(guard, cmd_home_, &QPushButton::clicked, this, &Tfrm_help::cmd_homeClick);
    connect_guarded(guard, cmd_find_, &QPushButton::clicked, this, &Tfrm_help::cmd_findClick);
    connect_guarded(guard, txt_find_, &QLineEdit::returnPressed, this, &Tfrm_help::cmd_findClick);
    connect_guarded(guard, cmd_close_, &QPushButton::clicked, this, &Tfrm_help::cmd_closeClick);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect_guarded(guard, escape, &QShortcut::activated, this, &Tfrm_help::cmd_closeClick);

    // The signal only tells of later changes, so the language already in force is applied once by
    // hand.
    set_captions(session_.language());
    connect_guarded(guard, &session_, &Session::languageChanged, this, &Tfrm_help::set_captions);
}

void Tfrm_help::set_captions(Language lng) {
    apply_captions(*this, kCaptions, lng);
    // Places the buttons for their new captions now, also while the window is hidden.
    layout()->activate();
    // A message left from a search would still be in the former language.
    lbl_status_->clear();
    if (problem_ != Problem::None) show_problem();
}

void Tfrm_help::show_topic(const QString& path, const QString& topic) {
    // Opened only to learn whether it can be read and, if not, why; the browser loads the file by
    // itself afterwards.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problem_ = Problem::Unreadable;
        problem_file_ = path;
        // The system's reason takes the field that holds the folders when the file is missing.
        problem_where_ = QStringList{file.errorString()};
        show_problem();
        present();
        return;
    }
    file.close();
    QUrl url = QUrl::fromLocalFile(path);
    url.setFragment(topic);
    // The topic is left out of the comparison, so opening the same file at another topic keeps the
    // history. After a problem page, or for another file, it is cleared.
    if (problem_ != Problem::None ||
        url.adjusted(QUrl::RemoveFragment) != home_.adjusted(QUrl::RemoveFragment))
        brw_help_->clearHistory();
    problem_ = Problem::None;
    home_ = url;
    cmd_home_->setEnabled(true);
    lbl_status_->clear();
    brw_help_->setSource(url);
    brw_help_->scrollToAnchor(topic);
    present();
}

void Tfrm_help::show_missing(const QString& name, const QStringList& folders) {
    problem_ = Problem::Missing;
    problem_file_ = name;
    problem_where_ = folders;
    show_problem();
    present();
}

void Tfrm_help::show_problem() {
    const Language lng = session_.language();
    QString text;
    if (problem_ == Problem::Missing) {
        QString list = QStringLiteral("<ul>");
        for (const QString& f : problem_where_)
            list += QStringLiteral("<li>") + f.toHtmlEscaped() + QStringLiteral("</li>");
        list += QStringLiteral("</ul>");
        // Names are escaped because the page is set as HTML; the list is already markup. Both
        // texts go into one arg() call, so a "%2" within a file name is not taken for a
        // placeholder.
        text = words(kMissing, lng).arg(problem_file_.toHtmlEscaped(), list);
    } else {
        text = words(kUnreadable, lng)
                   .arg(problem_file_.toHtmlEscaped(), problem_where_.join(u' ').toHtmlEscaped());
    }
    // With home_ empty, cmd_homeClick() does nothing, and the next show_topic() sees a different
    // file.
    home_.clear();
    cmd_home_->setEnabled(false);
    brw_help_->clearHistory();
    brw_help_->setHtml(text);
}

void Tfrm_help::present() {
    // Placed beside the main window the first time only: with that at (100, 80), this one goes to
    // (160, 120). Later calls leave it where the person moved it.
    if (!placed_) {
        move(parentWidget()->pos() + QPoint(60, 40));
        placed_ = true;
    }
    // Clears the minimized state alone, so a maximized window comes back maximized.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    // The keys then scroll the page at once.
    brw_help_->setFocus();
}

void Tfrm_help::cmd_backClick() {
    brw_help_->backward();
}

void Tfrm_help::cmd_forwardClick() {
    brw_help_->forward();
}

void Tfrm_help::cmd_homeClick() {
    if (home_.isEmpty()) return;
    brw_help_->setSource(home_);
    brw_help_->scrollToAnchor(home_.fragment());
}

void Tfrm_help::cmd_findClick() {
    const QString needle = txt_find_->text();
    lbl_status_->clear();
    if (needle.isEmpty()) return;
    // The paragraphs are collected at each search, since the document changes with the page shown.
    // Their positions count from the start of the document, as the cursor's do.
    QTextDocument* doc = brw_help_->document();
    std::vector<TextBlock> blocks;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        blocks.push_back(TextBlock{b.position(), b.text()});
    // After a place found, the next search starts one character further, so the same place is not found
    // again.
    const QTextCursor at = brw_help_->textCursor();
    // After a match at 40 the search goes on from 41, so overlapping matches count too: "aa" is
    // found in "aaa" at 0, then at 1. Without a selection it starts at the caret.
    const qsizetype from = at.hasSelection() ? at.selectionStart() + 1 : at.position();
    const std::optional<TextHit> hit = find_folded(blocks, needle, from);
    if (!hit) {
        // The cursor stays where it was, so another search starts from the same place.
        lbl_status_->setText(session_.msg(Msg::not_found) + needle);
        return;
    }
    QTextCursor found(doc);
    found.setPosition(static_cast<int>(hit->position));
    // Folding compares character by character, so the match is as long as the needle: 4 characters
    // at 40 select 40 to 44. This selection is also what the next search starts from.
    found.setPosition(static_cast<int>(hit->position + needle.size()), QTextCursor::KeepAnchor);
    brw_help_->setTextCursor(found);
    brw_help_->ensureCursorVisible();
    if (hit->wrapped) lbl_status_->setText(words(kWrapped, session_.language()));
}

} // namespace ktb
