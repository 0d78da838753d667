#include "gui/toolkit/designed_layout.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace ktb {

namespace {

// The least room between a label's text and what follows it on its row.
constexpr int kLabelGap = 4;

// The ends are exclusive, so ranges that only touch do not overlap: 0 to 10 and 10 to 20 give
// false. Callers therefore pass bottom() + 1 or right() + 1, as QRect's own edges are inclusive.
bool overlap(int a_from, int a_to, int b_from, int b_to) {
    return a_from < b_to && b_from < a_to;
}

} // namespace

int text_height(const QWidget& w) {
    const QStyle& style = *w.style();
    const int text = w.fontMetrics().height();
    if (qobject_cast<const QCheckBox*>(&w))
        return std::max(text, style.pixelMetric(QStyle::PM_IndicatorHeight, nullptr, &w));
    if (qobject_cast<const QRadioButton*>(&w))
        return std::max(text, style.pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, nullptr, &w));
    if (qobject_cast<const QPushButton*>(&w))
        return text + style.pixelMetric(QStyle::PM_ButtonMargin, nullptr, &w) +
               2 * style.pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &w);
    return text + 2 * style.pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &w);
}

int field_width(const QWidget& field, const QString& text) {
    // As the toolkit's field sizes itself: its own margin of two on either side and a cursor's width inside
    // the frame the style draws.
    constexpr int kFieldMargin = 2;
    const QFontMetrics fm = field.fontMetrics();
    QMargins margins;
    if (const auto* e = qobject_cast<const QLineEdit*>(&field)) margins = e->textMargins();
    const int inner = fm.horizontalAdvance(text) + 2 * kFieldMargin + 1 + margins.left() + margins.right();
    QStyleOptionFrame opt;
    opt.initFrom(&field);
    opt.lineWidth = field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, &field);
    return field.style()
        ->sizeFromContents(QStyle::CT_LineEdit, &opt, QSize(inner, fm.height()), &field)
        .width();
}

int title_width(const QWidget& window) {
    const QString title = window.windowTitle();
    if (title.isEmpty()) return 0;
    QFont bold = window.font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    // The icon and up to three buttons, each about as wide as the bar is tall, and the gaps between them.
    constexpr int kDecorationLines = 7;
    return fm.horizontalAdvance(title) + kDecorationLines * fm.height();
}

namespace {

// Rounds to the nearest pixel, halves away from zero: 0.5 of 5 gives 3.
int share(double fraction, int room) {
    return static_cast<int>(std::lround(fraction * room));
}

} // namespace

DesignedLayout::DesignedLayout(QWidget& form, QSize designed) : QLayout(&form), designed_(designed) {
    setContentsMargins(0, 0, 0, 0);
    for (QObject* o : form.children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow()) addWidget(w);
    // A window's title is part of what it needs room for.
    connect(&form, &QWidget::windowTitleChanged, this, [this] { invalidate(); });
}

DesignedLayout::~DesignedLayout() {
    for (Item& it : items_)
        delete it.item;
}

void DesignedLayout::addItem(QLayoutItem* item) {
    Kind kind = Kind::Fixed;
    if (auto* l = qobject_cast<QLabel*>(item->widget())) kind = l->wordWrap() ? Kind::Wraps : Kind::FitsText;
    const QRect designed = item->widget() ? item->widget()->geometry() : item->geometry();
    items_.push_back(Item{item, designed, kind, {}, {}});
    invalidate();
}

QLayoutItem* DesignedLayout::itemAt(int index) const {
    return index >= 0 && index < count() ? items_[static_cast<std::size_t>(index)].item : nullptr;
}

// The caller owns the item returned; the destructor deletes only those still held.
QLayoutItem* DesignedLayout::takeAt(int index) {
    if (index < 0 || index >= count()) return nullptr;
    QLayoutItem* item = items_[static_cast<std::size_t>(index)].item;
    items_.erase(items_.begin() + index);
    invalidate();
    return item;
}

int DesignedLayout::count() const {
    return static_cast<int>(items_.size());
}

DesignedLayout::Item* DesignedLayout::find(QWidget* w) {
    for (Item& it : items_)
        if (it.item->widget() == w) return &it;
    return nullptr;
}

// The plan is dropped as well, because grow_x takes part in deciding which items stand above one
// another. A widget the layout does not hold is ignored.
void DesignedLayout::grow(QWidget* w, Growth growth) {
    if (Item* it = find(w)) it->growth = growth;
    invalidate();
}

void DesignedLayout::keep_size(QWidget* w) {
    if (Item* it = find(w)) it->kind = Kind::KeptSize;
    invalidate();
}

void DesignedLayout::may_overflow(QWidget* w) {
    if (Item* it = find(w)) it->kind = Kind::Overflows;
    invalidate();
}

void DesignedLayout::holds(QWidget* w, const QString& text) {
    if (Item* it = find(w)) it->holds = text;
    invalidate();
}

void DesignedLayout::invalidate() {
    plan_.reset();
    QLayout::invalidate();
}

QSize DesignedLayout::need(const Item& it) const {
    const QRect& d = it.designed;
    QWidget* w = it.item->widget();
    if (!w) return d.size();
    switch (it.kind) {
    case Kind::FitsText:
    case Kind::Overflows:
        return w->sizeHint();
    case Kind::Wraps:
        return {d.width(), std::max(d.height(), w->heightForWidth(d.width()))};
    case Kind::KeptSize:
        return d.size();
    case Kind::Fixed:
        break;
    }
    // A button shows its whole caption; a field, a drive box or a gauge is as tall as its text and its frame,
    // and as wide as designed; a control with a layout of its own holds what that layout needs.
    if (qobject_cast<QAbstractButton*>(w))
        return {std::max(d.width(), w->sizeHint().width()), std::max(d.height(), text_height(*w))};
    const auto* bar = qobject_cast<QProgressBar*>(w);
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
        (bar && bar->orientation() == Qt::Horizontal)) {
        const int width = it.holds.isEmpty() ? d.width() : std::max(d.width(), field_width(*w, it.holds));
        return {width, std::max(d.height(), text_height(*w))};
    }
    if (w->layout()) return d.size().expandedTo(w->minimumSizeHint());
    return d.size();
}

const DesignedLayout::Plan& DesignedLayout::plan() const {
    if (plan_) return *plan_;
    const std::size_t n = items_.size();
    std::vector<QSize> needs(n);
    for (std::size_t i = 0; i < n; ++i)
        needs[i] = need(items_[i]);
    const auto fits_text = [](const Item& it) {
        return it.kind == Kind::FitsText || it.kind == Kind::Overflows;
    };

    // Across: every designed left edge moves on by at least as much as the one before it, and far enough that
    // what stands left of it on its row, at the size it needs, ends before it.
    std::set<int> lefts;
    for (const Item& it : items_)
        lefts.insert(it.designed.left());
    std::map<int, int> x;
    for (auto at = lefts.begin(); at != lefts.end(); ++at) {
        int place = at == lefts.begin() ? *at : x[*std::prev(at)] + (*at - *std::prev(at));
        for (const Item& b : items_) {
            if (b.designed.left() != *at) continue;
            for (std::size_t i = 0; i < n; ++i) {
                const Item& a = items_[i];
                if (a.kind == Kind::Overflows || a.designed.left() >= *at) continue;
                if (!overlap(a.designed.top(), a.designed.bottom() + 1, b.designed.top(),
                             b.designed.bottom() + 1))
                    continue;
                int gap = kLabelGap;
                if (!fits_text(a)) {
                    gap = b.designed.left() - (a.designed.right() + 1);
                    if (gap < 0) continue; // designed to overlap, as a gauge over a field
                }
                place = std::max(place, x[a.designed.left()] + needs[i].width() + gap);
            }
        }
        x[*at] = place;
    }

    // Down, the same way, between the items that stand one above the other once placed across.
    std::set<int> tops;
    for (const Item& it : items_)
        tops.insert(it.designed.top());
    std::map<int, int> y;
    for (auto at = tops.begin(); at != tops.end(); ++at) {
        int place = at == tops.begin() ? *at : y[*std::prev(at)] + (*at - *std::prev(at));
        for (std::size_t k = 0; k < n; ++k) {
            const Item& b = items_[k];
            if (b.designed.top() != *at) continue;
            const int b_left = x[b.designed.left()];
            const QSize b_need = needs[k];
            for (std::size_t i = 0; i < n; ++i) {
                const Item& a = items_[i];
                const int gap = b.designed.top() - (a.designed.bottom() + 1);
                if (gap < 0) continue;
                const int a_left = x[a.designed.left()];
                const bool column =
                    overlap(a.designed.left(), a.designed.right() + 1, b.designed.left(),
                            b.designed.right() + 1) ||
                    overlap(a_left, a_left + needs[i].width(), b_left, b_left + b_need.width()) ||
                    a.growth.grow_x > 0;
                if (column) place = std::max(place, y[a.designed.top()] + needs[i].height() + gap);
            }
        }
        y[*at] = place;
    }

    Plan p;
    p.minimum = designed_;
    if (const QWidget* form = parentWidget(); form && form->isWindow())
        p.minimum.setWidth(std::max(p.minimum.width(), title_width(*form)));
    for (std::size_t i = 0; i < n; ++i) {
        const Item& it = items_[i];
        const QRect r(x[it.designed.left()], y[it.designed.top()], needs[i].width(), needs[i].height());
        p.rects.push_back(r);
        const int right =
            fits_text(it) ? kLabelGap : std::max(0, designed_.width() - (it.designed.right() + 1));
        const int below = std::max(0, designed_.height() - (it.designed.bottom() + 1));
        if (it.kind != Kind::Overflows)
            p.minimum.setWidth(std::max(p.minimum.width(), r.right() + 1 + right));
        p.minimum.setHeight(std::max(p.minimum.height(), r.bottom() + 1 + below));
    }
    plan_ = std::move(p);
    return *plan_;
}

QSize DesignedLayout::margins() const {
    const QWidget* form = parentWidget();
    if (!form) return {};
    const QMargins m = form->contentsMargins();
    return {m.left() + m.right(), m.top() + m.bottom()};
}

QSize DesignedLayout::minimumSize() const {
    // The plan's size covers the whole form, and the toolkit adds the margins again, so they are
    // taken off here.
    return plan().minimum - margins();
}

QSize DesignedLayout::sizeHint() const {
    return minimumSize();
}

void DesignedLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QWidget* form = parentWidget();
    if (!form) return;
    const Plan& p = plan();
    // Places are in the form's own coordinates, whatever margins it keeps for a title or a frame.
    const int room_x = std::max(0, form->width() - p.minimum.width());
    const int room_y = std::max(0, form->height() - p.minimum.height());
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const Growth& g = items_[i].growth;
        QRect r = p.rects[i];
        // With 50 pixels of room, move_x 1 shifts an item by 50, so it follows the right edge,
        // while grow_x 1 widens it by 50 in place.
        r.translate(share(g.move_x, room_x), share(g.move_y, room_y));
        r.setSize(r.size() + QSize(share(g.grow_x, room_x), share(g.grow_y, room_y)));
        // Straight to the widget: a hidden one is placed too, so it shows in its place when it appears.
        if (QWidget* w = items_[i].item->widget())
            w->setGeometry(r);
        else
            items_[i].item->setGeometry(r);
    }
}

void settle_layouts(QWidget& form) {
    QList<QWidget*> widgets = form.findChildren<QWidget*>();
    widgets.prepend(&form);
    for (QWidget* w : widgets)
        if (QLayout* l = w->layout()) {
            // activate() does nothing on a layout that counts as settled, so it is invalidated
            // first.
            l->invalidate();
            l->activate();
        }
}

} // namespace ktb
