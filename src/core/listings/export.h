#pragma once
// Every record of a catalogue for other programs: CSV with a header row, or JSON with one object a line; or
// every entry its scan saw, one CSV row each.
#include "core/catalogue/catalogue.h"

#include <functional>
#include <string_view>

namespace ktb {

enum class ExportFormat { Csv, CsvEntries, Json };

// Takes the output piece by piece, in order.
using ExportSink = std::function<void(std::string_view)>;
// Told of each record that keeps no entries, by the formats that write them.
using WithoutEntries = std::function<void(const Row& record)>;

// Writes the records of `view` in its order, read with their contents in one pass.
// Csv: the seven field names as header, one row a record, rows ending in CR LF, the contents lines joined by
// LF in one field. Json: one object a line with the seven fields, the contents as an array of lines, an
// empty number as null, and what the record's scan saw: `medium` (null when it keeps none) and `entries`.
// CsvEntries: one row for each entry of each record, with the header NUM,path,kind,size,modified,hash,
// path_bytes. A path (a source, a label, a link's target) that is not UTF-8 is written with U+FFFD for each
// byte outside a UTF-8 character, and whole, in base64, beside it (`path_bytes`, `source_bytes`...).
void write_export(ExportFormat format, Catalogue& catalogue, ViewKind view, const ExportSink& out,
                  const WithoutEntries& without_entries = {});

} // namespace ktb
