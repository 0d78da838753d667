#pragma once
// The filter dialog: the criteria of a selection, kept as typed from one opening to the next, and the run
// that marks every record of the catalogue with them.
#include "core/records/selection_filter.h"
#include "core/texts/language.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ktb {

class ProgressGauge;
class Session;

class TFrm_filter : public QDialog {
    Q_OBJECT
public:
    TFrm_filter(Session& session, QWidget& parent);

    // The criteria as the boxes hold them; a number box holding no integer is an error that names its text,
    // and the focus goes to that box.
    FilterCriteria criteria() const;

    void cmd_okeClick();
    void cmd_canClick() { reject(); }
    // Closes the dialog if it is showing; nothing happens when it is not.
    void close_filter_dialog();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void set_captions(Language lng);
    std::int64_t number(QLineEdit* box, const QLabel* label) const;

    Session& session_;
    QLabel* lbl_fnum_;
    QLineEdit* txt_fnum_vo_;
    QLineEdit* txt_fnum_bi_;
    QLabel* lbl_fbas_;
    QLineEdit* txt_fbas_;
    QLabel* lbl_fcat_;
    QLineEdit* txt_fcat_;
    QLabel* lbl_fcap_;
    QLineEdit* txt_fcap_vo_;
    QLineEdit* txt_fcap_bi_;
    QLabel* lbl_fdsp_;
    QLineEdit* txt_fdsp_vo_;
    QLineEdit* txt_fdsp_bi_;
    QLabel* lbl_dsc_;
    QLineEdit* txt_fdsc_;
    ProgressGauge* gge_process_;
    QPushButton* cmd_oke_;
    QPushButton* cmd_can_;
};

} // namespace ktb
