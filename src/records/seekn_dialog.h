#pragma once
// The missing-numbers dialog: the numbers that no record carries, to pick one for a new record.
#include <QDialog>
#include <cstdint>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

namespace ktb {

class Tfrm_ktb16;

class Tfrm_seekn : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_seekn(Tfrm_ktb16& main);

    bool listEmpty() const;
    void fill(const std::vector<std::int64_t>& numbers);
    QStringList entries() const;
    void selectFirst();
    void set_captions(const QString& lng);

    // 0 when none was picked.
    std::int64_t seekn_choice = 0;

    void cmd_okeClick();
    void cmd_canClick();

private:
    Tfrm_ktb16& main_;
    QLabel* lbl_seekn_;
    QListWidget* lst_seekn_;
    QPushButton* cmd_oke_;
    QPushButton* cmd_can_;
};

} // namespace ktb
