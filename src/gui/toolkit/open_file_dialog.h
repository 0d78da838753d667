#pragma once
// The dialog that chooses a file to open. It reads folders as bytes, so a name that is not UTF-8, which the
// toolkit's own file dialog leaves out of its lists, is listed (shown with U+FFFD) and chosen without loss:
// the path it returns carries the name's bytes as native_path.h describes. It offers no deleting or renaming,
// so the open catalogue cannot go from under the program.
#include "core/texts/language.h"
#include "gui/toolkit/dialogs.h"
#include "gui/toolkit/guarded.h"

#include <QCollator>
#include <QDialog>
#include <QRegularExpression>
#include <QString>
#include <vector>

class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace ktb {

class OpenFileDialog : public QDialog {
    Q_OBJECT
public:
    // Opens on `options.initial_dir` (the home folder when it is empty or cannot be read), listing the files
    // of the first entry of `options.filter`. Errors reach the person through `boxes`.
    OpenFileDialog(Dialogs& boxes, const FileDialogOptions& options, Language lng, QWidget* parent = nullptr);

    // The folder shown and, once the dialog is accepted, the file chosen: whole paths, without loss.
    const QString& folder() const { return folder_; }
    const QString& chosen() const { return chosen_; }

private:
    struct Entry {
        QString name;  // without loss
        QString shown; // as the list shows it
        bool folder = false;
    };

    // Shows `folder` once it is read; a folder that cannot be read throws and changes nothing. `from` is the
    // name of the sub-folder to stand on (the one just left by Up).
    void go_to(const QString& folder, const QString& from = {});
    // Fills the list from the folder read, folders first, then the files that the chosen type takes.
    void fill_list(const QString& current = {});
    // Open, or Enter: acts on the control that has the focus.
    void take();
    void take_item(const QListWidgetItem& item);
    // Opens a file or enters a folder by its whole path; a path that does not exist throws.
    void take_path(const QString& path);
    // What the person typed, as a whole path, the names shown in place of the names they stand for.
    QString typed_path(const QString& typed) const;

    Guard guard_;
    QString default_suffix_;
    QString folder_, chosen_;
    std::vector<Entry> entries_;
    std::vector<std::vector<QRegularExpression>> types_;
    QCollator collator_;
    QLineEdit* folder_edit_;
    QPushButton* up_;
    QListWidget* list_;
    QLineEdit* file_name_;
    QComboBox* file_type_;
    QPushButton* open_;
    QPushButton* cancel_;
};

} // namespace ktb
