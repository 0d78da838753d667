#pragma once
// Captions and buttons shared by Kartabel's own dialogs.
#include "app/texts.h"

#include <QString>
#include <span>

class QPushButton;
class QRect;
class QWidget;

namespace ktb {

// Puts each caption of `table` in the language `lng` on the component of that object name (the form
// itself for its own name); a component without a text in that language keeps the one it has.
void apply_captions(QWidget& form, std::span<const Caption> table, const QString& lng);

// A dialog push button at its designed place that Enter does not press by itself.
QPushButton* make_button(QWidget* parent, const char* name, const QString& caption, const QRect& place);

} // namespace ktb
