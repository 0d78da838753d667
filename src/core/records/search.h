#pragma once
// Every record of a view that Find would stop on, with what it matched: the name, the category and each
// contents line that holds the text. One walk over the whole view, for the command line and for Find all.
#include "core/base/folded_search.h"
#include "core/catalogue/catalogue.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace ktb {

// One contents line that holds the search text.
struct FoundLine {
    std::int64_t line = 0; // its place among the lines as the contents memo numbers them, from 0
    std::string_view text; // without its line end
    std::size_t at = 0;    // where the text begins in it, in bytes
};

// Find's test: the text in BAS, in CAT or in one line of the contents, with only the ASCII letters folded.
class RecordSearch {
public:
    explicit RecordSearch(QStringView text);

    // True when the text occurs in a name or a category.
    bool in_field(QStringView field) const;
    // The same over the field's stored UTF-8 bytes, where only an ASCII byte is ever an ASCII letter: what
    // passes here is then tested as the window tests it.
    bool maybe_in_field(std::string_view utf8) const;
    // Calls `found` with each line of `contents` that holds the text, in order, until it returns false. The
    // contents are searched whole, once: each match gives its line, and the search goes on after that line.
    void found_lines(std::string_view contents, const std::function<bool(const FoundLine&)>& found) const;

private:
    QString upper_;
    AsciiFoldedSearch bytes_;
    bool spans_lines_; // the text holds a line break, so no single line can hold it
};

// One field, or one contents line, that holds the text.
struct FoundText {
    int field = BAS;       // BAS, CAT or DSC
    std::string_view text; // UTF-8
    std::int64_t line = 0; // for DSC: the line of the contents, from 0, as the contents memo numbers it
};

struct FoundRecord {
    const Row& row;
    std::span<const FoundText> texts; // BAS, then CAT, then the contents lines in their order
};

// Told of each record found, in the view's order; returns false to end the search there.
using FoundVisit = std::function<bool(const FoundRecord&)>;

// Searches `text` in every record of `view`, as Find searches it from the first record on, and tells
// `visit` of each record that holds it, in the view's order, as soon as every record before it is searched.
// An empty text occurs nowhere. The records and their contents are read once, side by side in storage
// order; a catalogue that holds the text nowhere never has its view sorted. Returns false when `visit` or
// `stop` (set from another thread) ended the search before the end of the view. A table whose ids do not
// rise in storage order is damaged: the search stops there with the "damaged" error, as the other walks do.
bool search_view(Catalogue& catalogue, ViewKind view, QStringView text, const FoundVisit& visit,
                 const std::atomic<bool>* stop = nullptr);

} // namespace ktb
