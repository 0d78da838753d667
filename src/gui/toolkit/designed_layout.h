#pragma once
// Lays a form out at its designed places and sizes, and keeps them as long as the texts fit: a label, a
// button or a field that needs more room under a larger font, or in the other language, pushes what stands
// right of it or below it further on, and the form grows by as much; a window is at least as wide as its
// title needs. Room the person gives the form beyond that goes to the controls named for it (a memo, a list),
// the others keeping their places or following the right or bottom edge.
#include <QLayout>
#include <QRect>
#include <QString>
#include <optional>
#include <vector>

namespace ktb {

// An item's share of the room the form gains beyond the size its contents need, in each direction: how far
// it moves and how much it grows, as fractions of that room.
struct Growth {
    double move_x = 0, grow_x = 0, move_y = 0, grow_y = 0;
};

class DesignedLayout final : public QLayout {
    Q_OBJECT
public:
    // Takes every child widget of `form` as it stands now, at its designed place; `designed` is the form's
    // designed size. A label fits its text unless it wraps or is kept at its size.
    DesignedLayout(QWidget& form, QSize designed);
    ~DesignedLayout() override;

    void grow(QWidget* w, Growth growth);
    // A label kept at its designed size whatever its text (a path it shortens itself).
    void keep_size(QWidget* w);
    // A label whose text may run past the form's right edge (a file's path): it fits its text but never
    // widens the form.
    void may_overflow(QWidget* w);
    // A field at least as wide as it needs to show `text` whole, the widest value it is meant to hold.
    void holds(QWidget* w, const QString& text);

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    void invalidate() override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal | Qt::Vertical; }

private:
    enum class Kind { Fixed, FitsText, Overflows, Wraps, KeptSize };
    struct Item {
        QLayoutItem* item;
        QRect designed;
        Kind kind;
        Growth growth;
        QString holds; // the widest text of a field
    };
    // The places at the least size the contents need, and that size, in the form's coordinates.
    struct Plan {
        std::vector<QRect> rects;
        QSize minimum;
    };

    Item* find(QWidget* w);
    QSize need(const Item& it) const;
    const Plan& plan() const;
    // The form's own margins, which the toolkit adds to the size a layout asks for.
    QSize margins() const;

    QSize designed_;
    std::vector<Item> items_;
    mutable std::optional<Plan> plan_;
};

// The height a control needs to show its text whole: the text's line, and the frame or the check mark
// around it.
int text_height(const QWidget& w);
// The width a field needs to show `text` whole inside its frame and margins.
int field_width(const QWidget& field, const QString& text);
// The width a window needs to show its whole title in its title bar, beside the window manager's icon and
// buttons: the title in a bold face of the window's font (title bars often use one), and room for those,
// which the toolkit cannot ask of the window manager.
int title_width(const QWidget& window);

// Settles at once the layouts of `form` and of everything in it, so that places and sizes follow a change of
// texts before the window shows again.
void settle_layouts(QWidget& form);

} // namespace ktb
