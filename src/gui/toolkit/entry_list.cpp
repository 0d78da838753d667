#include "gui/toolkit/entry_list.h"

#include <QEvent>
#include <QStyledItemDelegate>

namespace ktb {

namespace {

// Every entry is one line of the same height, so the list lays out at once from one item's size; that size
// is the widest entry's, so no entry is drawn cut.
class WidestEntryDelegate : public QStyledItemDelegate {
public:
    explicit WidestEntryDelegate(EntryList& list) : QStyledItemDelegate(&list), list_(list) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int widest = list_.widest_row();
        QSize size = QStyledItemDelegate::sizeHint(
            option, widest >= 0 ? list_.model()->index(widest, 0, index.parent()) : index);
        // The list lays its items out one pixel narrower than the size they ask for.
        size.rwidth() += 1;
        return size;
    }

private:
    EntryList& list_;
};

} // namespace

EntryList::EntryList(QWidget* parent) : QListWidget(parent) {
    setUniformItemSizes(true);
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setItemDelegate(new WidestEntryDelegate(*this));
}

void EntryList::set_entries(const QStringList& entries) {
    clear();
    addItems(entries);
    measure();
}

int EntryList::widest_row() const {
    // Entries changed by other means than set_entries were not measured.
    return count() == measured_ ? widest_row_ : -1;
}

void EntryList::measure() {
    const QFontMetrics fm(font());
    widest_row_ = -1;
    measured_ = count();
    int widest = -1;
    for (int i = 0; i < count(); ++i)
        if (const int w = fm.horizontalAdvance(item(i)->text()); w > widest) {
            widest = w;
            widest_row_ = i;
        }
    doItemsLayout();
}

void EntryList::changeEvent(QEvent* event) {
    QListWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) measure();
}

} // namespace ktb
