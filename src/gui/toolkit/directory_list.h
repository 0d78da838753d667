#pragma once
// The directory list: the folders from the top of the drive down to the folder shown, each a step further
// in, then the folders that folder holds. Opening an entry (double click, Enter) is for its owner to handle.
#include <QListWidget>
#include <QString>

namespace ktb {

class DirectoryListBox : public QListWidget {
    Q_OBJECT
public:
    explicit DirectoryListBox(QWidget* parent = nullptr);

    // Shows `folder` below `top` (from "/" when it does not lie below `top`). The folder is read first: when
    // it cannot be, DirectoryError and nothing changes. Hidden folders are not offered; nor are links, which
    // are never followed.
    void show_folder(const QString& folder, const QString& top);
    // Reads the folder shown again, for the folders it holds now.
    void reread() { show_folder(folder_, top_); }

    const QString& folder() const { return folder_; }
    // The folder an entry stands for.
    static QString folder_of(const QListWidgetItem& item);

private:
    QString folder_, top_;
};

} // namespace ktb
