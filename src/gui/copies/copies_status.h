#pragma once
// What the two windows of copies share beside their tables: the catalogues a search goes through, and the
// lines under the table that name what could not be searched or compared.
#include "core/copies/duplicates.h"
#include "core/records/find_all.h"
#include "core/texts/language.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace ktb {

class Session;

// The open catalogue, or with `every` each catalogue of the settings (the open one first), as Find all
// searches them.
std::vector<QString> catalogues_to_search(Session& session, bool every);

// A line for each catalogue not searched, with why; one for each catalogue whose records keep no entries,
// with their numbers. `places` are the catalogues searched, in the order the places count them.
QStringList not_searched_lines(const std::vector<SkippedPlace>& skipped, Language lng);
QStringList unentered_lines(const std::vector<UnenteredRecords>& unentered,
                            const std::vector<QString>& places, Language lng);

} // namespace ktb
