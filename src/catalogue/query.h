#pragma once
// The result set of one view over a catalogue, with its cursor and its editing.
#include "catalogue/record.h"
#include "catalogue/sqlite.h"

#include <QString>
#include <functional>
#include <string_view>
#include <vector>

namespace ktb {

enum class ViewKind { FullOrdered, FullUnordered, Selection, Single };

class Query {
public:
    enum class State { Inactive, Browse, Edit, Insert };

    // Opens `<dir><table>.db` and runs the view's statement; positioned on the first row.
    void open(const QString& dir, const QString& table, ViewKind kind, std::int64_t num = 0);
    void close() noexcept;
    // Runs the same statement again.
    void reopen();

    State state() const { return state_; }
    bool active() const { return state_ != State::Inactive; }
    bool editing() const { return state_ == State::Edit || state_ == State::Insert; }
    ViewKind kind() const { return kind_; }
    // Only the unordered full view and the single-number view take changes.
    bool live() const { return kind_ == ViewKind::FullUnordered || kind_ == ViewKind::Single; }

    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return eof_; }
    bool isEmpty() const { return rows_.empty(); }
    int recordCount() const { return static_cast<int>(rows_.size()); }
    // Position of the current row from 0; -1 on an empty result.
    int recNo() const { return rows_.empty() ? -1 : pos_; }
    // Moves to a position without the end flag rules; used by walks that keep their own position.
    void moveTo(int pos);

    // Column by position: its text (decimal for numbers, empty for an empty field).
    QString text(int pos) const;
    // Column by position as an integer; an empty field reads 0.
    std::int64_t integer(int pos) const;
    std::int64_t rowId() const;
    const Row& row(int index) const { return rows_[static_cast<std::size_t>(index)]; }

    void edit();
    void insert();
    void setText(int pos, const QString& value);
    void setInteger(int pos, std::int64_t value) { setText(pos, QString::number(value)); }
    bool modified() const { return modified_; }
    // Stores the row; an invalid value raises an error and the row stays in editing.
    void post();
    void cancel();
    void remove();

    sql::Database& database() { return db_; }
    const QString& path() const { return path_; }

private:
    void requireActive() const;
    void requireLive(const char* what) const;
    void leaveEdit();
    void load();
    const QString& contents() const;

    sql::Database db_;
    QString path_, dir_, table_;
    ViewKind kind_ = ViewKind::FullOrdered;
    std::int64_t num_ = 0;
    State state_ = State::Inactive;
    std::vector<Row> rows_;
    int pos_ = 0;
    bool eof_ = true;
    EditBuffer buffer_;
    bool modified_ = false;
    mutable std::int64_t contentsId_ = -1;
    mutable QString contents_;
};

// Reads the contents of rows one after the other with one prepared statement, as raw UTF-8 bytes.
class ContentsReader {
public:
    explicit ContentsReader(sql::Database& db);
    std::string_view read(std::int64_t id);

private:
    sql::Statement stmt_;
};

// Binds a field as the engine stores it: an empty value is SQL NULL.
void bind_int(sql::Statement& st, int index, const std::optional<std::int64_t>& v);
void bind_text(sql::Statement& st, int index, const QString& v);
// Binds NUM, BAS, CAT, CAP, DSP, SEL to the parameters 1 to 6.
void bind_short_columns(sql::Statement& st, const Row& r);

// Validates one field's text as the engine stores it; throws EngineError when it does not fit.
void validate_field(int pos, const QString& text);

} // namespace ktb
