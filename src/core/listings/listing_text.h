#pragma once
// The text of a listing, the same on paper and in a text file: the catalogue's name, the header, a line per
// record (followed in a detailed listing by the record's contents lines) and the totals line.
#include "core/catalogue/catalogue.h"
#include "core/texts/language.h"

#include <QString>
#include <string>
#include <string_view>

namespace ktb {

class TextDevice;

enum class ListingKind : int { General = 0, Detailed = 1 };

class ListingWriter {
public:
    ListingWriter(TextDevice& out, ListingKind kind);

    // The catalogue's name (its folder and its name without extension), two empty lines, the header and an
    // empty line.
    void begin(const QString& title, const QString& header);
    // The record line: number, files and file types in the header's columns, capacity before a TAB and
    // available after it; widths count characters, and a number wider than its column takes what it needs.
    // In a detailed listing each contents line follows after a TAB and, if there was one, an empty line.
    // The contents are given as contents_shape() made them, when it is not empty; `keep` as a walk gives it.
    void add(const Row& row, std::string_view contents, const std::shared_ptr<const void>& keep = {});
    // How a walk hands the contents to add() already as the lines it writes, on a device that takes its
    // bytes as they come; nothing otherwise.
    Catalogue::Shape contents_shape() const;
    // An empty line and the totals line: the record count, asterisks under files and file types, the sums.
    void finish();

    // Sums wider than any field, so that no total of 64-bit values can overflow.
    __extension__ using Sum = __int128;

private:
    TextDevice& out_;
    ListingKind kind_;
    bool shaped_; // add() takes the contents shaped
    std::int64_t count_ = 0;
    Sum cap_ = 0, dsp_ = 0;
};

// The listing of the records of `view`, read with their contents in one pass, in the view's order.
void write_listing(TextDevice& out, ListingKind kind, const QString& title, const QString& header,
                   Catalogue& catalogue, ViewKind view, const Catalogue::Progress& progress = {});

// The listing of a catalogue as the window and the command write it: titled with the catalogue's folder and
// name without extension, headed in `lng`.
void write_listing(TextDevice& out, ListingKind kind, Catalogue& catalogue, ViewKind view, Language lng,
                   const Catalogue::Progress& progress = {});

} // namespace ktb
