#pragma once
// File > Print: the general and detailed listings of the records shown, on paper or into a text file.
#include "core/listings/listing_text.h"

#include <QFont>
#include <QString>

namespace ktb {

class Session;
class TextDevice;
class WindowPort;

class ListingCommands {
public:
    ListingCommands(Session& session, WindowPort& window);

    void mnu_pgeClick() { paper_listing(ListingKind::General); }
    void mnu_pdtClick() { paper_listing(ListingKind::Detailed); }
    void mnu_tgeClick() { text_listing(ListingKind::General); }
    void mnu_tdtClick() { text_listing(ListingKind::Detailed); }

    // Writes the listing of the view shown to `stream`, which the caller opened and closes, with the gauge
    // following; the view then stands on its last record.
    void print_listing(TextDevice& stream, ListingKind kind);

    // The font the font dialog proposes next.
    const QFont& dlg_fnt() const { return dlg_fnt_; }

private:
    void text_listing(ListingKind kind);
    void paper_listing(ListingKind kind);

    Session& session_;
    WindowPort& window_;
    QFont dlg_fnt_;
};

// The name a text listing is written under: ".txt" is appended when the file name has no extension.
QString with_txt_extension(const QString& name);

inline const QString kTextFilter = QStringLiteral("Text file|*.txt");

} // namespace ktb
