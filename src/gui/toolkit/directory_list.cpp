/*
 * Fills the list with the path from a top folder down to the shown one, then with its subfolders,
 * each entry carrying its full path as data. The text is only for display, so folder_of() reads
 * that data instead.
 */
#include "gui/toolkit/directory_list.h"

#include "core/base/directory.h"

#include <QDir>
#include <QFile>
#include <QStyle>

namespace ktb {

namespace {

constexpr int kPathRole = Qt::UserRole;

bool below(const QString& path, const QString& top) {
    // The added slash keeps "/data/ab" from counting as below "/data/a".
    return top == QLatin1String("/") ? path.startsWith(u'/') : path == top || path.startsWith(top + u'/');
}

QString child(const QString& folder, const QString& name) {
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

} // namespace

DirectoryListBox::DirectoryListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
}

QString DirectoryListBox::folder_of(const QListWidgetItem& item) {
    return item.data(kPathRole).toString();
}

void DirectoryListBox::show_folder(const QString& folder, const QString& top) {
    const QString path = QDir::cleanPath(folder);
    const QString from = below(path, QDir::cleanPath(top)) ? QDir::cleanPath(top) : QStringLiteral("/");
    // This may throw, so it comes before clear(), while the old entries and folder_ are still
    // intact.
    std::vector<DirEntry> entries = read_directory(QFile::encodeName(path).toStdString());

    clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirIcon);
    auto add = [&](const QString& text, const QString& target, int depth, const QIcon& icon) {
        auto* item = new QListWidgetItem(icon, QString(depth * 2, u' ') + text, this);
        item->setData(kPathRole, target);
        item->setToolTip(target);
        return item;
    };
    // The way down from the top, one entry for each folder on it.
    QListWidgetItem* current = add(from, from, 0, open);
    QString at = from;
    int depth = 0;
    // With top "/mnt" and path "/mnt/a/b", the rest is "/a/b", giving entries indented by 0, 2 and
    // 4 spaces.
    for (const QString& step : path.mid(from.size()).split(u'/', Qt::SkipEmptyParts)) {
        at = child(at, step);
        current = add(step, at, ++depth, open);
    }
    // The shown name is made valid UTF-8, while the path is decoded from the name's own bytes.
    for (const DirEntry& e : entries)
        if (e.type == EntryType::Directory && !e.name.starts_with('.'))
            add(QString::fromStdString(valid_utf8(e.name)),
                child(path, QFile::decodeName(QByteArray::fromStdString(e.name))), depth + 1, closed);
    setCurrentItem(current);
    folder_ = path;
    top_ = top;
}

} // namespace ktb
