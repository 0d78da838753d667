#pragma once
// Searching a view from its current record. The walk runs in one batch, so the window shows the record it
// ends on once, not every record on the way.
#include <QString>
#include <cstdint>
#include <optional>

namespace ktb {

class Query;

// Where a search found its text in the record: the field (BAS, CAT or DSC) and, in the contents, the line as
// the contents memo numbers it (from 0) and the first character of the match in that line.
struct FindHit {
    int field;
    std::int64_t line = 0;
    qsizetype column = 0;
};

// Looks for srch_text from the current record to the end of the view, in the name, the category and each
// line of the contents, with only the ASCII letters folded. On a hit the record found is current and the end
// flag clear; otherwise the last record is current with the end flag set. A view already at its end reports
// nothing at once without moving, and an empty text matches nothing.
std::optional<FindHit> find_from_current(Query& q, const QString& srch_text);

} // namespace ktb
