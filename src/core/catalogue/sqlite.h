#pragma once
// A thin owner of SQLite's connection and statement handles.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace ktb::sql {

class Statement;

// A column's value exactly as stored, for comparing a record with what it was.
struct Value {
    static constexpr int kText = 3;
    int type = 5; // SQLite's fundamental type; 5 is NULL
    std::int64_t integer = 0;
    std::string bytes; // text, blob, or the decimal form of a real
    bool operator==(const Value&) const = default;
};

// How long a connection waits for another program's lock, and a flag, set from another thread, that ends
// such a wait or a running statement soon, which then fails as interrupted. The flag outlives the connection.
struct Patience {
    int busy_ms = 2000;
    const std::atomic<bool>* stop = nullptr;
};

class Database {
public:
    enum class Mode { ReadWrite, Create, ReadOnly };
    Database() = default;
    Database(const std::string& path, Mode mode, Patience patience = {});
    ~Database();
    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void close() noexcept;
    void exec(const char* sql);
    Statement prepare(const char* sql);
    std::int64_t lastInsertId() const;
    // The rows the last statement that ended changed, those its triggers changed left out.
    std::int64_t changes() const;
    std::int64_t pragmaInt(const char* name);
    // SQLite's count of the changes other connections committed to the file: it differs from one reading to
    // the next when another program changed the file between them. Read without waiting for another
    // program's lock: nullopt while the file is locked.
    std::optional<std::int64_t> data_version_now();
    const std::string& path() const { return path_; }
    sqlite3* handle() const { return db_; }
    // Raises an engine error when the file was deleted, moved or replaced since it was opened: the connection
    // would go on reading the old file and refuse, as read-only, to write it.
    void require_in_place() const;
    // True when the file was deleted, moved or replaced since it was opened.
    bool has_moved() const;
    // From now on the connection waits as `patience` says: a connection kept for later work takes that
    // work's own stop.
    void set_patience(const Patience& patience);
    // Gives back the pages the connection holds in its cache; its schema stays read.
    void release_memory();
    // Raises the engine error that SQLite's result code `rc` stands for.
    [[noreturn]] void fail(int rc) const;

private:
    friend class Transaction;
    friend class NoWait;
    // Waits for another program's lock as `patience_` says, or, with `wait` false, not at all.
    void apply_patience(bool wait);

    sqlite3* db_ = nullptr;
    std::string path_;
    int depth_ = 0;                      // transactions open, the outermost included
    std::unique_ptr<Patience> patience_; // what the engine's callbacks read; it stays in place when moved
};

// While it lives, the connection waits for no lock of another program: what would wait fails at once as busy.
// For what the program does by itself, unasked, which must never hold the window.
class NoWait {
public:
    explicit NoWait(Database& db) : db_(db) { db_.apply_patience(false); }
    ~NoWait() { db_.apply_patience(true); }
    NoWait(const NoWait&) = delete;
    NoWait& operator=(const NoWait&) = delete;

private:
    Database& db_;
};

class Statement {
public:
    Statement(Database& db, const char* sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(int index, std::int64_t value);
    void bindNull(int index);
    void bind(int index, std::string_view utf8);
    // The same, without a copy: the text must stay in place until the statement is reset.
    void bindInPlace(int index, std::string_view utf8);
    // Bytes kept as they are, whatever they hold.
    void bindBlob(int index, std::string_view bytes);
    // True while a row is there.
    bool step();
    // Back to the start with no values bound; a statement left mid-way would keep the file locked.
    void reset();
    bool isNull(int col) const;
    bool isInteger(int col) const;
    std::int64_t int64(int col) const;
    // The column's value when it holds an integer; nullopt when it holds anything else or nothing.
    std::optional<std::int64_t> integer(int col) const;
    std::string_view text(int col) const;
    // The column's bytes as stored, text or blob.
    std::string_view blob(int col) const;
    Value value(int col) const;

private:
    Database* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// Commits when told, rolls back when left without a commit. Transactions nest: an inner one is a savepoint,
// so a part can fail alone while the whole still commits or rolls back as one.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Database& db_;
    int level_;
    bool done_ = false;
};

// One read transaction over a whole walk: outside one, each read takes and drops the file lock and looks for
// a journal, which costs more than the walk itself. Inside an open transaction it does nothing.
class ReadTransaction {
public:
    explicit ReadTransaction(Database& db);
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;
    // True when it began the transaction: no change of this connection waits uncommitted in it.
    bool own() const { return own_; }

private:
    Database& db_;
    bool own_;
};

} // namespace ktb::sql
