// The records one at a time: read, added, changed and deleted, each change one transaction.
#include "core/catalogue/catalogue.h"

#include "core/base/integer.h"
#include "core/catalogue/engine_error.h"
#include "core/catalogue/view_rows.h"

#include <QList>
#include <algorithm>
#include <limits>

namespace ktb {

namespace {

// CAP and DSP span the full 64 bits, the other number fields 32. Checking and binding both take
// their range from here and from highest(), so they agree on what fits.
std::int64_t lowest(int pos) {
    return pos == CAP || pos == DSP ? std::numeric_limits<std::int64_t>::min() : kInt32Min;
}
std::int64_t highest(int pos) {
    return pos == CAP || pos == DSP ? std::numeric_limits<std::int64_t>::max() : kInt32Max;
}

// Binds a field's text as the engine stores it: an empty text is an empty field.
void bind_field(sql::Statement& st, int index, int pos, const QString& text) {
    // Blanks alone make a number field empty, while in a text field they are stored as typed.
    if (text.isEmpty() || (is_integer_field(pos) && text.trimmed().isEmpty())) {
        st.bindNull(index);
    } else if (is_integer_field(pos)) {
        // The parse result is used without a test: the text must have passed validate_field, which
        // applies the same range. insert and update both see to that first.
        st.bind(index, *parse_integer(text, lowest(pos), highest(pos)));
    } else {
        const QByteArray u = text.toUtf8();
        st.bind(index, std::string_view(u.constData(), static_cast<std::size_t>(u.size())));
    }
}

} // namespace

QString Row::text(int pos) const {
    if (is_integer_field(pos)) {
        // A number field without an integer value falls back on the text kept in `other`, if there
        // is one. Fields that are neither numbers nor BAS or CAT come out empty.
        if (const auto& v = integer(pos)) return QString::number(*v);
        return other ? (*other)[static_cast<std::size_t>(pos)] : QString();
    }
    return pos == BAS ? bas : pos == CAT ? cat : QString();
}

void validate_field(int pos, const QString& text) {
    const QString name = QString::fromLatin1(kFieldNames[static_cast<std::size_t>(pos)]);
    if (is_integer_field(pos)) {
        if (!text.trimmed().isEmpty() && !parse_integer(text, lowest(pos), highest(pos)))
            throw LocalizedError(Msg::not_integer, QStringLiteral("'%1' (%2)").arg(text, name));
        return;
    }
    const int limit = pos == BAS ? kBasLength : pos == CAT ? kCatLength : -1;
    // Counted only where there is a limit: the contents of a large medium would take four bytes a character.
    if (limit < 0) return;
    // Counts code points, not QString's UTF-16 units: a character beyond the basic plane counts as
    // one, not two.
    const auto length = text.toUcs4().size();
    if (length > limit)
        throw LocalizedError(Msg::too_long, QStringLiteral("%1, %2 > %3").arg(name).arg(length).arg(limit));
}

Catalogue::Prepared Catalogue::prepared(const char* sql) {
    // The SQL text is the key, so two handles on the same text share one statement: a second taken
    // while the first is still being stepped would disturb it. The statement sits behind a
    // pointer, and its address holds as the map grows.
    auto it = statements_.find(std::string_view(sql));
    if (it == statements_.end())
        it = statements_.emplace(sql, std::make_unique<sql::Statement>(db_, sql)).first;
    return Prepared(*it->second);
}

std::vector<Row> Catalogue::rows(ViewKind kind, std::int64_t key) {
    db_.require_in_place();
    auto st = prepared(rows::view_select(kind));
    if (kind == ViewKind::Single) st->bind(1, key);
    std::vector<Row> out;
    while (st->step()) {
        out.emplace_back();
        rows::read_row(*st, out.back());
    }
    return out;
}

QString Catalogue::contents(std::int64_t id) {
    auto st = prepared("SELECT DSC FROM contents WHERE id = ?1");
    st->bind(1, id);
    return st->step() ? rows::text_at(*st, 0) : QString();
}

std::string_view Catalogue::ContentsReader::read(std::int64_t id) {
    // The reset opens a read instead of closing it, because the bytes returned belong to the row
    // the statement still stands on.
    st_.reset();
    st_.bind(1, id);
    return st_.step() ? st_.text(0) : std::string_view();
}

std::optional<StoredRecord> Catalogue::stored(std::int64_t id) {
    // The columns must follow the field positions, as the loop below stores column i as field i.
    // The left join still finds a record that has no contents row; its DSC is then null.
    auto st = prepared("SELECT r.NUM, r.BAS, r.CAT, r.CAP, r.DSP, c.DSC, r.SEL FROM record r"
                       " LEFT JOIN contents c ON c.id = r.id WHERE r.id = ?1");
    st->bind(1, id);
    if (!st->step()) return std::nullopt;
    StoredRecord out;
    for (int i = 0; i < kFieldCount; ++i)
        out[static_cast<std::size_t>(i)] = st->value(i);
    return out;
}

std::int64_t Catalogue::insert(const FieldChanges& values, const ScannedMedium* scan) {
    // All values are checked before the change begins, so a bad one throws with the file
    // untouched.
    for (int i = 0; i < kFieldCount; ++i)
        if (const auto& v = values[static_cast<std::size_t>(i)]) validate_field(i, *v);
    Change change(*this);
    std::int64_t id = 0;
    {
        auto st =
            prepared("INSERT INTO record (NUM, BAS, CAT, CAP, DSP, SEL) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
        // DSC is not among these: contents live in a table of their own and go through
        // set_contents below.
        const int fields[] = {NUM, BAS, CAT, CAP, DSP, SEL};
        for (int i = 0; i < 6; ++i)
            bind_field(*st, i + 1, fields[i],
                       values[static_cast<std::size_t>(fields[i])].value_or(QString()));
        st->step();
        // Taken straight after the insert, before set_contents can add rows that would replace it.
        id = db_.lastInsertId();
    }
    if (const auto& dsc = values[DSC]) {
        const QByteArray u = dsc->toUtf8();
        set_contents(id, {}, std::string_view(u.constData(), static_cast<std::size_t>(u.size())), scan);
    } else if (scan) {
        set_contents(id, {}, scan->lines, scan);
    }
    change.commit();
    return id;
}

Catalogue::Added Catalogue::add_numbered(std::optional<std::int64_t> wanted) {
    Change change(*this);
    Added added;
    if (wanted) {
        auto st = prepared("SELECT 1 FROM record WHERE NUM = ?1 LIMIT 1");
        st->bind(1, *wanted);
        if (st->step()) throw NumberTaken(*wanted);
        added.num = *wanted;
    } else {
        // A number another tool wrote as text is no number at all.
        auto st = prepared("SELECT MAX(NUM) FROM record WHERE typeof(NUM) = 'integer'");
        // An empty catalogue, or one whose numbers are all negative, counts from 0: the first
        // number given is 1, also where the highest stored is -5.
        const std::int64_t last =
            st->step() && st->isInteger(0) ? std::max<std::int64_t>(st->int64(0), 0) : 0;
        if (last >= kInt32Max) throw EngineError(Msg::no_number_left, path_);
        added.num = last + 1;
    }
    // Only a wanted number can fail here; a chosen one lies between 1 and kInt32Max.
    if (added.num < kInt32Min || added.num > kInt32Max)
        throw LocalizedError(Msg::not_integer, QString::number(added.num));
    {
        auto st = prepared("INSERT INTO record (NUM, SEL) VALUES (?1, 1)");
        st->bind(1, added.num);
        st->step();
        added.id = db_.lastInsertId();
    }
    change.commit();
    return added;
}

void Catalogue::update(std::int64_t id, const StoredRecord& original, const FieldChanges& changes,
                       const ScannedMedium* scan) {
    std::string sets;
    for (int i = 0; i < kFieldCount; ++i) {
        const auto& v = changes[static_cast<std::size_t>(i)];
        if (!v) continue;
        validate_field(i, *v);
        if (i == DSC) continue;
        // ?1 is the record id, so the field at position i is bound as ?(i + 2) whichever others
        // change: position 2 is ?4 even when it stands alone.
        sets += (sets.empty() ? "" : ", ") + std::string(kFieldNames[static_cast<std::size_t>(i)]) + " = ?" +
                std::to_string(i + 2);
    }
    Change change(*this);
    // Read inside the change, so that no other program can write between this comparison and the
    // update.
    const auto now = stored(id);
    if (!now) throw EngineError(Msg::record_deleted, path_);
    if (*now != original) throw EngineError(Msg::record_changed, path_);
    // When only the contents change there is nothing to set, and an UPDATE with an empty SET list
    // is not valid SQL.
    if (!sets.empty()) {
        const std::string sql = "UPDATE record SET " + sets + " WHERE id = ?1";
        // Each combination of changed fields makes its own SQL text, and so its own kept
        // statement.
        auto st = prepared(sql.c_str());
        st->bind(1, id);
        for (int i = 0; i < kFieldCount; ++i)
            if (const auto& v = changes[static_cast<std::size_t>(i)]; v && i != DSC)
                bind_field(*st, i + 2, i, *v);
        st->step();
    }
    // A view into `now`, which has to live until set_contents is done. It holds the contents from
    // before the change, which set_contents needs beside the new ones.
    const std::string_view before = now->at(DSC).bytes;
    const bool before_text = now->at(DSC).type == sql::Value::kText;
    if (const auto& dsc = changes[DSC]) {
        const QByteArray u = dsc->toUtf8();
        set_contents(id, before, std::string_view(u.constData(), static_cast<std::size_t>(u.size())), scan,
                     before_text);
    } else if (scan) {
        set_contents(id, before, scan->lines, scan, before_text);
    }
    change.commit();
}

void Catalogue::remove(std::int64_t id) {
    Change change(*this);
    forget_scan(id);
    // Record and contents share the id but are separate tables, so each needs its own delete; one
    // change covers both and the scan. An id that matches no row deletes nothing here and raises
    // no error.
    for (const char* s : {"DELETE FROM record WHERE id = ?1", "DELETE FROM contents WHERE id = ?1"}) {
        auto st = prepared(s);
        st->bind(1, id);
        st->step();
    }
    change.commit();
}

} // namespace ktb
