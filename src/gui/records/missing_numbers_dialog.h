#pragma once
// The missing-numbers dialog: the numbers that no record carries, to pick one for a new record. The list
// belongs to the catalogue it was built from.
#include "core/texts/language.h"

#include <QDialog>
#include <cstdint>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

namespace ktb {

class Session;

class Tfrm_seekn : public QDialog {
    Q_OBJECT
public:
    Tfrm_seekn(Session& session, QWidget& parent);

    bool listEmpty() const;
    // The list holds these numbers, and nothing else.
    void fill(const std::vector<std::int64_t>& numbers);
    void selectFirst();

    // 0 when none was picked.
    std::int64_t seekn_choice = 0;

    void cmd_okeClick();
    void cmd_canClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void set_captions(Language lng);

    Session& session_;
    QLabel* lbl_seekn_;
    QListWidget* lst_seekn_;
    QPushButton* cmd_oke_;
    QPushButton* cmd_can_;
};

} // namespace ktb
