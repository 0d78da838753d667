#pragma once
// The settings dialog: the open catalogue's unit and threshold.
#include "core/texts/language.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace ktb {

class Session;

class Tfrm_config : public QDialog {
    Q_OBJECT
public:
    Tfrm_config(Session& session, QWidget& parent);

    // Fills the dialog for the open catalogue's entry and shows it modally.
    void show_settings(bool existing);
    void cmd_okeClick();
    void cmd_canClick() { reject(); }

private:
    void set_captions(Language lng);

    Session& session_;
    QLabel* lbl_file_;
    QGroupBox* grp_unit_;
    QRadioButton* opt_BT_;
    QRadioButton* opt_KB_;
    QRadioButton* opt_MB_;
    QLabel* lbl_round_;
    QLineEdit* txt_round_;
    QPushButton* cmd_oke_;
    QPushButton* cmd_can_;
};

} // namespace ktb
