#pragma once
// The font the printer writes in, one for the whole run: the toolkit's own until a printout sets another,
// then the name and size set last, by whichever command set them.
#include <QFont>
#include <QString>
#include <optional>

namespace ktb {

class PrinterFont {
public:
    QFont font() const;
    // Another font name; the size stays.
    void set_family(const QString& family) { family_ = family; }
    // The chosen font's name and size; its style and colour are not carried over.
    void set(const QFont& chosen);

private:
    std::optional<QString> family_;
    std::optional<qreal> points_;
};

// The font a printing font dialog proposes at its first opening: Courier, 16 pixels high on a 96 dpi screen,
// as the system provides it.
QFont font_dialog_start();

// `f` as a font dialog can show it: under the name of the family the system gives for it, in that family's
// own style of the same weight and slant. A dialog given a name it does not list, or a style it does not
// know, would open on another font or another style.
QFont resolved_for_dialog(const QFont& f);

} // namespace ktb
