#pragma once
// Shorter texts that leave a record's row of the search index as its whole contents would. The index keeps,
// for each trigram, which records hold it, and for the whole table the count of trigrams it was told; a text
// that holds every trigram of the contents once, told with the right count, gives it the same row. Telling
// the index a few hundred kilobytes in place of a medium's megabytes makes a Post that replaces a medium's
// contents cheap.
#include <optional>
#include <string>
#include <string_view>

namespace ktb {

// What a text covers: every trigram of it (by its exact characters) in lines of its own, and nothing else.
struct TrigramCover {
    std::string text;
    std::size_t chars = 0; // the characters of `text`
};

// The lines of `contents` that bring a trigram not met in an earlier line, the first line always, each with
// its CR LF: every trigram of this text is one of `contents`, and every one of `contents` is in it, since a
// line after a CR LF starts as it does in `contents`. nullopt when `contents` is no plain text for the index:
// not UTF-8, or holding a NUL, where the tokenizer stops.
std::optional<TrigramCover> trigram_cover(std::string_view contents);

// The texts to tell the index in place of a record's contents going from `before` to `after`: `forget` holds
// every trigram of `before` (and stray ones, which forget nothing), `learn` every trigram of `after` and no
// other, and the counts of trigrams they tell differ as those of the two contents do. nullopt when they
// would save nothing, or the contents are no plain text for the index.
struct IndexReplacement {
    std::string forget;
    std::string learn;
};
std::optional<IndexReplacement> index_replacement_texts(std::string_view before, std::string_view after);

} // namespace ktb
