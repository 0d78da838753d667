/*
 * Fills a combo box with volumes, then the folders and files chosen earlier, then the asking
 * entries, whose indexes are counted back from the end. An entry's user data holds its root; the
 * asking entries have none. fill() builds the list, take_choice() settles what the person just
 * picked, and refuse_file() undoes a file accepted last. They share chosen_, the index to return
 * to, and before_, the root chosen ahead of it.
 */
#include "gui/toolkit/drive_box.h"

#include "core/texts/caption.h"
#include "gui/toolkit/dialogs.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileInfo>
#include <QSignalBlocker>

namespace ktb {

namespace {

constexpr Caption kOther = {"other", "Other folder...", "Autre dossier...", "Other folder..."};
constexpr Caption kImage = {"image", "Image or archive...", "Image ou archive...", "Image or archive..."};
constexpr Caption kMedia = {"media", "Disk images and archives", "Images disque et archives",
                            "Disk images and archives"};
constexpr Caption kImages = {"images", "Disk images", "Images disque", "Disk images"};
constexpr Caption kArchives = {"archives", "Archives", "Archives", "Archives"};
constexpr Caption kAll = {"all", "All files", "Tous les fichiers", "All files"};

// The usual names of images and archives; the content decides, so "All files" takes any other.
constexpr const char* kImagePatterns = "*.img;*.ima;*.iso;*.dsk;*.vfd;*.flp;*.raw;*.dd;*.bin";
constexpr const char* kArchivePatterns =
    "*.zip;*.7z;*.tar;*.tgz;*.tar.gz;*.tbz2;*.tar.bz2;*.txz;*.tar.xz;*.tar.zst;*.cpio;*.cab;*.rar";

// Marks an entry as a chosen file.
constexpr int kFileRole = Qt::UserRole + 1;

QString text(const Caption& c, Language lng, const QString& kept) {
    const char* t = caption_in(c, lng);
    return t ? QString::fromUtf8(t) : kept;
}

} // namespace

DriveBox::DriveBox(Dialogs& dialogs, QWidget* parent, Offers offers)
    : QComboBox(parent), dialogs_(dialogs), files_offered_(offers == Offers::FoldersAndFiles),
      other_text_(QString::fromUtf8(kOther.design)), image_text_(QString::fromUtf8(kImage.design)),
      media_filter_(QString::fromUtf8(kMedia.design)), images_filter_(QString::fromUtf8(kImages.design)),
      archives_filter_(QString::fromUtf8(kArchives.design)), all_filter_(QString::fromUtf8(kAll.design)) {
    // The box keeps its place; its list opens as wide as its longest entry.
    view()->setMinimumWidth(320);
    connect(this, &QComboBox::currentIndexChanged, this, &DriveBox::show_whole_text);
}

void DriveBox::set_language(Language lng) {
    other_text_ = text(kOther, lng, other_text_);
    image_text_ = text(kImage, lng, image_text_);
    media_filter_ = text(kMedia, lng, media_filter_);
    images_filter_ = text(kImages, lng, images_filter_);
    archives_filter_ = text(kArchives, lng, archives_filter_);
    all_filter_ = text(kAll, lng, all_filter_);
    if (count() == 0) return;
    setItemText(other_index(), other_text_);
    if (files_offered_) setItemText(image_index(), image_text_);
    show_whole_text();
}

QString DriveBox::root_at(int index) const {
    return index >= 0 && index < other_index() ? itemData(index).toString() : QString();
}

QString DriveBox::root() const {
    return root_at(currentIndex());
}

bool DriveBox::on_file() const {
    return !root().isEmpty() && itemData(currentIndex(), kFileRole).toBool();
}

// With signals blocked, the slot connected to currentIndexChanged does not run, so the tooltip is
// refreshed by hand.
void DriveBox::select(int index) {
    const QSignalBlocker block(this);
    setCurrentIndex(index);
    show_whole_text();
}

void DriveBox::show_whole_text() {
    // A long label or path does not fit the box: the tooltip holds it whole.
    setToolTip(currentText());
}

void DriveBox::add_entry(int index, const QString& text, const QVariant& root) {
    insertItem(index, text, root);
    setItemData(index, text, Qt::ToolTipRole);
}

void DriveBox::fill(const std::vector<Volume>& volumes, const QString& here) {
    // Read before clear(), because chosen_ is an index into the old list; the root finds the same
    // entry wherever it lands in the new one.
    const QString kept = root_at(chosen_);
    {
        const QSignalBlocker block(this);
        clear();
        for (const Volume& v : volumes)
            add_entry(count(), volume_text(v), v.root);
        for (const QString& folder : folders_)
            if (findData(folder) < 0) add_entry(count(), folder, folder);
        for (const QString& file : files_)
            if (findData(file) < 0) {
                add_entry(count(), file, file);
                setItemData(count() - 1, true, kFileRole);
            }
        addItem(other_text_);
        if (files_offered_) addItem(image_text_);
    }
    // Falls back in turn to the volume holding `here`, the first entry with a root, and "Other
    // folder..." when no entry has one.
    int index = kept.isEmpty() ? -1 : findData(kept);
    if (index < 0) index = volume_of(volumes, here);
    if (index < 0 && other_index() > 0) index = 0;
    if (index < 0) index = other_index();
    select(index);
    // An asking entry is not remembered as chosen: -1 means there is no entry to go back to.
    chosen_ = index >= other_index() ? -1 : index;
}

int DriveBox::stand_on(const QString& path, bool file, QStringList& chosen) {
    int index = findData(path);
    if (index < 0) {
        // Keeps a path once in `chosen` and moves it to the end, where take_choice() looks for the
        // dialog's starting folder.
        chosen.removeAll(path);
        chosen.append(path);
        const QSignalBlocker block(this);
        // The new entry takes the index of "Other folder..." and pushes the asking entries down:
        // with three volumes and files offered, it gets 3 and they move to 4 and 5. That can shift
        // the current index too, hence the blocked signals.
        index = other_index();
        add_entry(index, path, path);
        if (file) setItemData(index, true, kFileRole);
    }
    select(index);
    return index;
}

bool DriveBox::take_choice() {
    picked_.clear();
    int index = currentIndex();
    const auto back = [this] { select(chosen_ >= 0 ? chosen_ : other_index()); };
    if (index == other_index()) {
        const QString start = folders_.isEmpty() ? QDir::currentPath() : folders_.back();
        const std::optional<QString> picked = dialogs_.chooseFolder(start);
        if (!picked) {
            back();
            return false;
        }
        index = stand_on(QDir::cleanPath(*picked), false, folders_);
    } else if (files_offered_ && index == image_index()) {
        FileDialogOptions options;
        // Every kind Kartabel reads first, so that an archive shows as soon as an image does; then each kind.
        const QString images = QLatin1String(kImagePatterns), archives = QLatin1String(kArchivePatterns);
        // Captions and patterns alternate between bars. The first pair joins both pattern lists
        // with a semicolon; the next two use each list alone.
        options.filter =
            QStringLiteral("%1|%2;%3|%4|%2|%5|%3|%6|*")
                .arg(media_filter_, images, archives, images_filter_, archives_filter_, all_filter_);
        options.initial_dir = files_.isEmpty() ? QDir::currentPath() : QFileInfo(files_.back()).path();
        const std::optional<QString> picked = dialogs_.openFile(options);
        if (!picked) {
            back();
            return false;
        }
        const QString file = QDir::cleanPath(*picked);
        // The check runs ahead of stand_on(), so a failing file is added neither to files_ nor to
        // the list; only the selection has to be put back.
        try {
            if (check_file_) check_file_(file);
        } catch (...) {
            back();
            throw;
        }
        index = stand_on(file, true, files_);
        picked_ = file;
    }
    // stand_on() inserts below the entries that have a root, so chosen_ still points at the
    // earlier entry, whose root must be saved before chosen_ is overwritten.
    before_ = root_at(chosen_);
    chosen_ = index;
    return true;
}

void DriveBox::refuse_file(const QString& file) {
    files_.removeAll(file);
    picked_.clear();
    const QSignalBlocker block(this);
    if (const int index = findData(file); index >= 0) removeItem(index);
    // Removing an entry shifts those after it, so the earlier one is looked up by root, not index.
    // When the same file was picked twice running, that root is gone too and the box stands on
    // "Other folder...".
    const int back = before_.isEmpty() ? -1 : findData(before_);
    chosen_ = back;
    select(back >= 0 ? back : other_index());
}

} // namespace ktb
