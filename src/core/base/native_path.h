#pragma once
// File names on this system are bytes, and need not be UTF-8 (a disk written under another code page). Qt's
// own conversions turn every byte that is no part of a UTF-8 character into U+FFFD, so such a name could
// neither be opened again nor written back. Here a name travels in a QString without loss: each such byte
// stands as the code unit 0xDC00 + byte (0xDC80 to 0xDCFF), a lone low surrogate that no valid text holds,
// and becomes that byte again on its way to the system.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace ktb {

// The name as a QString; a UTF-8 name reads as Qt reads it.
QString path_from_native(QByteArrayView bytes);
// The bytes of a name for the system; the inverse of path_from_native. Any other lone surrogate, which no
// file name gives, becomes U+FFFD.
QByteArray native_path(QStringView path);

} // namespace ktb
