#pragma once
// Puts captions on components: the one place that knows which kind of component shows its text where.
#include "core/texts/caption.h"

#include <QPoint>
#include <QString>
#include <optional>
#include <span>

class QLabel;
class QObject;
class QPushButton;
class QRect;
class QWidget;

namespace ktb {

// A label, button, group frame, menu, menu item or window shows `text` as its caption. A label is resized to
// fit its text.
void set_caption(QObject& component, const QString& text);

// Puts each caption of `table` in `lng` on the component of that object name under `form` (the form itself
// for its own name); a component without a text in that language keeps the one it has.
void apply_captions(QObject& form, std::span<const Caption> table, Language lng);

// A label showing `caption` whose access key moves the focus to `buddy` (none for a label that only shows a
// text), at its designed place and as wide as its text; a label a layout places gets no place.
QLabel* make_label(QWidget* parent, const char* name, const QString& caption, QWidget* buddy,
                   const std::optional<QPoint>& place = std::nullopt);

// A dialog push button at its designed place that Enter does not press by itself.
QPushButton* make_button(QWidget* parent, const char* name, const QString& caption, const QRect& place);

} // namespace ktb
