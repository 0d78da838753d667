#pragma once
// Reading a view's rows from its statement: the statement of each view, and a row read from it. Shared by the
// catalogue's look-ups and its walks.
#include "core/catalogue/catalogue.h"

namespace ktb::rows {

// The statement of a view: id, then the six short fields, in the view's order. The single-record view takes
// the record id as ?1.
const char* view_select(ViewKind kind);

// A text column as it is stored.
QString text_at(const sql::Statement& st, int col);

// Reads columns 0 to 6 of a view's statement (id, then the short fields) into a row.
void read_row(const sql::Statement& st, Row& r);

} // namespace ktb::rows
