#pragma once
// The drive box: the volumes mounted now, the folders chosen before, and last "Other folder...", which asks
// for any folder and offers it from then on.
#include "core/base/volumes.h"
#include "core/texts/language.h"

#include <QComboBox>
#include <QStringList>
#include <vector>

namespace ktb {

class Dialogs;

class DriveBox : public QComboBox {
    Q_OBJECT
public:
    DriveBox(Dialogs& dialogs, QWidget* parent);

    // Lists `volumes`, the folders chosen before and "Other folder...", standing on the entry chosen before
    // when it is still there, else on the volume holding `here`. Announces no change.
    void fill(const std::vector<Volume>& volumes, const QString& here);
    // "Other folder..." in `lng`; another language keeps the text the entry has.
    void set_language(Language lng);

    // Takes the entry the person just chose. "Other folder..." asks for a folder and stands on it; false
    // when the folder dialog is cancelled, the box then standing again on the entry chosen before.
    bool take_choice();
    // The root of the entry shown: a volume's mount point or a chosen folder; empty on "Other folder...".
    QString root() const;
    bool on_other() const { return currentIndex() == other_index(); }

private:
    int other_index() const { return count() - 1; }
    QString root_at(int index) const;
    void select(int index);

    Dialogs& dialogs_;
    QStringList others_; // folders chosen through "Other folder...", offered again
    int chosen_ = -1;    // the entry chosen last, to stand on again when the folder dialog is cancelled
    QString other_text_;
};

} // namespace ktb
