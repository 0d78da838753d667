/*
 * Shows the counts and the entries of a ScanChanges in a modal box. shown_ keeps a copy of the
 * changes last given, and set_captions() derives both the counts and the list from it. New changes
 * and a new language therefore take the same path, and neither text is patched in place.
 */
#include "gui/scan/changes_dialog.h"

#include "gui/session/session.h"
#include "gui/toolkit/captions.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>

namespace ktb {

namespace {

// lbl_counts has no row here, because its text is put together from the counts in set_captions().
constexpr Caption kCaptions[] = {
    {"frm_changes", "What changed since the last scan", "Ce qui a changé depuis la dernière analyse",
     "What changed since the last scan"},
    {"lbl_changes", "&Entries:", "&Entrées:", "&Entries:"},
    {"cmd_oke", "&OK", "&Valider", "&OK"},
};

} // namespace

// A changed file docs/a.txt gives "~ docs/a.txt"; a damaged one has the reason added in brackets.
// Kinds other than Added and Removed take the ~ sign. The path is decoded as UTF-8, so bytes that
// are not valid UTF-8 show as replacement characters.
QString change_line(const EntryChange& change, Language lng) {
    const QChar sign = change.kind == ChangeKind::Added     ? u'+'
                       : change.kind == ChangeKind::Removed ? u'-'
                                                            : u'~';
    QString line = sign + QStringLiteral(" ") +
                   QString::fromUtf8(change.path.data(), static_cast<qsizetype>(change.path.size()));
    if (change.damaged) line += QStringLiteral(" (") + message(Msg::changes_damaged, lng) + u')';
    return line;
}

Tfrm_changes::Tfrm_changes(Session& session, QWidget& parent) : QDialog(&parent), session_(session) {
    setObjectName(QStringLiteral("frm_changes"));
    setModal(true);
    resize(520, 360);
    lbl_counts_ = make_label(this, "lbl_counts", QString(), nullptr);
    lbl_counts_->setWordWrap(true);
    model_ = new QStringListModel(this);
    lst_changes_ = new QListView(this);
    lst_changes_->setObjectName(QStringLiteral("lst_changes"));
    lst_changes_->setModel(model_);
    lst_changes_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // All lines have one height, which spares the view from measuring every item of a long list.
    lst_changes_->setUniformItemSizes(true);
    QLabel* entries = make_label(this, "lbl_changes", design_caption(kCaptions, "lbl_changes"), lst_changes_);
    // No geometry is given: the box layout below places the button.
    cmd_oke_ = make_button(this, "cmd_oke", design_caption(kCaptions, "cmd_oke"), {});
    cmd_oke_->setDefault(true);
    auto* page = new QVBoxLayout(this);
    page->addWidget(lbl_counts_);
    page->addWidget(entries);
    page->addWidget(lst_changes_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmd_oke_);
    page->addLayout(buttons);
    connect_guarded(session_.guard(), cmd_oke_, &QPushButton::clicked, this, &QDialog::accept);
    // shown_ still holds its default value here, so the list starts empty until show_changes() is
    // called.
    set_captions(session_.language());
    connect_guarded(session_.guard(), &session_, &Session::languageChanged, this,
                    &Tfrm_changes::set_captions);
}

void Tfrm_changes::set_captions(Language lng) {
    apply_captions(*this, kCaptions, lng);
    lbl_counts_->setText(
        message(Msg::changes_counts, lng).arg(shown_.added).arg(shown_.removed).arg(shown_.changed));
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(shown_.changes.size()));
    for (const EntryChange& c : shown_.changes)
        lines << change_line(c, lng);
    model_->setStringList(lines);
}

void Tfrm_changes::show_changes(const ScanChanges& changes) {
    // Copied first, since set_captions() reads shown_ and not the argument. The copy also lets the
    // lines be rebuilt if the language changes while the box is open.
    shown_ = changes;
    set_captions(session_.language());
    cmd_oke_->setFocus();
    session_.dialogs().showModal(*this);
}

QStringList Tfrm_changes::lines() const {
    return model_->stringList();
}

} // namespace ktb
