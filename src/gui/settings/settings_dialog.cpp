/*
 * Builds the modal dialog that edits the unit and threshold of the session's current settings
 * entry. The constructor creates and places the controls once; each showing then copies the entry
 * into them. OK fetches the current entry again, writes the controls back into it and saves the
 * settings, while Cancel only closes the dialog. The entry to edit must therefore be made current
 * before the dialog is shown. Captions come from one table and follow the session's language.
 */
#include "gui/settings/settings_dialog.h"

#include "core/base/integer.h"
#include "gui/session/session.h"
#include "gui/toolkit/captions.h"
#include "gui/toolkit/designed_layout.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace ktb {

namespace {

// Bytes per unit. The entry stores these numbers themselves, so they also identify the radio
// button to check when it is shown again.
constexpr std::int32_t kUnitByte = 1;
constexpr std::int32_t kUnitKilo = 1024;
constexpr std::int32_t kUnitMega = 1048576;

// The first text of each row must equal the component's object name, by which captions are found.
constexpr Caption kCaptions[] = {
    {"frm_config", "Dataset general settings", "Caractéristiques de gestion des données",
     "File general settings"},
    {"grp_unit", "Unit", "Unité", "Unit"},
    {"opt_BT", "&Byte", "&Octet", "Byte"},
    {"opt_KB", "&Kilo-byte", "&Kilo-octet", "Kilo-byte"},
    {"opt_MB", "&Mega-byte", "&Mega-octet", "Mega-byte"},
    {"lbl_round", "'&Available' field = 0 if calculated value less than:",
     "'Disponi&ble' ramené à 0 si sa valeur calculée est inférieure à:",
     "'Available' field = 0 if calculated value less than:"},
    {"cmd_oke", "&OK", "&Valider", "OK"},
    {"cmd_can", "&Cancel", "&Annuler", "Cancel"},
};

QString design(const char* name) {
    return design_caption(kCaptions, name);
}

} // namespace

Tfrm_config::Tfrm_config(Session& session, QWidget& parent) : QDialog(&parent), session_(session) {
    setObjectName(QStringLiteral("frm_config"));
    setModal(true);
    resize(482, 242);
    setWindowTitle(design("frm_config"));

    lbl_file_ = make_label(this, "lbl_file", QString(), nullptr);
    lbl_file_->move(8, 16);

    grp_unit_ = new QGroupBox(design("grp_unit"), this);
    grp_unit_->setObjectName(QStringLiteral("grp_unit"));
    grp_unit_->setGeometry(16, 40, 185, 105);
    auto radio = [&](const char* name, int top) {
        auto* r = new QRadioButton(design(name), grp_unit_);
        r->setObjectName(QString::fromLatin1(name));
        // Places are given in the dialog's coordinates and made relative to the group at (16, 40):
        // a top of 64 becomes 24 inside it.
        r->setGeometry(24 - 16, top - 40, 113, 17);
        return r;
    };
    opt_BT_ = radio("opt_BT", 64);
    opt_KB_ = radio("opt_KB", 88);
    opt_MB_ = radio("opt_MB", 112);

    txt_round_ = new QLineEdit(QStringLiteral("0"), this);
    txt_round_->setObjectName(QStringLiteral("txt_round"));
    txt_round_->setGeometry(336, 173, 121, 20);
    // The label wraps in the room left of its field, so the longer French text never runs over it.
    lbl_round_ = make_label(this, "lbl_round", design("lbl_round"), txt_round_);
    // Must precede the layout, which reads word wrap when it takes the label: a wrapping label
    // keeps its width of 312 and grows only in height.
    lbl_round_->setWordWrap(true);
    lbl_round_->setGeometry(16, 166, 312, 34);
    lbl_round_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    cmd_oke_ = make_button(this, "cmd_oke", design("cmd_oke"), {368, 40, 89, 33});
    cmd_can_ = make_button(this, "cmd_can", design("cmd_can"), {368, 80, 89, 33});

    // Created after the controls are placed, since a layout records each child's geometry at that
    // moment as its designed place.
    new DesignedLayout(*grp_unit_, {185, 105});
    auto* layout = new DesignedLayout(*this, {482, 242});
    layout->may_overflow(lbl_file_);

    setTabOrder(cmd_oke_, cmd_can_);
    setTabOrder(cmd_can_, opt_BT_);
    setTabOrder(opt_BT_, opt_KB_);
    setTabOrder(opt_KB_, opt_MB_);
    setTabOrder(opt_MB_, txt_round_);

    connect_guarded(session_.guard(), cmd_oke_, &QPushButton::clicked, this, &Tfrm_config::cmd_okeClick);
    connect_guarded(session_.guard(), cmd_can_, &QPushButton::clicked, this, &Tfrm_config::cmd_canClick);
    // The signal reports only later changes, so the present language is applied here.
    set_captions(session_.language());
    connect_guarded(session_.guard(), &session_, &Session::languageChanged, this, &Tfrm_config::set_captions);
}

void Tfrm_config::set_captions(Language lng) {
    apply_captions(*this, kCaptions, lng);
}

void Tfrm_config::show_settings(bool existing) {
    const CfgEntry& e = session_.settings().current();
    cmd_can_->setVisible(existing);
    if (!existing) {
        opt_BT_->setChecked(true);
    } else {
        // The buttons exclude one another within their group, so checking the match clears the
        // previous choice.
        if (e.cfg_unit == kUnitByte) opt_BT_->setChecked(true);
        if (e.cfg_unit == kUnitKilo) opt_KB_->setChecked(true);
        if (e.cfg_unit == kUnitMega) opt_MB_->setChecked(true);
        txt_round_->setText(QString::number(e.cfg_round));
    }
    move(parentWidget()->pos() + QPoint(20, 20));
    lbl_file_->setText(session_.catalogue().cur_dir() + session_.catalogue().cur_table());
    lbl_file_->adjustSize();
    // The first control of the tab order, so Enter or Space confirms at once.
    cmd_oke_->setFocus();
    session_.dialogs().showModal(*this);
}

// With Kilo-byte checked and 5 typed, the entry gets a unit of 1024 and a threshold of 5, not
// 5120.
void Tfrm_config::cmd_okeClick() {
    CfgEntry& e = session_.settings().current();
    if (opt_BT_->isChecked()) e.cfg_unit = kUnitByte;
    if (opt_KB_->isChecked()) e.cfg_unit = kUnitKilo;
    if (opt_MB_->isChecked()) e.cfg_unit = kUnitMega;
    e.cfg_round = static_cast<std::int32_t>(require_integer(txt_round_->text()));
    write_cfg(session_.cfg_file(), session_.settings());
    accept();
}

} // namespace ktb
