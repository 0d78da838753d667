#pragma once
// Where a window of the program stood and how large it was, kept from one run to the next in a file of its
// own beside the settings file (`windows.ini`, a Qt settings file): the settings file keeps only the language
// and the catalogues, and another copy of the program reads it by its own rules.
#include <QString>

class QWidget;

namespace ktb {

// The file beside the settings file `cfg_file`.
QString window_place_file(const QString& cfg_file);

// Puts `window` back where it stood, by its object name; false when the file keeps no place for it.
bool restore_place(QWidget& window, const QString& file);
// Keeps where `window` stands now. A file that cannot be written is passed over: the place is not worth a
// box.
void keep_place(const QWidget& window, const QString& file);

} // namespace ktb
