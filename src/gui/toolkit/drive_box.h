#pragma once
// The drive box: the volumes mounted now, the folders and files chosen before, then "Other folder...", which
// asks for any folder, and, where files are offered, "Image or archive...", which asks for a disk image or an
// archive; a folder or file chosen so is offered from then on.
#include "core/base/volumes.h"
#include "core/texts/language.h"

#include <QComboBox>
#include <QStringList>
#include <functional>
#include <vector>

namespace ktb {

class Dialogs;

class DriveBox : public QComboBox {
    Q_OBJECT
public:
    enum class Offers { Folders, FoldersAndFiles };
    DriveBox(Dialogs& dialogs, QWidget* parent, Offers offers = Offers::Folders);

    // Lists `volumes`, the folders and files chosen before and the two entries that ask, standing on the
    // entry chosen before when it is still there, else on the volume holding `here`. Announces no change.
    void fill(const std::vector<Volume>& volumes, const QString& here);
    // The texts of the entries that ask, and of the file dialog's filters, in `lng`; another language keeps
    // the texts they have.
    void set_language(Language lng);
    // What a chosen file must pass before the box offers it: `check` throws the error the person reads.
    void set_file_check(std::function<void(const QString&)> check) { check_file_ = std::move(check); }
    // The file the person picked through "Image or archive..." in the last take_choice(); empty otherwise. A
    // check that takes long runs on it then, and refuse_file() takes it back when it fails.
    const QString& picked_file() const { return picked_; }
    // Takes back the file `file`, which failed its check: it is offered no more, and the box stands again on
    // the entry chosen before it.
    void refuse_file(const QString& file);

    // Takes the entry the person just chose. "Other folder..." asks for a folder and "Image or archive..."
    // for a file, and the box stands on it; false when the dialog is cancelled, the box then standing again
    // on the entry chosen before. A file that fails the check leaves the box as it was and throws.
    bool take_choice();
    // The root of the entry shown: a volume's mount point, a chosen folder or file; empty on an entry that
    // asks.
    QString root() const;
    // True on an entry that asks, which has no root until the person answers.
    bool on_other() const { return currentIndex() >= other_index(); }
    // True when the entry shown is a file: an image or an archive.
    bool on_file() const;

private:
    int other_index() const { return count() - (files_offered_ ? 2 : 1); }
    int image_index() const { return files_offered_ ? count() - 1 : -1; }
    QString root_at(int index) const;
    void select(int index);
    // An entry showing `text`, whose tooltip holds it whole, for the folder or file `root`.
    void add_entry(int index, const QString& text, const QVariant& root);
    void show_whole_text();
    // Stands on the chosen `path`, adding it to `chosen` and to the box when it is new.
    int stand_on(const QString& path, bool file, QStringList& chosen);

    Dialogs& dialogs_;
    bool files_offered_;
    std::function<void(const QString&)> check_file_;
    QStringList folders_; // folders chosen through "Other folder...", offered again
    QStringList files_;   // files chosen through "Image or archive...", offered again
    int chosen_ = -1;     // the entry chosen last, to stand on again when a dialog is cancelled
    QString before_;      // the root chosen before the last choice
    QString picked_;      // the file picked through the last choice
    QString other_text_, image_text_;
    QString media_filter_, images_filter_, archives_filter_, all_filter_;
};

} // namespace ktb
