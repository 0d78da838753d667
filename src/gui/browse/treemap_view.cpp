/*
 * Draws a folder's treemap above a legend and turns points in it back into tiles. show_map stores
 * the map pointer and the totals and schedules a repaint; picture_size takes the legend's rows off
 * the widget, and tile_rect scales the map's layout into what is left. Painting, clicks and
 * tooltips all go through tile_rect, so they agree even while an old layout is stretched.
 * pictureResized tells the owner to lay out afresh and call show_map again. The order of the tiles
 * matters: a folder comes before what it holds.
 */
#include "gui/browse/treemap_view.h"

#include "core/base/native_path.h"
#include "core/browse/browse_words.h"
#include "core/browse/readable.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace ktb {

namespace {

// A tile is named when it can hold this much of its name.
constexpr int kNamedWidth = 48;

// Dark text goes on light fills, judged by HSL lightness from 0 to 255: the yellow of Programs
// comes to about 154 and gets black, the blue of Pictures to about 122 and gets white.
QColor text_on(const QColor& fill) {
    return fill.lightness() > 140 ? QColor(Qt::black) : QColor(Qt::white);
}

} // namespace

TreemapView::TreemapView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    // Qt no longer clears the background before a paint, so paintEvent has to fill the whole
    // widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QColor TreemapView::kind_color(FileKind kind) {
    switch (kind) {
    case FileKind::Pictures:
        return {0x4e, 0x79, 0xa7};
    case FileKind::Video:
        return {0xe1, 0x57, 0x59};
    case FileKind::Sound:
        return {0x59, 0xa1, 0x4f};
    case FileKind::Documents:
        return {0xf2, 0x8e, 0x2b};
    case FileKind::Archives:
        return {0xb0, 0x7a, 0xa1};
    case FileKind::Programs:
        return {0xed, 0xc9, 0x48};
    case FileKind::Other:
        break;
    }
    return {0x9c, 0x9c, 0x9c};
}

void TreemapView::show_map(const Treemap* map, const FolderTotals& totals, Language lng) {
    // Measured before the new totals and language go in, since both decide the legend's rows and
    // so the height left for the tiles.
    const QSize before = picture_size();
    map_ = map;
    totals_ = totals;
    lng_ = lng;
    message_.clear();
    update();
    // Another legend may take another number of rows.
    if (picture_size() != before) emit pictureResized(picture_size());
}

void TreemapView::show_message(const QString& text) {
    message_ = text;
    // With no map, tile_at answers -1, so a message has neither clicks nor tooltips; the owner's
    // map is no longer referred to.
    map_ = nullptr;
    totals_.reset();
    update();
}

std::vector<std::pair<QRect, int>> TreemapView::legend_places(int width) const {
    // Each item in turn along a row, a new row when it would pass the edge.
    const QFontMetrics fm = fontMetrics();
    const auto items = legend_items();
    std::vector<std::pair<QRect, int>> out;
    int x = 4, y = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The font height covers the colour box and the gap after it; the 12 parts one item from
        // the next.
        const int w = fm.height() + fm.horizontalAdvance(items[i].second) + 12;
        // The test on x keeps an item wider than the whole picture on the row it starts, rather
        // than leaving an empty row before it.
        if (x > 4 && x + w > width) {
            x = 4;
            y += fm.height() + 4;
        }
        out.emplace_back(QRect(x, y, w, fm.height()), static_cast<int>(i));
        x += w;
    }
    return out;
}

int TreemapView::legend_height() const {
    const auto places = legend_places(width());
    // Rows are counted from the last item's y: with a font 16 high the rows stand 20 apart, so a y
    // of 40 means 3 rows and a height of 68. An empty legend still takes one row.
    const int rows = places.empty() ? 1 : places.back().first.y() / (fontMetrics().height() + 4) + 1;
    return rows * (fontMetrics().height() + 4) + 8;
}

QSize TreemapView::picture_size() const {
    return {width(), std::max(0, height() - legend_height())};
}

QRectF TreemapView::tile_rect(int tile) const {
    // Empty bounds would divide by zero below; the empty rectangle returned contains no point and
    // is too small to draw.
    if (!map_ || tile < 0 || tile >= static_cast<int>(map_->tiles.size()) || map_->bounds.w <= 0 ||
        map_->bounds.h <= 0)
        return {};
    const QSize room = picture_size();
    // The axes scale apart: in a map laid out 400 by 300 and shown in 200 by 300, a tile at x 100
    // moves to 50 and keeps its y.
    const double sx = room.width() / map_->bounds.w, sy = room.height() / map_->bounds.h;
    const RectF& r = map_->tiles[static_cast<std::size_t>(tile)].rect;
    return {(r.x - map_->bounds.x) * sx, (r.y - map_->bounds.y) * sy, r.w * sx, r.h * sy};
}

int TreemapView::tile_at(QPoint point) const {
    if (!map_) return -1;
    // The tiles inside a folder come after it.
    for (int i = static_cast<int>(map_->tiles.size()) - 1; i >= 0; --i)
        if (tile_rect(i).contains(point)) return i;
    return -1;
}

QStringList TreemapView::legend() const {
    QStringList out;
    for (const auto& [kind, text] : legend_items())
        out << text;
    return out;
}

std::vector<std::pair<FileKind, QString>> TreemapView::legend_items() const {
    std::vector<std::pair<FileKind, QString>> out;
    if (!totals_ || totals_->bytes <= 0) return out;
    const QLocale locale = locale_of(lng_);
    for (std::size_t k = 0; k < kFileKinds; ++k) {
        const std::int64_t bytes = totals_->kinds[k];
        if (bytes <= 0) continue;
        const double share = 100.0 * static_cast<double>(bytes) / static_cast<double>(totals_->bytes);
        // Shares are rounded one by one and need not add up to 100: 996 and 4 bytes of 1000 give
        // 100 and <1.
        const QString number = share < 1 ? QStringLiteral("<1") : locale.toString(share, 'f', 0);
        const auto kind = static_cast<FileKind>(k);
        out.emplace_back(kind,
                         words(kind_words(kind), lng_) + u' ' + number +
                             (lng_ == Language::French ? QStringLiteral("\u00a0%") : QStringLiteral("%")));
    }
    return out;
}

void TreemapView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    const QFontMetrics fm = fontMetrics();
    if (!message_.isEmpty() || !map_) {
        p.setPen(palette().text().color());
        p.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, message_);
        return;
    }
    const QSize room = picture_size();
    const double sy = map_->bounds.h > 0 ? room.height() / map_->bounds.h : 0;
    const QColor frame(0xa0, 0xa0, 0xa0), opened(0xf2, 0xf2, 0xf2);
    for (int i = 0; i < static_cast<int>(map_->tiles.size()); ++i) {
        const TreemapTile& t = map_->tiles[static_cast<std::size_t>(i)];
        const QRectF r = tile_rect(i);
        // A tile smaller than a dot is not drawn: what holds it shows its colour.
        if (r.width() < 1 || r.height() < 1) continue;
        const QColor fill = t.opened   ? opened
                            : t.folder ? kind_color(t.kind).lighter(135)
                                       : kind_color(t.kind);
        p.fillRect(r, fill);
        // A frame on a thinner tile would cover all its fill.
        if (r.width() >= 3 && r.height() >= 3) {
            p.setPen(t.opened ? frame : fill.darker(150));
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
        const QString name = path_from_native(QByteArrayView(t.name));
        if (t.opened) {
            // Its name in the strip at its top.
            const QRectF strip(r.x() + 3, r.y(), r.width() - 6, std::min(r.height(), 16 * sy));
            // The strip is 16 units of the layout, so it shrinks with the picture: at half height
            // it is 8 pixels, and the name is left out once the font no longer fits.
            if (strip.width() >= kNamedWidth / 2.0 && strip.height() >= fm.height() - 2) {
                p.setPen(palette().text().color());
                p.drawText(strip, Qt::AlignLeft | Qt::AlignVCenter,
                           fm.elidedText(name, Qt::ElideRight, static_cast<int>(strip.width())));
            }
        } else if (r.width() >= kNamedWidth && r.height() >= fm.height() + 4) {
            p.setPen(text_on(fill));
            p.drawText(r.adjusted(3, 2, -3, -2), Qt::AlignLeft | Qt::AlignTop,
                       fm.elidedText(name, Qt::ElideRight, static_cast<int>(r.width()) - 6));
        }
    }
    // The legend, in rows under the picture.
    const auto items = legend_items();
    const int box = fm.height() - 4;
    for (const auto& [place, i] : legend_places(width())) {
        const QRect at = place.translated(0, room.height() + 4);
        p.fillRect(QRect(at.x(), at.y() + 2, box, box), kind_color(items[static_cast<std::size_t>(i)].first));
        p.setPen(palette().text().color());
        p.drawText(at.adjusted(box + 4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   items[static_cast<std::size_t>(i)].second);
    }
}

void TreemapView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    emit pictureResized(picture_size());
}

void TreemapView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const int tile = tile_at(event->position().toPoint());
        if (tile >= 0) emit tileClicked(tile);
    }
    QWidget::mouseReleaseEvent(event);
}

bool TreemapView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int tile = tile_at(help->pos());
        if (tile >= 0 && map_) {
            const TreemapTile& t = map_->tiles[static_cast<std::size_t>(tile)];
            QToolTip::showText(help->globalPos(),
                               path_from_native(QByteArrayView(t.name)) + QStringLiteral(": ") +
                                   readable_size(t.bytes, lng_),
                               this);
        } else {
            QToolTip::hideText();
        }
        // Handled here in both cases, so QWidget does not go on to its own tooltip.
        return true;
    }
    return QWidget::event(event);
}

} // namespace ktb
