/*
 * Loads the rows of one view into memory and lets a cursor walk and edit them. open() and reopen()
 * end in load(), which runs the statement for the view kind and puts the cursor on the first row.
 * edit() and insert() prepare a text buffer, setText() changes it, and post() validates it, writes
 * it in one transaction and then updates the rows in memory. Moving the cursor first settles a
 * pending edit through leaveEdit(). The contents text stays in the file until asked for and is
 * cached for one row id.
 */
#include "catalogue/query.h"

#include "catalogue/catalogue_file.h"
#include "catalogue/engine_error.h"

#include <QList>
#include <algorithm>
#include <limits>

namespace ktb {

namespace {

// load() reads the columns by index, so each statement must keep this column order. NUM may
// repeat, and id then settles the order.
const char* statement_for(ViewKind kind) {
    switch (kind) {
    case ViewKind::FullOrdered:
        return "SELECT id, NUM, BAS, CAT, CAP, DSP, SEL FROM record ORDER BY NUM, id";
    case ViewKind::FullUnordered:
        return "SELECT id, NUM, BAS, CAT, CAP, DSP, SEL FROM record ORDER BY id";
    case ViewKind::Selection:
        return "SELECT id, NUM, BAS, CAT, CAP, DSP, SEL FROM record WHERE SEL = 1 ORDER BY NUM, id";
    case ViewKind::Single:
        return "SELECT id, NUM, BAS, CAT, CAP, DSP, SEL FROM record WHERE NUM = ?1 ORDER BY id";
    }
    return "";
}

std::optional<std::int64_t> opt_int(const sql::Statement& st, int col) {
    // SQLite would turn NULL into 0, and an empty field could not be told from a stored zero.
    if (st.isNull(col)) return std::nullopt;
    return st.int64(col);
}

QString opt_text(const sql::Statement& st, int col) {
    const std::string_view t = st.text(col);
    return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
}

QString int_text(const std::optional<std::int64_t>& v) {
    return v ? QString::number(*v) : QString();
}

std::optional<std::int64_t> parse_int(int pos, const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    const std::int64_t v = t.toLongLong(&ok);
    if (!ok)
        throw EngineError(QStringLiteral("'%1' is not a valid integer value for field '%2'")
                              .arg(text, QString::fromLatin1(kFieldNames[static_cast<std::size_t>(pos)]))
                              .toStdString());
    // NUM and SEL must fit 32 bits while CAP and DSP may use 64, so 3000000000 passes for CAP and
    // fails for NUM.
    if ((pos == NUM || pos == SEL) &&
        (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()))
        throw EngineError(QStringLiteral("%1 is out of range for field '%2'")
                              .arg(t, QString::fromLatin1(kFieldNames[static_cast<std::size_t>(pos)]))
                              .toStdString());
    return v;
}

} // namespace

void bind_int(sql::Statement& st, int index, const std::optional<std::int64_t>& v) {
    if (v)
        st.bind(index, *v);
    else
        st.bindNull(index);
}

void bind_text(sql::Statement& st, int index, const QString& v) {
    if (v.isEmpty()) {
        st.bindNull(index);
    } else {
        const QByteArray u = v.toUtf8();
        st.bind(index, std::string_view(u.constData(), static_cast<std::size_t>(u.size())));
    }
}

void bind_short_columns(sql::Statement& st, const Row& r) {
    bind_int(st, 1, r.num);
    bind_text(st, 2, r.bas);
    bind_text(st, 3, r.cat);
    bind_int(st, 4, r.cap);
    bind_int(st, 5, r.dsp);
    bind_int(st, 6, r.sel);
}

void validate_field(int pos, const QString& text) {
    if (is_integer_field(pos)) {
        parse_int(pos, text);
        return;
    }
    const int limit = pos == BAS ? kBasLength : pos == CAT ? kCatLength : -1;
    if (limit < 0) return;
    // Counting UCS-4 units makes a character outside the basic plane count once, where
    // QString::size() would count two.
    const auto length = text.toUcs4().size();
    if (length > limit)
        throw EngineError(QStringLiteral("Field '%1' holds %2 characters; at most %3 are allowed")
                              .arg(QString::fromLatin1(kFieldNames[static_cast<std::size_t>(pos)]))
                              .arg(length)
                              .arg(limit)
                              .toStdString());
}

void Query::open(const QString& dir, const QString& table, ViewKind kind, std::int64_t num) {
    // The state stays Inactive until load() has finished, so a failure on the way leaves a closed
    // view instead of the former one.
    close();
    dir_ = dir;
    table_ = table;
    kind_ = kind;
    num_ = num;
    path_ = table_file(dir, table);
    db_ = open_catalogue(path_);
    load();
}

void Query::reopen() {
    if (!db_.isOpen()) throw EngineError("The view is not open");
    leaveEdit();
    load();
}

void Query::load() {
    // The rows gather in a local vector, so an error while stepping leaves the present rows and
    // cursor alone.
    std::vector<Row> rows;
    sql::Statement st(db_, statement_for(kind_));
    if (kind_ == ViewKind::Single) st.bind(1, num_);
    while (st.step()) {
        Row r;
        r.id = st.int64(0);
        r.num = opt_int(st, 1);
        r.bas = opt_text(st, 2);
        r.cat = opt_text(st, 3);
        r.cap = opt_int(st, 4);
        r.dsp = opt_int(st, 5);
        r.sel = opt_int(st, 6);
        rows.push_back(std::move(r));
    }
    rows_ = std::move(rows);
    pos_ = 0;
    eof_ = rows_.empty();
    state_ = State::Browse;
    contentsId_ = -1;
}

void Query::close() noexcept {
    state_ = State::Inactive;
    rows_.clear();
    rows_.shrink_to_fit();
    pos_ = 0;
    eof_ = true;
    modified_ = false;
    contentsId_ = -1;
    contents_.clear();
    db_.close();
}

void Query::requireActive() const {
    if (!active()) throw EngineError("Cannot perform this operation on a closed dataset");
}

void Query::requireLive(const char* what) const {
    requireActive();
    if (!live()) throw EngineError(std::string("Cannot ") + what + ": the view is read-only");
}

void Query::leaveEdit() {
    if (!editing()) return;
    // An untouched edit needs no write, but an insert is posted even when nothing was typed. If
    // post() throws, the calling move stops before the cursor changes, and editing goes on.
    if (modified_ || state_ == State::Insert)
        post();
    else
        cancel();
}

void Query::first() {
    requireActive();
    leaveEdit();
    pos_ = 0;
    eof_ = rows_.empty();
}

void Query::last() {
    requireActive();
    leaveEdit();
    pos_ = rows_.empty() ? 0 : recordCount() - 1;
    eof_ = true;
}

void Query::next() {
    requireActive();
    leaveEdit();
    // On the last row the cursor stays and only the end flag rises: with 3 rows, the third call
    // from row 0 leaves pos_ at 2 and sets eof_, which ends a walk.
    if (pos_ + 1 < recordCount()) {
        ++pos_;
        eof_ = false;
    } else {
        eof_ = true;
    }
}

void Query::prior() {
    requireActive();
    leaveEdit();
    if (pos_ > 0) --pos_;
    eof_ = rows_.empty();
}

void Query::moveTo(int pos) {
    requireActive();
    leaveEdit();
    if (rows_.empty()) return;
    pos_ = std::clamp(pos, 0, recordCount() - 1);
    eof_ = false;
}

std::int64_t Query::rowId() const {
    requireActive();
    return rows_.empty() ? 0 : rows_[static_cast<std::size_t>(pos_)].id;
}

// Reads the file again only when the row id differs from the cached one; load(), post(), remove()
// and close() set contentsId_ to -1 to force that. The id is stored last, so a failed read is not
// taken for a cached one.
const QString& Query::contents() const {
    const std::int64_t id = rowId();
    if (id != contentsId_) {
        auto& db = const_cast<sql::Database&>(db_);
        sql::Statement st(db, "SELECT DSC FROM contents WHERE id = ?1");
        st.bind(1, id);
        contents_ = st.step() ? opt_text(st, 0) : QString();
        contentsId_ = id;
    }
    return contents_;
}

QString Query::text(int pos) const {
    if (pos < 0 || pos >= kFieldCount) throw EngineError("Field index out of range");
    // This comes before the test for empty rows, because an insert into an empty view has only the
    // buffer.
    if (editing()) return buffer_[static_cast<std::size_t>(pos)];
    if (!active() || rows_.empty()) return {};
    const Row& r = rows_[static_cast<std::size_t>(pos_)];
    switch (pos) {
    case NUM:
        return int_text(r.num);
    case BAS:
        return r.bas;
    case CAT:
        return r.cat;
    case CAP:
        return int_text(r.cap);
    case DSP:
        return int_text(r.dsp);
    case DSC:
        return contents();
    case SEL:
        return int_text(r.sel);
    }
    return {};
}

std::int64_t Query::integer(int pos) const {
    if (editing() || !is_integer_field(pos)) return parse_int(pos, text(pos)).value_or(0);
    if (!active() || rows_.empty()) return 0;
    const Row& r = rows_[static_cast<std::size_t>(pos_)];
    const auto& v = pos == NUM ? r.num : pos == CAP ? r.cap : pos == DSP ? r.dsp : r.sel;
    return v.value_or(0);
}

void Query::edit() {
    requireLive("edit");
    if (editing()) return;
    if (rows_.empty()) throw EngineError("Cannot edit: the view holds no record");
    // text() switches to the buffer as soon as the state says editing, so the copy must be done
    // before state_ changes.
    for (int i = 0; i < kFieldCount; ++i)
        buffer_[static_cast<std::size_t>(i)] = text(i);
    modified_ = false;
    state_ = State::Edit;
}

void Query::insert() {
    requireLive("insert");
    leaveEdit();
    for (auto& v : buffer_)
        v.clear();
    modified_ = false;
    state_ = State::Insert;
}

void Query::setText(int pos, const QString& value) {
    if (!editing()) throw EngineError("Dataset not in edit or insert mode");
    if (pos < 0 || pos >= kFieldCount) throw EngineError("Field index out of range");
    auto& slot = buffer_[static_cast<std::size_t>(pos)];
    // Writing the same value does not count as a change, which lets leaveEdit() skip the write.
    if (slot != value) {
        slot = value;
        modified_ = true;
    }
}

void Query::post() {
    if (!editing()) return;
    // Every field is checked before the file is touched; an error leaves state_ and buffer_ as
    // they are, so the row can be corrected.
    for (int i = 0; i < kFieldCount; ++i)
        validate_field(i, buffer_[static_cast<std::size_t>(i)]);
    Row r;
    r.num = parse_int(NUM, buffer_[NUM]);
    r.bas = buffer_[BAS];
    r.cat = buffer_[CAT];
    r.cap = parse_int(CAP, buffer_[CAP]);
    r.dsp = parse_int(DSP, buffer_[DSP]);
    r.sel = parse_int(SEL, buffer_[SEL]);
    const QString& dsc = buffer_[DSC];

    // The two tables change together: an exception before commit() succeeds makes tx roll back,
    // and rows_ is updated only afterwards.
    sql::Transaction tx(db_);
    if (state_ == State::Insert) {
        auto st =
            db_.prepare("INSERT INTO record (NUM, BAS, CAT, CAP, DSP, SEL) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
        bind_short_columns(st, r);
        st.step();
        r.id = db_.lastInsertId();
    } else {
        r.id = rows_[static_cast<std::size_t>(pos_)].id;
        auto st = db_.prepare(
            "UPDATE record SET NUM = ?1, BAS = ?2, CAT = ?3, CAP = ?4, DSP = ?5, SEL = ?6 WHERE id = ?7");
        bind_short_columns(st, r);
        st.bind(7, r.id);
        st.step();
    }
    // An empty text is stored as no row at all, which contents() reads back as empty.
    if (dsc.isEmpty()) {
        auto st = db_.prepare("DELETE FROM contents WHERE id = ?1");
        st.bind(1, r.id);
        st.step();
    } else {
        auto st = db_.prepare("INSERT OR REPLACE INTO contents (id, DSC) VALUES (?1, ?2)");
        st.bind(1, r.id);
        bind_text(st, 2, dsc);
        st.step();
    }
    tx.commit();

    if (state_ == State::Insert) {
        // The new row takes over pos_ and so becomes current: inserting at 1 in A, B gives A, new,
        // B. This order may differ from the view's sort until reopen().
        const auto at = rows_.begin() + (rows_.empty() ? 0 : pos_);
        rows_.insert(at, std::move(r));
        eof_ = false;
    } else {
        rows_[static_cast<std::size_t>(pos_)] = std::move(r);
    }
    contentsId_ = -1;
    modified_ = false;
    state_ = State::Browse;
}

void Query::cancel() {
    if (!editing()) return;
    modified_ = false;
    state_ = State::Browse;
}

void Query::remove() {
    requireLive("delete");
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    if (rows_.empty()) throw EngineError("Cannot delete: the view holds no record");
    const std::int64_t id = rows_[static_cast<std::size_t>(pos_)].id;
    sql::Transaction tx(db_);
    for (const char* s : {"DELETE FROM record WHERE id = ?1", "DELETE FROM contents WHERE id = ?1"}) {
        auto st = db_.prepare(s);
        st.bind(1, id);
        st.step();
    }
    tx.commit();
    state_ = State::Browse;
    modified_ = false;
    rows_.erase(rows_.begin() + pos_);
    // The next row moves into pos_; after deleting the last of 3 rows, pos_ goes from 2 to 1.
    if (pos_ >= recordCount() && pos_ > 0) --pos_;
    eof_ = rows_.empty();
    contentsId_ = -1;
}

ContentsReader::ContentsReader(sql::Database& db)
    : stmt_(db.prepare("SELECT DSC FROM contents WHERE id = ?1")) {}

std::string_view ContentsReader::read(std::int64_t id) {
    // SQLite refuses to bind a statement that is still on a row. The reset also ends the life of
    // the view returned by the previous call.
    stmt_.reset();
    stmt_.bind(1, id);
    return stmt_.step() ? stmt_.text(0) : std::string_view();
}

} // namespace ktb
