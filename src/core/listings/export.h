#pragma once
// Every record of a catalogue for other programs: CSV with a header row, or JSON with one object a line.
#include "core/catalogue/catalogue.h"

#include <functional>
#include <string_view>

namespace ktb {

enum class ExportFormat { Csv, Json };

// Takes the output piece by piece, in order.
using ExportSink = std::function<void(std::string_view)>;

// Writes the records of `view` in its order with their seven fields, read with their contents in one pass.
// CSV: the field names as header, one row a record, rows ending in CR LF, the contents lines joined by LF
// in one field. JSON: one object a line, the contents as an array of lines, an empty number as null.
void write_export(ExportFormat format, Catalogue& catalogue, ViewKind view, const ExportSink& out);

} // namespace ktb
