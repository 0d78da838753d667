#pragma once
// Go over the records of a view: the files of a folder looked up in every contents line of the view.
#include "core/catalogue/catalogue.h"
#include "core/verify/directory_match.h"

#include <string>
#include <vector>

namespace ktb {

class Query;

// Matches `files` (the names of the file list, in its order) against the contents of the records of `view`:
// every contents of the catalogue is read in one pass in storage order, those of the view's records matched,
// and the lines found listed with each record's number as the window shows it, sorted as text.
// `progress(done, total)` is told after each contents read; an empty folder reads none.
VerifyLists verify_view(Catalogue& catalogue, const Query& view, const std::vector<std::string>& files,
                        const Catalogue::Progress& progress = {});

// The same over the records of a view of the catalogue, read here.
VerifyLists verify_view(Catalogue& catalogue, ViewKind view, const std::vector<std::string>& files,
                        const Catalogue::Progress& progress = {});

} // namespace ktb
