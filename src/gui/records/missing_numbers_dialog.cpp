/*
 * Offers a list of free numbers and leaves the one picked in seekn_choice, which the caller reads
 * once the dialog has closed. The list outlives one opening: a picked number is taken out and the
 * others wait for the next Add, until a catalogue is opened or another program changes this one.
 * The caller fills the list when listEmpty() says so, and sets seekn_choice to 0 before showing
 * the dialog, since Cancel does not touch it.
 */
#include "gui/records/missing_numbers_dialog.h"

#include "core/base/integer.h"
#include "gui/session/session.h"
#include "gui/toolkit/captions.h"
#include "gui/toolkit/designed_layout.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace ktb {

namespace {
constexpr Caption kCaptions[] = {
    {"frm_seekn", "Missing numbers list", "Liste des numéros manquants", "Missing numbers list"},
    {"lbl_seekn", "Choose a &Number and press 'OK'...", "Choisir un &Numéro et appuyer sur 'OK'...",
     "Choose a &Number and press 'OK'..."},
    {"cmd_oke", "&OK", "&OK", "&OK"},
    {"cmd_can", "&Cancel", "&Annuler", "&Cancel"},
};
} // namespace

Tfrm_seekn::Tfrm_seekn(Session& session, QWidget& parent) : QDialog(&parent), session_(session) {
    setObjectName(QStringLiteral("frm_seekn"));
    setModal(true);
    resize(391, 255);
    auto design = [](const char* name) { return design_caption(kCaptions, name); };
    setWindowTitle(design("frm_seekn"));

    // Made before its label, which takes the list as buddy.
    lst_seekn_ = new QListWidget(this);
    lst_seekn_->setObjectName(QStringLiteral("lst_seekn"));
    lst_seekn_->setGeometry(112, 40, 137, 169);
    lst_seekn_->setSelectionMode(QAbstractItemView::SingleSelection);
    lbl_seekn_ = make_label(this, "lbl_seekn", design("lbl_seekn"), lst_seekn_, QPoint(16, 16));

    cmd_oke_ = make_button(this, "cmd_oke", design("cmd_oke"), {272, 16, 89, 33});
    cmd_can_ = make_button(this, "cmd_can", design("cmd_can"), {272, 64, 89, 33});
    new DesignedLayout(*this, {391, 255});
    setTabOrder(cmd_oke_, cmd_can_);
    setTabOrder(cmd_can_, lst_seekn_);

    connect_guarded(session_.guard(), cmd_oke_, &QPushButton::clicked, this, &Tfrm_seekn::cmd_okeClick);
    connect_guarded(session_.guard(), cmd_can_, &QPushButton::clicked, this, &Tfrm_seekn::cmd_canClick);
    set_captions(session_.language());
    connect_guarded(session_.guard(), &session_, &Session::languageChanged, this, &Tfrm_seekn::set_captions);
    // Numbers missing from one catalogue mean nothing in another.
    connect(&session_.catalogue(), &OpenCatalogue::opened, lst_seekn_, &QListWidget::clear);
    // Nor once another program has added or deleted records: the next Add looks again.
    connect(&session_.catalogue(), &OpenCatalogue::changedElsewhere, lst_seekn_, &QListWidget::clear);
}

void Tfrm_seekn::set_captions(Language lng) {
    apply_captions(*this, kCaptions, lng);
}

void Tfrm_seekn::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // With the first row chosen by selectFirst(), pressing OK at once takes that number.
    cmd_oke_->setFocus(); // the first control of the tab order
}

bool Tfrm_seekn::listEmpty() const {
    return lst_seekn_->count() == 0;
}

void Tfrm_seekn::fill(const std::vector<std::int64_t>& numbers) {
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(numbers.size()));
    for (auto n : numbers)
        texts << QString::number(n);
    lst_seekn_->clear();
    lst_seekn_->addItems(texts);
}

void Tfrm_seekn::selectFirst() {
    if (lst_seekn_->count() > 0) lst_seekn_->setCurrentRow(0);
}

void Tfrm_seekn::cmd_okeClick() {
    QListWidgetItem* item = lst_seekn_->currentItem();
    // An item can be current without being selected, so both are asked. Text that is not an
    // integer from 1 to kInt32Max gives 0, the same value as no pick, and the dialog then stays
    // open.
    seekn_choice = item && item->isSelected() ? parse_integer(item->text(), 1, kInt32Max).value_or(0) : 0;
    if (seekn_choice == 0) {
        session_.dialogs().message(session_.msg(Msg::choose_number), Icon::Information, Buttons::Ok);
        return;
    }
    // takeItem() only detaches the item, which the caller must then delete; item is dangling from
    // here on. With 4, 7 and 9 listed and 7 picked, the next Add offers 4 and 9.
    delete lst_seekn_->takeItem(lst_seekn_->row(item));
    accept();
}

// Only the button comes here: Escape goes straight to QDialog::reject() and closes without the
// message.
void Tfrm_seekn::cmd_canClick() {
    session_.dialogs().message(session_.msg(Msg::canceled), Icon::Information, Buttons::Ok);
    reject();
}

} // namespace ktb
