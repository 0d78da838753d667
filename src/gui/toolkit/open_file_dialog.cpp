/*
 * Lets the person walk through folders and settle on one existing path. go_to reads a folder into
 * entries_, and fill_list shows those that the current file type takes, without reading again.
 * Open, Enter and double clicks end in go_to for a folder or in take_path, which stores chosen_
 * and accepts the dialog. A name exists in two forms, the exact one used for paths and the
 * readable one on screen, and typed_path leads from the second back to the first. Handlers report
 * failure by throwing, and guard_ shows the error while the dialog stays open.
 */
#include "gui/toolkit/open_file_dialog.h"

#include "core/base/directory.h"
#include "core/base/native_path.h"
#include "core/texts/caption.h"
#include "core/texts/localized_error.h"
#include "gui/toolkit/captions.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace ktb {

namespace {

constexpr Caption kCaptions[] = {
    {"dlg_open", "Open", "Ouvrir", "Open"},
    {"cmd_up", "Up", "Dossier parent", "Up"},
    {"lbl_file_name", "File &name:", "&Nom du fichier :", "File &name:"},
    {"lbl_file_type", "Files of &type:", "&Type de fichier :", "Files of &type:"},
    {"cmd_open", "&Open", "&Ouvrir", "&Open"},
    {"cmd_cancel", "Cancel", "Annuler", "Cancel"},
};

// An item's text is only the readable form, so the exact name and the folder flag travel with it
// under these roles for take_item.
constexpr int kNameRole = Qt::UserRole;
constexpr int kFolderRole = Qt::UserRole + 1;

std::string native(const QString& path) {
    return native_path(path).toStdString();
}

// A name as the person reads it: each byte that is not UTF-8 shows as U+FFFD.
QString shown_text(const QString& path) {
    return QString::fromStdString(valid_utf8(native(path)));
}

// The root already ends in a slash: "/" and "a" give "/a". An empty name gives the folder with its
// closing slash, which typed_path uses as a prefix.
QString joined(const QString& folder, const QString& name) {
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

bool matches(const std::vector<QRegularExpression>& patterns, const QString& name) {
    return patterns.empty() ||
           std::any_of(patterns.begin(), patterns.end(),
                       [&](const QRegularExpression& p) { return p.match(name).hasMatch(); });
}

} // namespace

OpenFileDialog::OpenFileDialog(Dialogs& boxes, const FileDialogOptions& options, Language lng,
                               QWidget* parent)
    : QDialog(parent), guard_(boxes, [lng](const std::exception& e) { return error_text(e, lng); }),
      default_suffix_(options.default_suffix) {
    setObjectName(QStringLiteral("dlg_open"));
    setWindowTitle(design_caption(kCaptions, "dlg_open"));
    // Names are compared as a file manager compares them: without case, numbers by their value. The C locale
    // compares code points alone, so it gives way to the common order.
    if (QLocale().language() == QLocale::C) collator_ = QCollator(QLocale(QLocale::English));
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
    collator_.setNumericMode(true);

    // Made in the order of the keyboard's tab.
    folder_edit_ = new QLineEdit(this);
    folder_edit_->setObjectName(QStringLiteral("edt_folder"));
    up_ = new QPushButton(design_caption(kCaptions, "cmd_up"), this);
    up_->setObjectName(QStringLiteral("cmd_up"));
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("lst_files"));
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    file_name_ = new QLineEdit(this);
    file_name_->setObjectName(QStringLiteral("edt_file_name"));
    file_type_ = new QComboBox(this);
    file_type_->setObjectName(QStringLiteral("cbo_file_type"));
    open_ = new QPushButton(design_caption(kCaptions, "cmd_open"), this);
    open_->setObjectName(QStringLiteral("cmd_open"));
    open_->setDefault(true);
    cancel_ = new QPushButton(design_caption(kCaptions, "cmd_cancel"), this);
    cancel_->setObjectName(QStringLiteral("cmd_cancel"));

    auto* grid = new QGridLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(folder_edit_, 1);
    top->addWidget(up_);
    grid->addLayout(top, 0, 0, 1, 3);
    grid->addWidget(list_, 1, 0, 1, 3);
    grid->addWidget(make_label(this, "lbl_file_name", design_caption(kCaptions, "lbl_file_name"), file_name_),
                    2, 0);
    grid->addWidget(file_name_, 2, 1);
    grid->addWidget(open_, 2, 2);
    grid->addWidget(make_label(this, "lbl_file_type", design_caption(kCaptions, "lbl_file_type"), file_type_),
                    3, 0);
    grid->addWidget(file_type_, 3, 1);
    grid->addWidget(cancel_, 3, 2);
    grid->setColumnStretch(1, 1);
    apply_captions(*this, kCaptions, lng);
    resize(560, 380);

    // "Kartabel files|*.db|All files|*": a description, then its patterns separated by ';'.
    const QStringList parts = options.filter.split(u'|');
    // The example gives four parts, so i takes 0 and 2 and two types result. A last description
    // without patterns is dropped, and an empty filter adds no type, so every file is listed. Row
    // n of the box must stay entry n of types_.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        std::vector<QRegularExpression> patterns;
        for (const QString& p : parts[i + 1].split(u';', Qt::SkipEmptyParts))
            patterns.push_back(QRegularExpression::fromWildcard(p.trimmed(), Qt::CaseInsensitive));
        types_.push_back(std::move(patterns));
        file_type_->addItem(
            QStringLiteral("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(u';', u' ')));
    }

    // Connected only after the type box is filled: its first addItem changes the current index and
    // would otherwise run fill_list before a folder was read.
    connect_guarded(guard_, open_, &QPushButton::clicked, this, &OpenFileDialog::take);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect_guarded(guard_, up_, &QPushButton::clicked, this, [this] {
        if (folder_ == QStringLiteral("/")) return;
        // From "/data/maps/north" this goes to "/data/maps" and makes "north" the current entry
        // there.
        go_to(QDir::cleanPath(folder_ + QStringLiteral("/..")), folder_.mid(folder_.lastIndexOf(u'/') + 1));
    });
    // Enter reaches the list's entry through Open, which acts on the control that has the focus.
    connect_guarded(guard_, list_, &QListWidget::itemDoubleClicked, this,
                    [this](QListWidgetItem* item) { take_item(*item); });
    connect_guarded(guard_, list_, &QListWidget::currentItemChanged, this,
                    [this](QListWidgetItem* item, QListWidgetItem*) {
                        if (item) file_name_->setText(item->text());
                    });
    connect_guarded(guard_, file_type_, &QComboBox::currentIndexChanged, this, [this] {
        // The entry that was current stays so if the new type still lists it.
        const QListWidgetItem* item = list_->currentItem();
        fill_list(item ? item->data(kNameRole).toString() : QString());
    });

    // A starting folder that cannot be read gives way to the home folder, as the person would look there.
    QString start = options.initial_dir;
    if (!start.isEmpty() && !QDir::isAbsolutePath(start)) start = QDir::current().absoluteFilePath(start);
    // The first folder that can be read wins. Only DirectoryError moves on to the next; any other
    // exception leaves the constructor, since no guard runs here.
    for (const QString& folder : {start, QDir::homePath(), QStringLiteral("/")}) {
        if (folder.isEmpty()) continue;
        try {
            go_to(folder);
            break;
        } catch (const DirectoryError&) {
        }
    }
    file_name_->setFocus();
}

void OpenFileDialog::go_to(const QString& folder, const QString& from) {
    const QString path = QDir::cleanPath(folder);
    Directory dir(native(path));
    // Collected apart from entries_, so that an exception during the reading leaves the shown
    // folder as it was.
    std::vector<Entry> entries;
    for (const DirEntry& e : dir.read()) {
        if (e.name.starts_with('.')) continue;
        bool is_folder = e.directory;
        // A link to a folder is entered as the folder.
        struct stat st {};
        // Flags of 0 make fstatat follow the link, whose name is taken relative to the open
        // folder. A link with no target fails the test and is listed as a file.
        if (e.type == EntryType::Link)
            is_folder = ::fstatat(dir.fd(), e.name.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode);
        entries.push_back({path_from_native(e.name), QString::fromStdString(valid_utf8(e.name)), is_folder});
    }
    // Folders come first, then "map2" before "map10". Names the collator holds equal, such as
    // "Map" and "map", are ordered by their exact form, so the list comes out the same each time.
    std::sort(entries.begin(), entries.end(), [this](const Entry& a, const Entry& b) {
        if (a.folder != b.folder) return a.folder;
        const int order = collator_.compare(a.shown, b.shown);
        return order != 0 ? order < 0 : a.name < b.name;
    });
    folder_ = path;
    entries_ = std::move(entries);
    folder_edit_->setText(shown_text(folder_));
    fill_list(from);
}

void OpenFileDialog::fill_list(const QString& current) {
    // Without this, rebuilding the list could send currentItemChanged and overwrite the file name
    // the person typed.
    const QSignalBlocker quiet(list_);
    list_->clear();
    static const std::vector<QRegularExpression> all;
    const int type = file_type_->currentIndex();
    const auto& patterns = type >= 0 && type < static_cast<int>(types_.size()) ? types_[type] : all;
    const QIcon folder_icon = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon file_icon = style()->standardIcon(QStyle::SP_FileIcon);
    for (const Entry& e : entries_) {
        if (!e.folder && !matches(patterns, e.shown)) continue;
        auto* item = new QListWidgetItem(e.folder ? folder_icon : file_icon, e.shown, list_);
        item->setData(kNameRole, e.name);
        item->setData(kFolderRole, e.folder);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        if (!current.isEmpty() && e.name == current) list_->setCurrentItem(item);
    }
}

void OpenFileDialog::take() {
    // Clicking Open can move the focus to the button itself; that falls to the last branch. An
    // entry picked in the list still opens then, because picking it copied its text to the file
    // name.
    QWidget* focus = focusWidget();
    if (focus == folder_edit_) {
        go_to(typed_path(folder_edit_->text()));
    } else if (focus == list_) {
        if (const QListWidgetItem* item = list_->currentItem()) take_item(*item);
    } else if (!file_name_->text().isEmpty()) {
        take_path(typed_path(file_name_->text()));
    }
}

void OpenFileDialog::take_item(const QListWidgetItem& item) {
    // The path is built first because go_to clears the list and deletes the item; it must not be
    // touched after that call.
    const QString path = joined(folder_, item.data(kNameRole).toString());
    if (item.data(kFolderRole).toBool()) {
        go_to(path);
        file_name_->clear();
    } else {
        take_path(path);
    }
}

void OpenFileDialog::take_path(const QString& path) {
    QString p = QDir::cleanPath(path);
    struct stat st {};
    if (::stat(native(p).c_str(), &st) != 0) {
        // Saved now, as the second stat below may overwrite errno.
        const int error = errno;
        const QString with_suffix = p + u'.' + default_suffix_;
        // With the suffix "db", a missing "/data/a" is tried as "/data/a.db", but "/data/a.txt" is
        // not, as its name holds a dot. When the second stat succeeds, st describes the file with
        // the suffix.
        const bool bare = !p.mid(p.lastIndexOf(u'/') + 1).contains(u'.');
        if (default_suffix_.isEmpty() || !bare || ::stat(native(with_suffix).c_str(), &st) != 0) {
            // Other failures, such as a refused permission, are reported against the parent
            // folder. For "/x" the slash is at 0, and the minimum of 1 keeps "/" rather than an
            // empty path.
            if (error == ENOENT || error == ENOTDIR) throw LocalizedError(Msg::no_such_file, shown_text(p));
            throw DirectoryError(native(p.left(std::max<qsizetype>(p.lastIndexOf(u'/'), 1))), error);
        }
        p = with_suffix;
    }
    if (S_ISDIR(st.st_mode)) {
        go_to(p);
        file_name_->clear();
        return;
    }
    chosen_ = p;
    accept();
}

QString OpenFileDialog::typed_path(const QString& typed) const {
    QString path = typed;
    if (path == u'~' || path.startsWith(QStringLiteral("~/"))) path = QDir::homePath() + path.mid(1);
    if (!path.contains(u'/')) {
        // A name typed as the list shows it stands for the name it shows, the entry chosen first.
        const QListWidgetItem* item = list_->currentItem();
        // Two different names can show the same text, so the current entry is asked before the
        // search takes the first match.
        if (item && item->text() == path) return joined(folder_, item->data(kNameRole).toString());
        for (const Entry& e : entries_)
            if (e.shown == path) return joined(folder_, e.name);
        return joined(folder_, path);
    }
    // Relative to the folder shown, not to the program's working directory.
    if (!QDir::isAbsolutePath(path)) path = joined(folder_, path);
    // The folder shown, typed as it shows, stands for itself.
    const QString shown = shown_text(folder_);
    // The two differ only when the folder's path holds bytes that are not UTF-8. The closing slash
    // in the prefix keeps a sibling whose name merely begins the same from matching.
    if (shown != folder_ && (path == shown || path.startsWith(joined(shown, QString()))))
        path = folder_ + path.mid(shown.size());
    return QDir::cleanPath(path);
}

} // namespace ktb
