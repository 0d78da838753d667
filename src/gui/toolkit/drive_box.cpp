#include "gui/toolkit/drive_box.h"

#include "core/texts/caption.h"
#include "gui/toolkit/dialogs.h"

#include <QAbstractItemView>
#include <QDir>
#include <QSignalBlocker>

namespace ktb {

namespace {
constexpr Caption kOther = {"other", "Other folder...", "Autre dossier...", "Other folder..."};
} // namespace

DriveBox::DriveBox(Dialogs& dialogs, QWidget* parent)
    : QComboBox(parent), dialogs_(dialogs), other_text_(QString::fromUtf8(kOther.design)) {
    // The box keeps its place; its list opens as wide as its longest entry.
    view()->setMinimumWidth(320);
}

void DriveBox::set_language(Language lng) {
    if (const char* t = caption_in(kOther, lng)) other_text_ = QString::fromUtf8(t);
    if (count() > 0) setItemText(other_index(), other_text_);
}

QString DriveBox::root_at(int index) const {
    return index >= 0 && index < other_index() ? itemData(index).toString() : QString();
}

QString DriveBox::root() const {
    return root_at(currentIndex());
}

void DriveBox::select(int index) {
    const QSignalBlocker block(this);
    setCurrentIndex(index);
}

void DriveBox::fill(const std::vector<Volume>& volumes, const QString& here) {
    const QString kept = root_at(chosen_);
    {
        const QSignalBlocker block(this);
        clear();
        for (const Volume& v : volumes)
            addItem(volume_text(v), v.root);
        for (const QString& folder : others_)
            if (findData(folder) < 0) addItem(folder, folder);
        addItem(other_text_);
    }
    int index = kept.isEmpty() ? -1 : findData(kept);
    if (index < 0) index = volume_of(volumes, here);
    if (index < 0 && other_index() > 0) index = 0;
    if (index < 0) index = other_index();
    select(index);
    chosen_ = index == other_index() ? -1 : index;
}

bool DriveBox::take_choice() {
    int index = currentIndex();
    if (index == other_index()) {
        const QString start = others_.isEmpty() ? QDir::currentPath() : others_.back();
        const std::optional<QString> picked = dialogs_.chooseFolder(start);
        if (!picked) {
            select(chosen_ >= 0 ? chosen_ : other_index());
            return false;
        }
        const QString folder = QDir::cleanPath(*picked);
        index = findData(folder);
        if (index < 0) {
            others_.removeAll(folder);
            others_.append(folder);
            const QSignalBlocker block(this);
            index = other_index();
            insertItem(index, folder, folder);
        }
        select(index);
    }
    chosen_ = index;
    return true;
}

} // namespace ktb
