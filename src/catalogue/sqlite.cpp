/*
 * Wraps SQLite handles so that destructors release them and failures arrive as EngineError. A
 * Database owns the connection; a Statement runs one query on it and keeps a pointer back for
 * error texts, so the Database must stay at its address while the Statement is in use. The two
 * transaction classes end what they began when they leave scope.
 */
#include "catalogue/sqlite.h"

#include "catalogue/engine_error.h"

#include <sqlite3.h>
#include <utility>

namespace ktb::sql {

Database::Database(const std::string& path, Mode mode) : path_(path) {
    const int flags = SQLITE_OPEN_READWRITE | (mode == Mode::Create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        // A failed open usually still yields a handle. Its message must be copied before close(),
        // and close() is needed here because no destructor runs for a constructor that throws.
        const std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
        close();
        throw EngineError(path + ": " + msg);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 2000);
}

Database::~Database() {
    close();
}

Database::Database(Database&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), path_(std::move(other.path_)) {}

Database& Database::operator=(Database&& other) noexcept {
    if (this != &other) {
        close();
        db_ = std::exchange(other.db_, nullptr);
        path_ = std::move(other.path_);
    }
    return *this;
}

void Database::close() noexcept {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

void Database::fail(const std::string& what) const {
    throw EngineError(path_ + ": " + what + (db_ ? std::string(": ") + sqlite3_errmsg(db_) : std::string()));
}

void Database::exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "error";
        sqlite3_free(err);
        throw EngineError(path_ + ": " + msg);
    }
}

Statement Database::prepare(const char* sql) {
    return Statement(*this, sql);
}

std::int64_t Database::lastInsertId() const {
    return sqlite3_last_insert_rowid(db_);
}

std::int64_t Database::pragmaInt(const char* name) {
    Statement st(*this, (std::string("PRAGMA ") + name).c_str());
    return st.step() ? st.int64(0) : 0;
}

Statement::Statement(Database& db, const char* sql) : db_(&db) {
    if (sqlite3_prepare_v2(db.handle(), sql, -1, &stmt_, nullptr) != SQLITE_OK)
        db.fail("cannot read the table");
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
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's buffer may go right after the
    // call.
    sqlite3_bind_text64(stmt_, index, utf8.data(), utf8.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    sqlite3_reset(stmt_);
    db_->fail("engine error");
}

void Statement::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

bool Statement::isNull(int col) const {
    return sqlite3_column_type(stmt_, col) == SQLITE_NULL;
}
std::int64_t Statement::int64(int col) const {
    return sqlite3_column_int64(stmt_, col);
}
std::string_view Statement::text(int col) const {
    // sqlite3_column_text must come first, as it may convert the value whose bytes are then
    // counted. The view is good only until the next step, reset or finalize.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    if (!p) return {};
    return {p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col))};
}

Transaction::Transaction(Database& db) : db_(db) {
    // Takes the write lock at once, so a competing writer shows up before any change is made.
    db_.exec("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    // A throw from a destructor could end the program, so this avoids exec() and ignores the
    // result.
    if (!done_) sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
    db_.exec("COMMIT");
    // Set after COMMIT has succeeded, so a failed commit is still rolled back.
    done_ = true;
}

// SQLite does not nest BEGIN; inside an open transaction autocommit is off, and this object then
// leaves that transaction alone.
ReadTransaction::ReadTransaction(Database& db) : db_(db), own_(sqlite3_get_autocommit(db.handle()) != 0) {
    if (own_) db_.exec("BEGIN");
}

ReadTransaction::~ReadTransaction() {
    if (own_) sqlite3_exec(db_.handle(), "COMMIT", nullptr, nullptr, nullptr);
}

} // namespace ktb::sql
