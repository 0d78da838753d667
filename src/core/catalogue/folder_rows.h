#pragma once
// The folder totals as the catalogue file keeps them: one row for the root and for each folder of a scanned
// medium, keyed by the folder's place among the entries, beside the place of the folder it is in.
#include "core/catalogue/folder_totals.h"
#include "core/catalogue/layout.h"
#include "core/catalogue/sqlite.h"

#include <optional>

namespace ktb {

// The place the root of a medium stands for: the parent of the entries in it.
inline constexpr std::int64_t kRootPlace = -1;

// Stores one folder's totals into the table, with the statement kInsertFolder prepared on it.
inline constexpr const char* kInsertFolder =
    "INSERT INTO folder (record, pos, parent, bytes, files, folders, pictures, video, sound, documents,"
    " archives, programs, other) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)";
// `parent` is unset for the root.
void store_folder(sql::Statement& insert, std::int64_t record, std::int64_t pos,
                  std::optional<std::int64_t> parent, const FolderTotals& totals);

// A layout step: reckons and stores the folder totals of every medium that the file keeps entries of.
void reckon_stored_folders(sql::Database& db, const LayoutProgress& progress);

} // namespace ktb
