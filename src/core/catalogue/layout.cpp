#include "core/catalogue/layout.h"

#include "core/catalogue/folder_rows.h"
#include "core/catalogue/search_index.h"

#include <string>

namespace ktb {

namespace {

// Layout 1: the record's short fields and its contents in two tables, and the view of the seven fields.
void record_tables(sql::Database& db, const LayoutProgress&) {
    db.exec("CREATE TABLE record (id INTEGER PRIMARY KEY, NUM INTEGER, BAS TEXT, CAT TEXT, CAP INTEGER,"
            " DSP INTEGER, SEL INTEGER);"
            "CREATE TABLE contents (id INTEGER PRIMARY KEY, DSC TEXT);"
            "CREATE VIEW catalogue AS SELECT r.NUM, r.BAS, r.CAT, r.CAP, r.DSP, c.DSC, r.SEL"
            " FROM record r LEFT JOIN contents c ON c.id = r.id ORDER BY r.id;");
}

// Layout 2: what each scan saw, beside the records. An entry's key serves the reads to come: a medium's
// entries of one folder lie together under (record, parent), and in the walk's order, since a folder's
// entries follow each other in it; duplicates find hashed files by their size and hash.
void entry_tables(sql::Database& db, const LayoutProgress&) {
    db.exec(
        // One row for each record scanned since: the medium, and the contents its entries are laid against
        // (their number of lines and their digest), kept whole when another program changes them.
        "CREATE TABLE medium (record INTEGER PRIMARY KEY, source BLOB, kind INTEGER, filesystem TEXT,"
        " label BLOB, uuid TEXT, scanned INTEGER, scanned_ns INTEGER, files INTEGER, folders INTEGER,"
        " bytes INTEGER, hashed INTEGER, lines INTEGER NOT NULL, digest INTEGER NOT NULL,"
        " edited INTEGER NOT NULL, prior_dsc TEXT);"
        // One row for each entry: `pos` is its contents line, `parent` the line of its folder (-1: the
        // root). A folder whose own line was let go stays past the last line, for the paths below it.
        "CREATE TABLE entry (record INTEGER NOT NULL, parent INTEGER NOT NULL, pos INTEGER NOT NULL,"
        " name BLOB NOT NULL, kind INTEGER NOT NULL, size INTEGER, mtime INTEGER, mtime_ns INTEGER,"
        " hash BLOB, target BLOB, PRIMARY KEY (record, parent, pos)) WITHOUT ROWID;"
        "CREATE INDEX entry_hash ON entry (size, hash) WHERE hash IS NOT NULL;"
        // Whoever deletes a record deletes what its scan saw, so a record added later never inherits it.
        "CREATE TRIGGER record_scan_deleted AFTER DELETE ON record BEGIN"
        " DELETE FROM entry WHERE record = OLD.id; DELETE FROM medium WHERE record = OLD.id; END;"
        // Whoever changes the contents of a scanned record keeps, once, the contents its entries were laid
        // against: a reader then lets go of the entries whose lines changed. Kartabel takes the medium's row
        // out before it writes contents itself, and settles the entries in the same change.
        "CREATE TRIGGER contents_scan_updated BEFORE UPDATE OF DSC ON contents"
        " WHEN OLD.DSC IS NOT NEW.DSC BEGIN"
        " UPDATE medium SET prior_dsc = coalesce(OLD.DSC, '') WHERE record = OLD.id AND prior_dsc IS NULL; "
        "END;"
        "CREATE TRIGGER contents_scan_deleted BEFORE DELETE ON contents BEGIN"
        " UPDATE medium SET prior_dsc = coalesce(OLD.DSC, '') WHERE record = OLD.id AND prior_dsc IS NULL; "
        "END;"
        "CREATE TRIGGER contents_scan_inserted BEFORE INSERT ON contents BEGIN"
        " UPDATE medium SET prior_dsc = coalesce((SELECT DSC FROM contents WHERE id = NEW.id), '')"
        " WHERE record = NEW.id AND prior_dsc IS NULL; END;"
        // For a person with sqlite3: one row an entry, its path below the medium's root as stored on it.
        "CREATE VIEW entries AS WITH RECURSIVE tree (record, pos, path, kind, size, mtime, mtime_ns, hash) "
        "AS ("
        " SELECT record, pos, CAST(name AS TEXT), kind, size, mtime, mtime_ns, hash FROM entry"
        " WHERE parent = -1"
        " UNION ALL SELECT e.record, e.pos, t.path || '/' || CAST(e.name AS TEXT), e.kind, e.size, e.mtime,"
        " e.mtime_ns, e.hash FROM tree t JOIN entry e ON e.record = t.record AND e.parent = t.pos)"
        " SELECT r.NUM AS NUM, t.path AS path,"
        " CASE t.kind WHEN 0 THEN 'file' WHEN 1 THEN 'folder' WHEN 2 THEN 'link' ELSE 'other' END AS kind,"
        " t.size AS size, strftime('%Y-%m-%dT%H:%M:%S', t.mtime, 'unixepoch')"
        " || CASE WHEN t.mtime_ns > 0 THEN printf('.%09d', t.mtime_ns) ELSE '' END || 'Z' AS modified,"
        " CASE WHEN t.hash IS NOT NULL THEN lower(hex(t.hash)) END AS hash"
        " FROM tree t JOIN medium m ON m.record = t.record JOIN record r ON r.id = t.record"
        " WHERE t.pos < m.lines AND m.prior_dsc IS NULL ORDER BY t.record, t.pos;");
}

// Layout 3: the search index over the contents, built for the records already there.
void search_index(sql::Database& db, const LayoutProgress& progress) {
    create_search_index(db);
    fill_search_index(db, progress);
}

// Layout 4: what each folder of a scanned medium holds, all the way down, so that a folder is shown with its
// totals without reading what lies below it. One row for the root (pos -1) and for each folder, keyed as its
// entry is placed; `parent` is the place of the folder it is in, so a folder's way up is read by its key.
void folder_tables(sql::Database& db, const LayoutProgress& progress) {
    db.exec("CREATE TABLE folder (record INTEGER NOT NULL, pos INTEGER NOT NULL, parent INTEGER,"
            " bytes INTEGER NOT NULL, files INTEGER NOT NULL, folders INTEGER NOT NULL,"
            " pictures INTEGER NOT NULL, video INTEGER NOT NULL, sound INTEGER NOT NULL,"
            " documents INTEGER NOT NULL, archives INTEGER NOT NULL, programs INTEGER NOT NULL,"
            " other INTEGER NOT NULL, PRIMARY KEY (record, pos)) WITHOUT ROWID;"
            "CREATE TRIGGER record_folders_deleted AFTER DELETE ON record BEGIN"
            " DELETE FROM folder WHERE record = OLD.id; END;");
    reckon_stored_folders(db, progress);
}

struct Step {
    std::int64_t to; // the layout the step makes
    void (*run)(sql::Database&, const LayoutProgress&);
};

// In order; a file of layout n takes every step past n.
constexpr Step kSteps[] = {{1, record_tables}, {2, entry_tables}, {3, search_index}, {4, folder_tables}};
static_assert(kSteps[std::size(kSteps) - 1].to == kLayoutVersion);

} // namespace

void upgrade_layout(sql::Database& db, std::int64_t from, const LayoutProgress& progress) {
    for (const Step& step : kSteps) {
        if (step.to <= from) continue;
        step.run(db, progress);
        db.exec(("PRAGMA user_version = " + std::to_string(step.to)).c_str());
    }
}

} // namespace ktb
