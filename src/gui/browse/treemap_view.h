#pragma once
// The picture of what fills a folder (pic_usage): the treemap's tiles, one colour for each kind of file, the
// names of those large enough to hold them, and under it the legend with each kind's share of the folder. A
// click names the tile under it; the picture keeps the tiles laid out for another size, stretched, until the
// tiles for its own come.
#include "core/browse/treemap.h"
#include "core/texts/language.h"

#include <QColor>
#include <QWidget>
#include <optional>
#include <vector>

namespace ktb {

class TreemapView : public QWidget {
    Q_OBJECT
public:
    explicit TreemapView(QWidget* parent = nullptr);

    // Shows `map` (held by its owner until the next call) and, in the legend, the kinds of `totals`.
    void show_map(const Treemap* map, const FolderTotals& totals, Language lng);
    // Shows a text in place of a picture.
    void show_message(const QString& text);
    const QString& message() const { return message_; }
    // The room the tiles are laid out in: the picture less its legend.
    QSize picture_size() const;
    // The innermost tile under `point`; -1 for none.
    int tile_at(QPoint point) const;
    // Where the tile `tile` is drawn.
    QRectF tile_rect(int tile) const;
    // The legend's texts, in the order drawn: "Pictures 40%".
    QStringList legend() const;

    static QColor kind_color(FileKind kind);
    QSize sizeHint() const override { return {320, 240}; }
    QSize minimumSizeHint() const override { return {120, 100}; }

signals:
    void tileClicked(int tile);
    // The room for the tiles changed: they are to be laid out again for it.
    void pictureResized(QSize size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    int legend_height() const;
    // Where each item of the legend goes in a picture `width` wide, below its top; with its place in the
    // legend.
    std::vector<std::pair<QRect, int>> legend_places(int width) const;
    // Each kind that fills some of the folder, with its text.
    std::vector<std::pair<FileKind, QString>> legend_items() const;

    const Treemap* map_ = nullptr;
    std::optional<FolderTotals> totals_;
    QString message_;
    Language lng_ = Language::English;
};

} // namespace ktb
