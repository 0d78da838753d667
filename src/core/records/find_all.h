#pragma once
// Find all: a text searched in several catalogues, one after the other, each through a read-only connection
// of its own, so that it may run beside the window's own connection. The matches are handed over in batches
// while the search goes on.
#include "core/catalogue/catalogue.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

namespace ktb {

class KeptCatalogues;

struct Settings;

// A catalogue to search: its file and the view of it.
struct SearchPlace {
    QString path;
    ViewKind view = ViewKind::FullOrdered;
    bool operator==(const SearchPlace&) const = default;
};

// One match: a field or a contents line of a record.
struct FoundRow {
    int place = 0;                   // the catalogue, by its place in the list searched
    std::int64_t id = 0;             // the record
    std::optional<std::int64_t> num; // the record's number, when it holds an integer
    QString number;                  // the number as the number field shows it
    QString bas;                     // the record's Files
    int field = BAS;                 // BAS, CAT or DSC
    std::int64_t line = 0;           // for DSC: the contents line, from 0, as the contents memo numbers it
    QString text;                    // the field or the line that holds the text
    // For a contents line, its entry's figures as the record's scan saw them (found_figures.h); unset when
    // unknown.
    std::optional<std::int64_t> size = std::nullopt;
    std::optional<Timestamp> modified = std::nullopt;
};

// A catalogue that could not be searched (missing, damaged, busy...), with the error that says why.
struct SkippedPlace {
    int place = 0;
    std::exception_ptr error;
};

// One handing-over: the matches found since the last one, and the catalogues skipped meanwhile.
struct FoundBatch {
    std::vector<FoundRow> rows;
    std::vector<SkippedPlace> skipped;
};

enum class FindAllEnd {
    Whole,   // every catalogue was searched to its end
    Limit,   // a match was found beyond the limit
    Stopped, // told to stop
};

inline constexpr std::int64_t kFindAllLimit = 10'000;

struct FindAllOptions {
    std::int64_t limit = kFindAllLimit; // matches handed over at most
    int busy_ms = 2000;                 // how long a catalogue that another program locks is waited for
    // A batch at most this often, the first match at once: the list fills while the window stays free.
    std::chrono::milliseconds hand_every{100};
    // Where the catalogues searched are kept open between searches; none: each is opened and closed.
    KeptCatalogues* kept = nullptr;
};

// Searches `text` in each place in turn, in the order of `places`, as Find searches the view of each, and
// hands every match over to `hand`, in that order. A catalogue that cannot be opened or read is handed over
// as skipped, with the rows it gave until then, and the search goes on with the next. `stop`, set from
// another thread, ends the search soon, a wait for a busy catalogue included.
FindAllEnd find_all(const std::vector<SearchPlace>& places, QStringView text,
                    const std::function<void(FoundBatch&&)>& hand, const std::atomic<bool>& stop,
                    const FindAllOptions& options = {});

// The catalogues Every catalogue searches, each in its full view: those the settings list, in their order,
// and the open one `open_path` (empty when none) in its place among them, or first when they do not list
// it. A file listed twice is searched once.
std::vector<SearchPlace> every_catalogue(const Settings& settings, const QString& open_path);

} // namespace ktb
