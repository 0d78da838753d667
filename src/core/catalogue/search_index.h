#pragma once
// The search index of a catalogue file: an FTS5 table with the trigram tokenizer over each record's contents,
// one row per record that has contents, kept in step by triggers on `contents` inside the file, so that
// whoever writes the file keeps it true. It only narrows the records a search reads: the search itself, with
// its own folding, decides on the records it names.
#include "core/catalogue/layout.h"
#include "core/catalogue/sqlite.h"

#include <QStringView>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ktb {

// Makes the index and its triggers in the file of `db`, empty, inside the transaction open.
void create_search_index(sql::Database& db);
// Fills an empty index with the contents of every record, told to `progress` after each record and, when it
// ends, also by a failure, with `done` equal to `total`.
void fill_search_index(sql::Database& db, const LayoutProgress& progress = {});
// Drops whatever is left of the index and its triggers, inside the transaction open.
void drop_search_index(sql::Database& db);

// What the file holds of the index: every part as it is made here, or the names of the parts missing or
// changed; empty when whole.
std::vector<std::string> search_index_faults(sql::Database& db);
// The same question, answered faster: true when every part is there as it is made here, or as an earlier
// Kartabel made it.
bool search_index_whole(sql::Database& db);
// Which of those the file holds: the index as made here, as an earlier Kartabel made it (searched alike, its
// triggers renewed by the next replacement of a record's contents), or neither.
enum class IndexForm { Current, Older, Broken };
IndexForm search_index_form(sql::Database& db);
// Within a change: an index as an earlier Kartabel made it becomes one as made here.
void renew_search_index(sql::Database& db);

// Within a change, before the update of record `id`'s contents from `before` to `after`, both as stored:
// tells the index the change with shorter texts that leave it as the triggers would, and marks the record so
// that the triggers leave its row alone; false, and nothing done, when the triggers are to tell it. After the
// update, end_index_replacement takes the mark away.
bool tell_index_replacement(sql::Database& db, std::int64_t id, std::string_view before,
                            std::string_view after);
void end_index_replacement(sql::Database& db, std::int64_t id);

// The ids of the records whose contents may hold `text`, rising, as the index tells them; nullopt when it
// cannot tell: a text of fewer than three characters, a file without the whole index, or an index the engine
// cannot read. Every record's contents are then to be searched.
std::optional<std::vector<std::int64_t>> search_candidates(sql::Database& db, QStringView text);

// The index's query for the records that may hold `text`: the text's trigrams, each an FTS5 string, all
// required; nullopt when no trigram of it can be asked for. A trailing character beyond ASCII is left out,
// since the tokenizer reads it together with any stray bytes that follow it in the contents.
std::optional<std::string> trigram_query(QStringView text);

// True when the index holds what the contents hold now; the engine compares the two whole. Call only when
// the index is whole.
bool search_index_in_step(sql::Database& db);

} // namespace ktb
