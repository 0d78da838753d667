#include "core/catalogue/sqlite.h"

#include "core/catalogue/engine_error.h"

#include <sqlite3.h>
#include <string_view>
#include <utility>

namespace ktb::sql {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// The message key a result code stands for; the engine's own text goes with it as the detail.
Msg key_of(int rc) {
    // The low byte is the primary code; extended codes add detail above it. SQLITE_BUSY_SNAPSHOT,
    // 517, masks to 5, SQLITE_BUSY.
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Msg::busy;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
        return Msg::damaged;
    case SQLITE_READONLY:
        return Msg::read_only;
    case SQLITE_FULL:
        return Msg::disk_full;
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return Msg::unreadable;
    default:
        return Msg::engine_error;
    }
}

// The key of a failure that the search index's own parts cause, when it is one: a file whose index was
// changed by hand, or an engine without FTS5, fails there on every write of the contents.
std::optional<Msg> index_key_of(int rc, std::string_view said) {
    const bool ours = said.find("contents_index") != std::string_view::npos ||
                      said.find("contents_replaced") != std::string_view::npos;
    // A table of the index dropped by hand: the engine cannot even open the index.
    if (ours && (said.starts_with("no such table: ") || said.starts_with("vtable constructor failed: ")))
        return Msg::index_missing;
    if (rc == SQLITE_CORRUPT_VTAB) return Msg::index_out_of_step;
    if ((rc & 0xff) == SQLITE_ERROR && said.starts_with("no such module: fts5")) return Msg::no_fts5;
    return std::nullopt;
}

} // namespace

Database::Database(const std::string& path, Mode mode, Patience patience) : path_(path) {
    // A connection is used by the thread that opened it alone, so it takes no lock on each call: a walk over
    // every record makes several calls a record.
    const int access = mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY
                       : mode == Mode::Create ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                                              : SQLITE_OPEN_READWRITE;
    const int rc = sqlite3_open_v2(path.c_str(), &db_, access | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("out of memory");
        close();
        throw EngineError(key_of(rc), q(path), msg);
    }
    sqlite3_extended_result_codes(db_, 1);
    patience_ = std::make_unique<Patience>(patience);
    apply_patience(true);
}

void Database::apply_patience(bool wait) {
    if (!db_) return;
    if (!wait) {
        sqlite3_busy_handler(db_, nullptr, nullptr);
        return;
    }
    if (!patience_->stop) {
        sqlite3_busy_timeout(db_, patience_->busy_ms);
        return;
    }
    constexpr int kPause = 10; // milliseconds between two tries for a lock
    sqlite3_busy_handler(
        db_,
        [](void* p, int tries) -> int {
            const auto& patience = *static_cast<const Patience*>(p);
            if (patience.stop->load(std::memory_order_relaxed) || tries * kPause >= patience.busy_ms)
                return 0;
            sqlite3_sleep(kPause);
            return 1;
        },
        patience_.get());
    sqlite3_progress_handler(
        db_, 10000,
        [](void* p) -> int { return static_cast<const Patience*>(p)->stop->load(std::memory_order_relaxed); },
        patience_.get());
}

Database::~Database() {
    close();
}

Database::Database(Database&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), path_(std::move(other.path_)),
      depth_(std::exchange(other.depth_, 0)), patience_(std::move(other.patience_)) {}

Database& Database::operator=(Database&& other) noexcept {
    if (this != &other) {
        // Closes the old connection while the patience_ its callbacks read still exists.
        close();
        db_ = std::exchange(other.db_, nullptr);
        path_ = std::move(other.path_);
        depth_ = std::exchange(other.depth_, 0);
        patience_ = std::move(other.patience_);
    }
    return *this;
}

void Database::close() noexcept {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    depth_ = 0;
}

void Database::fail(int rc) const {
    // The engine's words for a file gone ("readonly database") would only mislead.
    if (rc == SQLITE_READONLY_DBMOVED) throw EngineError(Msg::file_gone, q(path_));
    const char* said = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    throw EngineError(index_key_of(rc, said).value_or(key_of(rc)), q(path_), QString::fromUtf8(said));
}

void Database::exec(const char* sql) {
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) fail(rc);
}

bool Database::has_moved() const {
    int moved = 0;
    // When the file system layer cannot answer, the file counts as not moved.
    return db_ && sqlite3_file_control(db_, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved;
}

void Database::set_patience(const Patience& patience) {
    if (!patience_) return;
    *patience_ = patience;
    apply_patience(true);
}

void Database::release_memory() {
    if (db_) sqlite3_db_release_memory(db_);
}

void Database::require_in_place() const {
    // The engine itself notices only when it comes to write, and then says the file is read-only.
    if (has_moved()) fail(SQLITE_READONLY_DBMOVED);
}

Statement Database::prepare(const char* sql) {
    return Statement(*this, sql);
}

std::int64_t Database::lastInsertId() const {
    return sqlite3_last_insert_rowid(db_);
}

std::int64_t Database::changes() const {
    return sqlite3_changes64(db_);
}

std::int64_t Database::pragmaInt(const char* name) {
    Statement st(*this, (std::string("PRAGMA ") + name).c_str());
    return st.step() ? st.int64(0) : 0;
}

std::optional<std::int64_t> Database::data_version_now() {
    const NoWait quick(*this);
    try {
        Statement st(*this, "PRAGMA data_version");
        return st.step() ? st.int64(0) : 0;
    } catch (const EngineError& e) {
        if (e.key() == Msg::busy) return std::nullopt;
        throw;
    }
}

Statement::Statement(Database& db, const char* sql) : db_(&db) {
    const int rc = sqlite3_prepare_v2(db.handle(), sql, -1, &stmt_, nullptr);
    if (rc != SQLITE_OK) db.fail(rc);
}

Statement::~Statement() {
    if (stmt_) sqlite3_finalize(stmt_);
}

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), stmt_(std::exchange(other.stmt_, nullptr)) {}

void Statement::bind(int index, std::int64_t value) {
    sqlite3_bind_int64(stmt_, index, value);
}
void Statement::bindNull(int index) {
    sqlite3_bind_null(stmt_, index);
}
void Statement::bind(int index, std::string_view utf8) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view may end after this call. A view
    // whose data pointer is null binds NULL, not empty text.
    sqlite3_bind_text64(stmt_, index, utf8.data(), utf8.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void Statement::bindInPlace(int index, std::string_view utf8) {
    sqlite3_bind_text64(stmt_, index, utf8.data(), utf8.size(), SQLITE_STATIC, SQLITE_UTF8);
}

void Statement::bindBlob(int index, std::string_view bytes) {
    // A null pointer would bind NULL: an empty view binds an empty blob.
    sqlite3_bind_blob64(stmt_, index, bytes.data() ? bytes.data() : "", bytes.size(), SQLITE_TRANSIENT);
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Keeps the failed statement from staying mid-way once the error is thrown.
    sqlite3_reset(stmt_);
    db_->fail(rc);
}

void Statement::reset() {
    sqlite3_reset(stmt_);
    // sqlite3_reset() alone would keep the old values bound.
    sqlite3_clear_bindings(stmt_);
}

bool Statement::isNull(int col) const {
    return sqlite3_column_type(stmt_, col) == SQLITE_NULL;
}
bool Statement::isInteger(int col) const {
    return sqlite3_column_type(stmt_, col) == SQLITE_INTEGER;
}
std::int64_t Statement::int64(int col) const {
    return sqlite3_column_int64(stmt_, col);
}
std::optional<std::int64_t> Statement::integer(int col) const {
    // One call for the column, two cheap ones on its value: a walk reads four such columns a record.
    sqlite3_value* v = sqlite3_column_value(stmt_, col);
    if (sqlite3_value_type(v) != SQLITE_INTEGER) return std::nullopt;
    return sqlite3_value_int64(v);
}
std::string_view Statement::text(int col) const {
    // The text call comes first because it may convert the value; the byte count then fits the
    // UTF-8 form. The view holds only until the statement is stepped, reset or finalized, or the
    // column is converted.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    if (!p) return {};
    return {p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col))};
}

std::string_view Statement::blob(int col) const {
    const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, col));
    if (!p) return {};
    return {p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col))};
}

Value Statement::value(int col) const {
    Value v;
    // Read before text() can convert the column. The type keeps integer 3 apart from text "3"; a
    // real 2.5 is kept as the bytes "2.5".
    v.type = sqlite3_column_type(stmt_, col);
    if (v.type == SQLITE_INTEGER) {
        v.integer = int64(col);
    } else if (v.type == SQLITE_BLOB) {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, col));
        v.bytes.assign(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col)));
    } else if (v.type != SQLITE_NULL) {
        v.bytes = std::string(text(col));
    }
    return v;
}

namespace {
// "<verb> t<level>": the savepoint of a transaction nested `level` deep.
std::string savepoint(const char* verb, int level) {
    std::string sql(verb);
    sql.append(" t").append(std::to_string(level));
    return sql;
}
} // namespace

Transaction::Transaction(Database& db) : db_(db), level_(db.depth_) {
    if (level_ == 0) db_.require_in_place();
    // IMMEDIATE takes the write lock at once, so another writer is met here and not half-way
    // through. The depth rises only after success, since a throw here runs no destructor.
    db_.exec(level_ == 0 ? "BEGIN IMMEDIATE" : savepoint("SAVEPOINT", level_).c_str());
    ++db_.depth_;
}

Transaction::~Transaction() {
    if (done_) return;
    --db_.depth_;
    if (level_ == 0) {
        sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    } else {
        // ROLLBACK TO undoes the work but leaves the savepoint open, hence the RELEASE: level 2
        // runs "ROLLBACK TO t2;RELEASE t2". Errors are ignored because a destructor must not
        // throw.
        const std::string sql = savepoint("ROLLBACK TO", level_) + ";" + savepoint("RELEASE", level_);
        sqlite3_exec(db_.handle(), sql.c_str(), nullptr, nullptr, nullptr);
    }
}

void Transaction::commit() {
    // If this throws, done_ is still false and the destructor rolls back and lowers the depth.
    db_.exec(level_ == 0 ? "COMMIT" : savepoint("RELEASE", level_).c_str());
    --db_.depth_;
    done_ = true;
}

// Autocommit is off inside a transaction, so own_ is false there. This one does not count in
// depth_: begin no Transaction while it is open, as SQLite refuses a BEGIN inside another.
ReadTransaction::ReadTransaction(Database& db) : db_(db), own_(sqlite3_get_autocommit(db.handle()) != 0) {
    if (own_) {
        db_.require_in_place();
        db_.exec("BEGIN");
    }
}

ReadTransaction::~ReadTransaction() {
    if (own_) sqlite3_exec(db_.handle(), "COMMIT", nullptr, nullptr, nullptr);
}

} // namespace ktb::sql
