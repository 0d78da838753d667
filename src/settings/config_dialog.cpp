/*
 * Lets the user set the size unit and the rounding threshold of the current settings entry.
 * show_settings() copies the entry into the controls and shows the dialog; OK copies the controls
 * back into the same entry, saves the whole settings file and closes. Both rely on
 * Settings::current(), which throws unless cfg_current names an existing entry.
 */
#include "settings/config_dialog.h"

#include "app/dialog_captions.h"
#include "app/main_window.h"
#include "catalogue/engine_error.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace ktb {

namespace {
// These values are stored in cfg_unit and written to the settings file. Changing one would leave
// entries saved with the old value matching no radio button.
constexpr std::int32_t kUnitByte = 1;
constexpr std::int32_t kUnitKilo = 1024;
constexpr std::int32_t kUnitMega = 1048576;
} // namespace

Tfrm_config::Tfrm_config(Tfrm_ktb16& main) : QDialog(&main), main_(main) {
    setObjectName(QStringLiteral("frm_config"));
    setModal(true);
    resize(482, 242);
    auto design = [](const char* name) { return design_caption(config_dialog_captions(), name); };
    setWindowTitle(design("frm_config"));

    lbl_file_ = new QLabel(this);
    lbl_file_->setObjectName(QStringLiteral("lbl_file"));
    lbl_file_->move(8, 16);

    grp_unit_ = new QGroupBox(design("grp_unit"), this);
    grp_unit_->setObjectName(QStringLiteral("grp_unit"));
    grp_unit_->setGeometry(16, 40, 185, 105);
    auto radio = [&](const char* name, int top) {
        auto* r = new QRadioButton(design(name), grp_unit_);
        r->setObjectName(QString::fromLatin1(name));
        // The form positions are turned into positions inside the group box, which sits at 16, 40:
        // the first button, at 24, 64 on the form, lands at 8, 24 in the box.
        r->setGeometry(24 - 16, top - 40, 113, 17);
        return r;
    };
    opt_BT_ = radio("opt_BT", 64);
    opt_KB_ = radio("opt_KB", 88);
    opt_MB_ = radio("opt_MB", 112);

    txt_round_ = new QLineEdit(QStringLiteral("0"), this);
    txt_round_->setObjectName(QStringLiteral("txt_round"));
    txt_round_->setGeometry(336, 173, 121, 20);
    lbl_round_ = new QLabel(design("lbl_round"), this);
    lbl_round_->setObjectName(QStringLiteral("lbl_round"));
    lbl_round_->move(16, 176);
    lbl_round_->setBuddy(txt_round_);
    lbl_round_->adjustSize();

    cmd_oke_ = make_button(this, "cmd_oke", design("cmd_oke"), {368, 40, 89, 33});
    cmd_can_ = make_button(this, "cmd_can", design("cmd_can"), {368, 80, 89, 33});

    setTabOrder(cmd_oke_, cmd_can_);
    setTabOrder(cmd_can_, opt_BT_);
    setTabOrder(opt_BT_, opt_KB_);
    setTabOrder(opt_KB_, opt_MB_);
    setTabOrder(opt_MB_, txt_round_);

    connect(cmd_oke_, &QPushButton::clicked, this, [this] { main_.run([this] { cmd_okeClick(); }); });
    connect(cmd_can_, &QPushButton::clicked, this, [this] { main_.run([this] { cmd_canClick(); }); });
}

void Tfrm_config::show_settings(bool existing) {
    // The entry must already be in the list and be the current one, even when existing is false.
    const CfgEntry& e = main_.settings().current();
    cmd_can_->setVisible(existing);
    if (!existing) {
        opt_BT_->setChecked(true);
    } else {
        // A unit read from the file may be any integer. One that equals none of the three, such as
        // 2048, leaves the buttons as they were.
        if (e.cfg_unit == kUnitByte) opt_BT_->setChecked(true);
        if (e.cfg_unit == kUnitKilo) opt_KB_->setChecked(true);
        if (e.cfg_unit == kUnitMega) opt_MB_->setChecked(true);
        txt_round_->setText(QString::number(e.cfg_round));
    }
    move(main_.pos() + QPoint(20, 20));
    lbl_file_->setText(main_.catalogue().cur_dir + main_.catalogue().cur_table);
    // No layout manages this label, so it has to be resized to the new path by hand.
    lbl_file_->adjustSize();
    set_captions();
    main_.dialogs().showModal(*this);
}

void Tfrm_config::set_captions() {
    apply_captions(*this, config_dialog_captions(), main_.settings().lng_code);
}

void Tfrm_config::cmd_okeClick() {
    // A reference into the settings, so what is set here is what write_cfg() saves below.
    CfgEntry& e = main_.settings().current();
    if (opt_BT_->isChecked()) e.cfg_unit = kUnitByte;
    if (opt_KB_->isChecked()) e.cfg_unit = kUnitKilo;
    if (opt_MB_->isChecked()) e.cfg_unit = kUnitMega;
    // Leading blanks and a sign are accepted, so " 12" gives 12 and "-5" gives -5; "12 ", an empty
    // text and 2147483648 are refused.
    const auto round = valid_integer(txt_round_->text());
    if (!round)
        throw EngineError(
            QStringLiteral("'%1' is not a valid integer value").arg(txt_round_->text()).toStdString());
    e.cfg_round = *round;
    // Throws when the file cannot be written, and accept() is then not reached, so the dialog
    // stays open.
    write_cfg(main_.cfg_file(), main_.settings());
    accept();
}

} // namespace ktb
