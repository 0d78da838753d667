#pragma once
// The words the models of Browse show, in English and French: their column headers and the kinds of entry.
#include "core/catalogue/entries.h"
#include "core/catalogue/file_kind.h"
#include "core/texts/caption.h"

#include <span>

namespace ktb {

// The columns of the media table, of the folders' tree and of a folder's entries, in their order.
std::span<const Words> media_headers();
std::span<const Words> folder_headers();
std::span<const Words> file_headers();

// A kind of file as the legend names what fills a folder: "Pictures", "Video"...
const Words& kind_words(FileKind kind);
// An entry's kind in the entries' table: a file by its kind ("Picture", "Document"...), else "Folder",
// "Link", "Other".
const Words& entry_kind_words(EntryKind kind, FileKind file_kind);

// A record whose contents were changed after its scan, as its row says.
extern const Words kEditedAfterScan;

} // namespace ktb
