#pragma once
// Shows a match of Find all in the main window: its catalogue opened first when it is another one, as File >
// Open opens it, the full view shown when the record is not in the selection view, the record current and
// the contents line that holds the text selected in the memo.
#include "core/records/find_all.h"

namespace ktb {

class Session;
class WindowPort;

// The record `found` of the catalogue `place`, found by the text `searched`. A record in editing is never
// left: the person is told to end the edit first, and nothing moves; nor does anything move for a record
// deleted since the search, which the person is told of.
void show_found(Session& session, WindowPort& window, const SearchPlace& place, const FoundRow& found,
                const QString& searched);

// Makes the catalogue of `place` the open one, as File > Open opens it, unless it is already. False when it
// is not open afterwards: refused, and the person was told why, or a record is in editing, which the person
// is told to end first.
bool open_place(Session& session, WindowPort& window, const SearchPlace& place);

} // namespace ktb
