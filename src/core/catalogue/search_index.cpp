#include "core/catalogue/search_index.h"

#include "core/catalogue/engine_error.h"
#include "core/catalogue/index_cover.h"

#include <QByteArray>
#include <algorithm>
#include <iterator>

namespace ktb {

namespace {

struct Part {
    const char* name;
    const char* sql; // as the file keeps it
    const char* older =
        nullptr; // as a file made by an earlier Kartabel keeps it, "" where it has none; null: as `sql`
};

// The index stores no text of its own, nor the sizes a ranking would need: it reads each record's contents
// from `contents` when it must. Its rows follow every change of `contents`, whatever form the change takes.
// An external content index forgets a record only when told the text it indexed, so a row that an INSERT OR
// REPLACE takes out (which fires no DELETE trigger) is kept aside first, and let go of once the insert
// stands: an insert that is ignored, or that becomes an update (an upsert), then leaves the index as it was.
constexpr Part kParts[] = {
    {"contents_index",
     "CREATE VIRTUAL TABLE contents_index USING fts5(DSC, content='contents', content_rowid='id',"
     " tokenize='trigram', detail='none', columnsize=0)"},
    {"contents_replaced", "CREATE TABLE contents_replaced (id INTEGER PRIMARY KEY, DSC TEXT)"},
    {"contents_index_inserting",
     "CREATE TRIGGER contents_index_inserting BEFORE INSERT ON contents BEGIN"
     " DELETE FROM contents_replaced WHERE id = NEW.id;"
     " INSERT INTO contents_replaced (id, DSC) SELECT id, DSC FROM contents WHERE id = NEW.id; END"},
    {"contents_index_inserted", "CREATE TRIGGER contents_index_inserted AFTER INSERT ON contents BEGIN"
                                " INSERT INTO contents_index (contents_index, rowid, DSC)"
                                " SELECT 'delete', id, DSC FROM contents_replaced WHERE id = NEW.id;"
                                " DELETE FROM contents_replaced WHERE id = NEW.id;"
                                " INSERT INTO contents_index (rowid, DSC) VALUES (NEW.id, NEW.DSC); END"},
    // An id changed to one another row holds takes that row out as REPLACE does.
    {"contents_index_moving",
     "CREATE TRIGGER contents_index_moving BEFORE UPDATE OF id ON contents WHEN NEW.id IS NOT OLD.id BEGIN"
     " DELETE FROM contents_replaced WHERE id = NEW.id;"
     " INSERT INTO contents_replaced (id, DSC) SELECT id, DSC FROM contents WHERE id = NEW.id; END"},
    // A writer that told the index a record's new contents itself, in the same change, marks the record in
    // `contents_indexed` meanwhile: the update of its contents then leaves the index as it is.
    {"contents_indexed", "CREATE TABLE contents_indexed (id INTEGER PRIMARY KEY)", ""},
    {"contents_index_updated",
     "CREATE TRIGGER contents_index_updated AFTER UPDATE ON contents"
     " WHEN NEW.id IS NOT OLD.id OR NEW.DSC IS NOT OLD.DSC BEGIN"
     " INSERT INTO contents_index (contents_index, rowid, DSC) SELECT 'delete', OLD.id, OLD.DSC"
     " WHERE NEW.id IS NOT OLD.id OR NOT EXISTS (SELECT 1 FROM contents_indexed WHERE id = OLD.id);"
     " INSERT INTO contents_index (contents_index, rowid, DSC)"
     " SELECT 'delete', id, DSC FROM contents_replaced WHERE id = NEW.id AND NEW.id IS NOT OLD.id;"
     " DELETE FROM contents_replaced WHERE id IN (OLD.id, NEW.id);"
     " INSERT INTO contents_index (rowid, DSC) SELECT NEW.id, NEW.DSC"
     " WHERE NEW.id IS NOT OLD.id OR NOT EXISTS (SELECT 1 FROM contents_indexed WHERE id = NEW.id); END",
     "CREATE TRIGGER contents_index_updated AFTER UPDATE ON contents"
     " WHEN NEW.id IS NOT OLD.id OR NEW.DSC IS NOT OLD.DSC BEGIN"
     " INSERT INTO contents_index (contents_index, rowid, DSC) VALUES ('delete', OLD.id, OLD.DSC);"
     " INSERT INTO contents_index (contents_index, rowid, DSC)"
     " SELECT 'delete', id, DSC FROM contents_replaced WHERE id = NEW.id AND NEW.id IS NOT OLD.id;"
     " DELETE FROM contents_replaced WHERE id IN (OLD.id, NEW.id);"
     " INSERT INTO contents_index (rowid, DSC) VALUES (NEW.id, NEW.DSC); END"},
    {"contents_index_deleted",
     "CREATE TRIGGER contents_index_deleted AFTER DELETE ON contents BEGIN"
     " INSERT INTO contents_index (contents_index, rowid, DSC) VALUES ('delete', OLD.id, OLD.DSC);"
     " DELETE FROM contents_replaced WHERE id = OLD.id; END"},
};

// The tables FTS5 keeps the index in: those it needs, then those an index made otherwise may have left.
constexpr const char* kShadows[] = {"contents_index_data", "contents_index_idx", "contents_index_config",
                                    "contents_index_docsize", "contents_index_content"};
constexpr std::size_t kShadowsNeeded = 3;

// Errors that say the index cannot be read, where a search does without it.
bool index_unreadable(const EngineError& e) {
    return e.key() == Msg::damaged || e.key() == Msg::index_out_of_step || e.key() == Msg::index_missing ||
           e.key() == Msg::no_fts5;
}

} // namespace

void create_search_index(sql::Database& db) {
    for (const Part& p : kParts)
        db.exec(p.sql);
}

void fill_search_index(sql::Database& db, const LayoutProgress& progress) {
    std::vector<std::int64_t> ids;
    {
        // The ids alone: the contents are read by the index, one record at a time.
        sql::Statement st(db, "SELECT id FROM contents ORDER BY id");
        while (st.step())
            ids.push_back(st.int64(0));
    }
    const auto total = static_cast<std::int64_t>(ids.size());
    struct Ended {
        const LayoutProgress& progress;
        std::int64_t total;
        ~Ended() {
            if (!progress) return;
            try {
                progress(total, total);
            } catch (...) {
                // What shows the progress must not hide the end of the build.
            }
        }
    } ended{progress, total};
    sql::Statement add(db,
                       "INSERT INTO contents_index (rowid, DSC) SELECT id, DSC FROM contents WHERE id = ?1");
    std::int64_t done = 0;
    for (const std::int64_t id : ids) {
        add.reset();
        add.bind(1, id);
        add.step();
        if (progress && ++done < total) progress(done, total);
    }
    // The build leaves the index in pieces; merged into one, a search looks each trigram up once: Find all
    // over the benchmark's scale set, with nothing found, takes a tenth less time than over the pieces.
    db.exec("INSERT INTO contents_index (contents_index) VALUES ('optimize')");
}

void drop_search_index(sql::Database& db) {
    for (auto p = std::rbegin(kParts); p != std::rend(kParts); ++p) {
        const bool trigger = std::string_view(p->sql).starts_with("CREATE TRIGGER");
        const std::string sql =
            std::string(trigger ? "DROP TRIGGER IF EXISTS " : "DROP TABLE IF EXISTS ") + p->name;
        try {
            db.exec(sql.c_str());
        } catch (const EngineError&) {
            if (trigger || std::string_view(p->name) != "contents_index") throw;
            // An index one of whose tables was dropped by hand cannot be dropped as a table: the engine
            // cannot open it. Its line in the schema goes, and its own tables after it.
            db.exec("PRAGMA writable_schema = ON;"
                    "DELETE FROM sqlite_master WHERE type = 'table' AND name = 'contents_index';"
                    "PRAGMA writable_schema = RESET;");
        }
    }
    for (const char* shadow : kShadows)
        db.exec((std::string("DROP TABLE IF EXISTS ") + shadow).c_str());
}

std::vector<std::string> search_index_faults(sql::Database& db) {
    sql::Statement st(db, "SELECT sql FROM sqlite_master WHERE name = ?1");
    const auto faults_of = [&](bool older) {
        std::vector<std::string> faults;
        for (const Part& p : kParts) {
            const char* sql = older && p.older ? p.older : p.sql;
            if (*sql == '\0') continue;
            st.reset();
            st.bind(1, std::string_view(p.name));
            if (!st.step() || st.text(0) != sql) faults.emplace_back(p.name);
        }
        // The index's own tables, while the index stands: dropped, it takes them with it.
        for (std::size_t i = 0; i < kShadowsNeeded && (faults.empty() || faults.front() != kParts[0].name);
             ++i) {
            st.reset();
            st.bind(1, std::string_view(kShadows[i]));
            if (!st.step()) faults.emplace_back(kShadows[i]);
        }
        return faults;
    };
    std::vector<std::string> faults = faults_of(false);
    // An index as an earlier Kartabel made it is whole: the next replacement of a record's contents renews
    // it.
    if (!faults.empty() && faults_of(true).empty()) faults.clear();
    return faults;
}

IndexForm search_index_form(sql::Database& db) {
    // One look at the schema, where search_index_faults (the plain reference) takes one a part: every search
    // asks, in every catalogue it opens, and Find all over the benchmark's scale set opens forty.
    sql::Statement st(db, "SELECT name, sql FROM sqlite_master WHERE type IN ('table', 'trigger')"
                          " AND tbl_name IN ('contents', 'contents_index', 'contents_replaced',"
                          " 'contents_indexed')");
    std::size_t now = 0, older = 0, older_parts = 0;
    for (const Part& p : kParts)
        older_parts += !p.older || *p.older != '\0';
    while (st.step())
        for (const Part& p : kParts) {
            if (st.text(0) != p.name) continue;
            now += st.text(1) == p.sql;
            older += st.text(1) == (p.older ? p.older : p.sql);
        }
    if (now == std::size(kParts)) return IndexForm::Current;
    return older == older_parts ? IndexForm::Older : IndexForm::Broken;
}

bool search_index_whole(sql::Database& db) {
    return search_index_form(db) != IndexForm::Broken;
}

void renew_search_index(sql::Database& db) {
    for (const Part& p : kParts) {
        if (!p.older) continue;
        const bool trigger = std::string_view(p.sql).starts_with("CREATE TRIGGER");
        db.exec(
            (std::string(trigger ? "DROP TRIGGER IF EXISTS " : "DROP TABLE IF EXISTS ") + p.name).c_str());
        db.exec(p.sql);
    }
}

bool tell_index_replacement(sql::Database& db, std::int64_t id, std::string_view before,
                            std::string_view after) {
    const IndexForm form = search_index_form(db);
    if (form == IndexForm::Broken) return false;
    if (form == IndexForm::Older) renew_search_index(db);
    const auto texts = index_replacement_texts(before, after);
    if (!texts) return false;
    sql::Statement mark(db, "INSERT OR IGNORE INTO contents_indexed (id) VALUES (?1)");
    mark.bind(1, id);
    mark.step();
    sql::Statement forget(
        db, "INSERT INTO contents_index (contents_index, rowid, DSC) VALUES ('delete', ?1, ?2)");
    forget.bind(1, id);
    forget.bindInPlace(2, texts->forget);
    forget.step();
    sql::Statement learn(db, "INSERT INTO contents_index (rowid, DSC) VALUES (?1, ?2)");
    learn.bind(1, id);
    learn.bindInPlace(2, texts->learn);
    learn.step();
    return true;
}

void end_index_replacement(sql::Database& db, std::int64_t id) {
    sql::Statement st(db, "DELETE FROM contents_indexed WHERE id = ?1");
    st.bind(1, id);
    st.step();
}

std::optional<std::string> trigram_query(QStringView text) {
    const QByteArray u = text.toUtf8();
    std::vector<qsizetype> starts; // where each character begins
    for (qsizetype i = 0; i < u.size(); ++i)
        if ((static_cast<unsigned char>(u[i]) & 0xC0) != 0x80) starts.push_back(i);
    std::size_t chars = starts.size();
    if (chars > 0 && static_cast<unsigned char>(u[starts.back()]) >= 0x80) --chars;
    const auto end_of = [&](std::size_t c) { return c < starts.size() ? starts[c] : u.size(); };
    std::string query;
    const auto ask = [&](std::size_t c) {
        const QByteArray term = u.mid(starts[c], end_of(c + 3) - starts[c]);
        // The engine reads its query up to a NUL.
        if (term.contains('\0')) return;
        if (!query.empty()) query += " AND ";
        query += '"';
        for (const char b : term)
            query += b == '"' ? std::string("\"\"") : std::string(1, b);
        query += '"';
    };
    // Trigrams side by side cover every character; the last one ends where the text ends.
    for (std::size_t c = 0; c + 3 <= chars; c += 3)
        ask(c);
    if (chars >= 3 && chars % 3 != 0) ask(chars - 3);
    if (query.empty()) return std::nullopt;
    return query;
}

std::optional<std::vector<std::int64_t>> search_candidates(sql::Database& db, QStringView text) {
    const auto query = trigram_query(text);
    if (!query || !search_index_whole(db)) return std::nullopt;
    std::vector<std::int64_t> ids;
    try {
        sql::Statement st(db,
                          "SELECT rowid FROM contents_index WHERE contents_index MATCH ?1 ORDER BY rowid");
        st.bind(1, *query);
        while (st.step())
            ids.push_back(st.int64(0));
    } catch (const EngineError& e) {
        if (!index_unreadable(e)) throw;
        return std::nullopt;
    }
    return ids;
}

bool search_index_in_step(sql::Database& db) {
    try {
        // With rank 1 the engine reads every record's contents again and compares them with the index.
        db.exec("INSERT INTO contents_index (contents_index, rank) VALUES ('integrity-check', 1)");
        return true;
    } catch (const EngineError& e) {
        if (!index_unreadable(e) || e.key() == Msg::no_fts5) throw;
        return false;
    }
}

} // namespace ktb
