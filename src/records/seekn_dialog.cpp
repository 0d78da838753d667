/*
 * Shows a list of unused record numbers and hands the picked one back in seekn_choice. The caller
 * fills the list when it is empty, resets seekn_choice, selects a row and shows the dialog
 * modally. OK stores the number, takes it off the list and closes; the other numbers stay for the
 * next showing, as the dialog object lives on.
 */
#include "records/seekn_dialog.h"

#include "app/dialog_captions.h"
#include "app/main_window.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace ktb {

Tfrm_seekn::Tfrm_seekn(Tfrm_ktb16& main) : QDialog(&main), main_(main) {
    setObjectName(QStringLiteral("frm_seekn"));
    setModal(true);
    resize(391, 255);
    auto design = [](const char* name) { return design_caption(seekn_dialog_captions(), name); };
    setWindowTitle(design("frm_seekn"));

    lst_seekn_ = new QListWidget(this);
    lst_seekn_->setObjectName(QStringLiteral("lst_seekn"));
    lst_seekn_->setGeometry(112, 40, 137, 169);
    lst_seekn_->setSelectionMode(QAbstractItemView::SingleSelection);
    lbl_seekn_ = new QLabel(design("lbl_seekn"), this);
    lbl_seekn_->setObjectName(QStringLiteral("lbl_seekn"));
    lbl_seekn_->move(16, 16);
    lbl_seekn_->setBuddy(lst_seekn_);
    lbl_seekn_->adjustSize();

    cmd_oke_ = make_button(this, "cmd_oke", design("cmd_oke"), {272, 16, 89, 33});
    cmd_can_ = make_button(this, "cmd_can", design("cmd_can"), {272, 64, 89, 33});
    setTabOrder(cmd_oke_, cmd_can_);
    setTabOrder(cmd_can_, lst_seekn_);

    connect(cmd_oke_, &QPushButton::clicked, this, [this] { main_.run([this] { cmd_okeClick(); }); });
    connect(cmd_can_, &QPushButton::clicked, this, [this] { main_.run([this] { cmd_canClick(); }); });
}

bool Tfrm_seekn::listEmpty() const {
    return lst_seekn_->count() == 0;
}

// Adds to what the list already holds, so a caller that wants a fresh list must check listEmpty()
// first.
void Tfrm_seekn::fill(const std::vector<std::int64_t>& numbers) {
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(numbers.size()));
    for (auto n : numbers)
        texts << QString::number(n);
    lst_seekn_->addItems(texts);
}

QStringList Tfrm_seekn::entries() const {
    QStringList out;
    for (int i = 0; i < lst_seekn_->count(); ++i)
        out << lst_seekn_->item(i)->text();
    return out;
}

// With a row selected from the start, OK works without a click in the list.
void Tfrm_seekn::selectFirst() {
    if (lst_seekn_->count() > 0) lst_seekn_->setCurrentRow(0);
}

void Tfrm_seekn::set_captions(const QString& lng) {
    apply_captions(*this, seekn_dialog_captions(), lng);
}

void Tfrm_seekn::cmd_okeClick() {
    QListWidgetItem* item = lst_seekn_->currentItem();
    // A list can have a current item that is not selected, so both are checked. 0 stands for no
    // choice, which means that a listed 0 could not be picked.
    seekn_choice = item && item->isSelected() ? item->text().toLongLong() : 0;
    if (seekn_choice == 0) {
        main_.dialogs().message(main_.messages()[Msg::choose_number], Icon::Information, Buttons::Ok);
        // Returns without accept(), so the dialog stays open for another try.
        return;
    }
    // takeItem() gives up ownership of the item, hence the delete. Its text was read above, and
    // the number is not offered a second time.
    delete lst_seekn_->takeItem(lst_seekn_->row(item));
    accept();
}

void Tfrm_seekn::cmd_canClick() {
    main_.dialogs().message(main_.messages()[Msg::canceled], Icon::Information, Buttons::Ok);
    reject();
}

} // namespace ktb
