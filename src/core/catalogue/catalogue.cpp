#include "core/catalogue/catalogue.h"

#include "core/base/integer.h"
#include "core/base/native_path.h"
#include "core/catalogue/engine_error.h"
#include "core/catalogue/in_view_order.h"

#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <numeric>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace ktb {

namespace {

const char* view_select(ViewKind kind) {
    switch (kind) {
    case ViewKind::FullOrdered:
        return "SELECT id, NUM, BAS, CAT, CAP, DSP, SEL FROM record ORDER BY NUM, id";
    case ViewKind::FullUnordered:
        return "SELECT id, NUM, BAS, CAT, CAP, DSP, SEL FROM record ORDER BY id";
    case ViewKind::Selection:
        return "SELECT id, NUM, BAS, CAT, CAP, DSP, SEL FROM record WHERE SEL = 1 ORDER BY NUM, id";
    case ViewKind::Single:
        return "SELECT id, NUM, BAS, CAT, CAP, DSP, SEL FROM record WHERE id = ?1";
    }
    return "";
}

// The same rows as a view's, in storage order.
const char* storage_order_select(ViewKind kind) {
    return kind == ViewKind::Selection
               ? "SELECT id, NUM, BAS, CAT, CAP, DSP, SEL FROM record WHERE SEL = 1 ORDER BY id"
               : "SELECT id, NUM, BAS, CAT, CAP, DSP, SEL FROM record ORDER BY id";
}

// How many rows a view has, without sorting them first.
const char* view_count(ViewKind kind) {
    switch (kind) {
    case ViewKind::FullOrdered:
    case ViewKind::FullUnordered:
        return "SELECT COUNT(*) FROM record";
    case ViewKind::Selection:
        return "SELECT COUNT(*) FROM record WHERE SEL = 1";
    case ViewKind::Single:
        return "SELECT COUNT(*) FROM record WHERE id = ?1";
    }
    return "";
}

QString text_at(const sql::Statement& st, int col) {
    const std::string_view t = st.text(col);
    return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
}

// Reads columns 0 to 6 of a view's statement (id, then the short fields) into a row.
void read_row(const sql::Statement& st, Row& r) {
    r.id = st.int64(0);
    r.bas = text_at(st, 2);
    r.cat = text_at(st, 3);
    std::shared_ptr<std::array<QString, kFieldCount>> other;
    auto integer = [&](int col, int field) -> std::optional<std::int64_t> {
        if (const auto v = st.integer(col)) return v;
        if (st.isNull(col)) return std::nullopt;
        if (!other) other = std::make_shared<std::array<QString, kFieldCount>>();
        (*other)[static_cast<std::size_t>(field)] = text_at(st, col);
        return std::nullopt;
    };
    r.num = integer(1, NUM);
    r.cap = integer(4, CAP);
    r.dsp = integer(5, DSP);
    r.sel = integer(6, SEL);
    r.other = std::move(other);
}

std::int64_t lowest(int pos) {
    return pos == CAP || pos == DSP ? std::numeric_limits<std::int64_t>::min() : kInt32Min;
}
std::int64_t highest(int pos) {
    return pos == CAP || pos == DSP ? std::numeric_limits<std::int64_t>::max() : kInt32Max;
}

// Binds a field's text as the engine stores it: an empty text is an empty field.
void bind_field(sql::Statement& st, int index, int pos, const QString& text) {
    if (text.isEmpty() || (is_integer_field(pos) && text.trimmed().isEmpty())) {
        st.bindNull(index);
    } else if (is_integer_field(pos)) {
        st.bind(index, *parse_integer(text, lowest(pos), highest(pos)));
    } else {
        const QByteArray u = text.toUtf8();
        st.bind(index, std::string_view(u.constData(), static_cast<std::size_t>(u.size())));
    }
}

// What a catalogue file's first page says of itself, read before SQLite is let at it.
struct Header {
    bool sqlite = false;
    std::int64_t expected_size = 0; // 0 when the header does not vouch for the size
};

Header read_header(const QByteArray& path) {
    Header h;
    QByteArray b(100, '\0');
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return h;
    const ssize_t got = ::pread(fd, b.data(), 100, 0);
    ::close(fd);
    if (got < 100) return h;
    h.sqlite = std::memcmp(b.constData(), "SQLite format 3", 16) == 0;
    const auto* p = reinterpret_cast<const uchar*>(b.constData());
    const std::uint32_t page_size =
        qFromBigEndian<quint16>(p + 16) == 1 ? 65536 : qFromBigEndian<quint16>(p + 16);
    const std::uint32_t pages = qFromBigEndian<quint32>(p + 28);
    // The page count in the header holds only while the change counter and its check agree.
    if (qFromBigEndian<quint32>(p + 24) == qFromBigEndian<quint32>(p + 92))
        h.expected_size = std::int64_t(page_size) * pages;
    return h;
}

// The ids of a table swept in storage order, which a walk trusts to rise: it pairs each record with its
// contents by following both tables side by side. A damaged table whose ids do not rise would pair records
// with the wrong contents, or with none, so the walk stops there as on any damaged page.
class RisingIds {
public:
    RisingIds(const QString& path, const char* table) : path_(path), table_(table) {}
    // Always true; throws when `id` does not rise above the last one.
    bool next(std::int64_t id) {
        if (any_ && id <= last_)
            throw EngineError(Msg::damaged, path_,
                              QStringLiteral("%1: %2 > %3").arg(QLatin1String(table_)).arg(last_).arg(id));
        last_ = id;
        any_ = true;
        return true;
    }

private:
    const QString& path_;
    const char* table_;
    std::int64_t last_ = 0;
    bool any_ = false;
};

// The place of each number in the numbers' order, equal numbers in the order given: a sort by digits of 11
// bits, which looks at each number once a digit where a sort by comparisons looks at it many times.
std::vector<std::uint32_t> ranks_by_number(const std::vector<std::int64_t>& nums) {
    const std::size_t n = nums.size();
    // Unsigned keys in the numbers' order, counted from the lowest: few digits for a catalogue's numbers.
    std::vector<std::uint64_t> keys(n);
    std::uint64_t low = std::numeric_limits<std::uint64_t>::max(), high = 0;
    for (std::size_t i = 0; i < n; ++i) {
        keys[i] = static_cast<std::uint64_t>(nums[i]) ^ (std::uint64_t{1} << 63);
        low = std::min(low, keys[i]);
        high = std::max(high, keys[i]);
    }
    std::vector<std::uint32_t> order(n), next(n);
    std::iota(order.begin(), order.end(), 0u);
    constexpr int kBits = 11;
    constexpr std::uint64_t kMask = (1u << kBits) - 1;
    for (int shift = 0; shift < 64 && ((high - low) >> shift) != 0; shift += kBits) {
        std::vector<std::size_t> start((1u << kBits) + 1, 0);
        for (const std::uint64_t k : keys)
            ++start[(((k - low) >> shift) & kMask) + 1];
        for (std::size_t d = 1; d < start.size(); ++d)
            start[d] += start[d - 1];
        for (const std::uint32_t i : order)
            next[start[((keys[i] - low) >> shift) & kMask]++] = i;
        order.swap(next);
    }
    std::vector<std::uint32_t> ranks(n);
    for (std::size_t r = 0; r < n; ++r)
        ranks[order[r]] = static_cast<std::uint32_t>(r);
    return ranks;
}

} // namespace

QString Row::text(int pos) const {
    if (is_integer_field(pos)) {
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
    const auto length = text.toUcs4().size();
    if (limit >= 0 && length > limit)
        throw LocalizedError(Msg::too_long, QStringLiteral("%1, %2 > %3").arg(name).arg(length).arg(limit));
}

Catalogue::Catalogue(QString path, sql::Database db) : path_(std::move(path)), db_(std::move(db)) {}

std::unique_ptr<Catalogue> Catalogue::open(const QString& path) {
    // The name is handed to the system as the bytes it stands for, which need not be UTF-8.
    const QByteArray native = native_path(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) throw EngineError(Msg::no_such_file, path);
    if (!S_ISREG(st.st_mode)) throw EngineError(Msg::not_catalogue, path);
    if (::access(native.constData(), R_OK) != 0) throw EngineError(Msg::unreadable, path);
    if (!read_header(native).sqlite) throw EngineError(Msg::not_catalogue, path);

    std::unique_ptr<Catalogue> cat(
        new Catalogue(path, sql::Database(native.toStdString(), sql::Database::Mode::ReadWrite)));
    std::int64_t application_id = 0;
    const auto cut_short = [&] {
        return ::stat(native.constData(), &st) != 0 || read_header(native).expected_size > st.st_size;
    };
    try {
        // The first read lets the engine roll back a change that was cut off part way (a journal left beside
        // the file): only what is still wrong after that is damage. The size is judged while the read holds
        // the file, so no other program's commit is half written meanwhile.
        const sql::ReadTransaction reading(cat->db_);
        application_id = cat->db_.pragmaInt("application_id");
        if (cut_short()) throw EngineError(Msg::damaged, path, QStringLiteral("file cut short"));
    } catch (const EngineError&) {
        // A file cut short often fails the engine's first read already; the cause is then said plainly.
        if (cut_short()) throw EngineError(Msg::damaged, path, QStringLiteral("file cut short"));
        throw;
    }
    if (application_id != kApplicationId) throw EngineError(Msg::not_catalogue, path);
    if (cat->db_.pragmaInt("user_version") > kLayoutVersion) throw EngineError(Msg::newer_layout, path);
    cat->check_layout();
    return cat;
}

void Catalogue::check_layout() {
    struct Wanted {
        const char* table;
        std::vector<const char*> columns;
    };
    const Wanted wanted[] = {{"record", {"id", "NUM", "BAS", "CAT", "CAP", "DSP", "SEL"}},
                             {"contents", {"id", "DSC"}}};
    for (const Wanted& w : wanted) {
        auto st = db_.prepare((std::string("PRAGMA table_info(") + w.table + ")").c_str());
        std::vector<std::string> have;
        while (st.step())
            have.emplace_back(st.text(1));
        for (const char* c : w.columns)
            if (std::none_of(have.begin(), have.end(), [&](const std::string& h) {
                    return QString::fromStdString(h).compare(QLatin1String(c), Qt::CaseInsensitive) == 0;
                }))
                throw EngineError(Msg::damaged, path_,
                                  have.empty() ? QStringLiteral("table %1 is missing").arg(w.table)
                                               : QStringLiteral("column %1.%2 is missing").arg(w.table, c));
    }
}

std::unique_ptr<Catalogue> Catalogue::create(const QString& path) {
    const QByteArray native = native_path(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) == 0) throw EngineError(Msg::file_exists, path);
    try {
        sql::Database db(native.toStdString(), sql::Database::Mode::Create);
        // Large pages: a catalogue is mostly long contents texts read whole, and each page read is a system
        // call, so walks over every contents take a fraction of the time they take with small pages.
        db.exec("PRAGMA page_size = 65536;" // kPageSize
                "PRAGMA application_id = 1263747632;"
                "PRAGMA user_version = 1;"
                "BEGIN;"
                "CREATE TABLE record (id INTEGER PRIMARY KEY, NUM INTEGER, BAS TEXT, CAT TEXT, CAP INTEGER,"
                " DSP INTEGER, SEL INTEGER);"
                "CREATE TABLE contents (id INTEGER PRIMARY KEY, DSC TEXT);"
                "CREATE VIEW catalogue AS SELECT r.NUM, r.BAS, r.CAT, r.CAP, r.DSP, c.DSC, r.SEL"
                " FROM record r LEFT JOIN contents c ON c.id = r.id ORDER BY r.id;"
                "COMMIT;");
        return std::unique_ptr<Catalogue>(new Catalogue(path, std::move(db)));
    } catch (...) {
        // A half-made file would later be refused as damaged: nothing is left instead.
        ::unlink(native.constData());
        ::unlink((native + "-journal").constData());
        throw;
    }
}

QString Catalogue::dir() const {
    const QString d = QFileInfo(path_).absolutePath();
    return d.endsWith(u'/') ? d : d + u'/';
}

QString Catalogue::table() const {
    return QFileInfo(path_).completeBaseName();
}

Catalogue::Prepared Catalogue::prepared(const char* sql) {
    auto it = statements_.find(std::string_view(sql));
    if (it == statements_.end())
        it = statements_.emplace(sql, std::make_unique<sql::Statement>(db_, sql)).first;
    return Prepared(*it->second);
}

std::vector<Row> Catalogue::rows(ViewKind kind, std::int64_t key) {
    db_.require_in_place();
    auto st = prepared(view_select(kind));
    if (kind == ViewKind::Single) st->bind(1, key);
    std::vector<Row> out;
    while (st->step()) {
        out.emplace_back();
        read_row(*st, out.back());
    }
    return out;
}

QString Catalogue::contents(std::int64_t id) {
    auto st = prepared("SELECT DSC FROM contents WHERE id = ?1");
    st->bind(1, id);
    return st->step() ? text_at(*st, 0) : QString();
}

std::string_view Catalogue::ContentsReader::read(std::int64_t id) {
    st_.reset();
    st_.bind(1, id);
    return st_.step() ? st_.text(0) : std::string_view();
}

std::optional<StoredRecord> Catalogue::stored(std::int64_t id) {
    auto st = prepared("SELECT r.NUM, r.BAS, r.CAT, r.CAP, r.DSP, c.DSC, r.SEL FROM record r"
                       " LEFT JOIN contents c ON c.id = r.id WHERE r.id = ?1");
    st->bind(1, id);
    if (!st->step()) return std::nullopt;
    StoredRecord out;
    for (int i = 0; i < kFieldCount; ++i)
        out[static_cast<std::size_t>(i)] = st->value(i);
    return out;
}

namespace {
void write_contents(Catalogue& cat, std::int64_t id, const QString& dsc) {
    if (dsc.isEmpty()) {
        auto st = cat.prepared("DELETE FROM contents WHERE id = ?1");
        st->bind(1, id);
        st->step();
    } else {
        auto st = cat.prepared("INSERT OR REPLACE INTO contents (id, DSC) VALUES (?1, ?2)");
        st->bind(1, id);
        bind_field(*st, 2, DSC, dsc);
        st->step();
    }
}
} // namespace

std::int64_t Catalogue::insert(const FieldChanges& values) {
    for (int i = 0; i < kFieldCount; ++i)
        if (const auto& v = values[static_cast<std::size_t>(i)]) validate_field(i, *v);
    sql::Transaction tx(db_);
    std::int64_t id = 0;
    {
        auto st =
            prepared("INSERT INTO record (NUM, BAS, CAT, CAP, DSP, SEL) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
        const int fields[] = {NUM, BAS, CAT, CAP, DSP, SEL};
        for (int i = 0; i < 6; ++i)
            bind_field(*st, i + 1, fields[i],
                       values[static_cast<std::size_t>(fields[i])].value_or(QString()));
        st->step();
        id = db_.lastInsertId();
    }
    if (const auto& dsc = values[DSC]; dsc && !dsc->isEmpty()) write_contents(*this, id, *dsc);
    tx.commit();
    return id;
}

Catalogue::Added Catalogue::add_numbered(std::optional<std::int64_t> wanted) {
    sql::Transaction tx(db_);
    Added added;
    if (wanted) {
        auto st = prepared("SELECT 1 FROM record WHERE NUM = ?1 LIMIT 1");
        st->bind(1, *wanted);
        if (st->step()) throw NumberTaken(*wanted);
        added.num = *wanted;
    } else {
        // A number another tool wrote as text is no number at all.
        auto st = prepared("SELECT MAX(NUM) FROM record WHERE typeof(NUM) = 'integer'");
        const std::int64_t last =
            st->step() && st->isInteger(0) ? std::max<std::int64_t>(st->int64(0), 0) : 0;
        if (last >= kInt32Max) throw EngineError(Msg::no_number_left, path_);
        added.num = last + 1;
    }
    if (added.num < kInt32Min || added.num > kInt32Max)
        throw LocalizedError(Msg::not_integer, QString::number(added.num));
    {
        auto st = prepared("INSERT INTO record (NUM, SEL) VALUES (?1, 1)");
        st->bind(1, added.num);
        st->step();
        added.id = db_.lastInsertId();
    }
    tx.commit();
    return added;
}

void Catalogue::update(std::int64_t id, const StoredRecord& original, const FieldChanges& changes) {
    std::string sets;
    for (int i = 0; i < kFieldCount; ++i) {
        const auto& v = changes[static_cast<std::size_t>(i)];
        if (!v) continue;
        validate_field(i, *v);
        if (i == DSC) continue;
        sets += (sets.empty() ? "" : ", ") + std::string(kFieldNames[static_cast<std::size_t>(i)]) + " = ?" +
                std::to_string(i + 2);
    }
    sql::Transaction tx(db_);
    const auto now = stored(id);
    if (!now) throw EngineError(Msg::record_deleted, path_);
    if (*now != original) throw EngineError(Msg::record_changed, path_);
    if (!sets.empty()) {
        const std::string sql = "UPDATE record SET " + sets + " WHERE id = ?1";
        auto st = prepared(sql.c_str());
        st->bind(1, id);
        for (int i = 0; i < kFieldCount; ++i)
            if (const auto& v = changes[static_cast<std::size_t>(i)]; v && i != DSC)
                bind_field(*st, i + 2, i, *v);
        st->step();
    }
    if (const auto& dsc = changes[DSC]) write_contents(*this, id, *dsc);
    tx.commit();
}

void Catalogue::remove(std::int64_t id) {
    sql::Transaction tx(db_);
    for (const char* s : {"DELETE FROM record WHERE id = ?1", "DELETE FROM contents WHERE id = ?1"}) {
        auto st = prepared(s);
        st->bind(1, id);
        st->step();
    }
    tx.commit();
}

void Catalogue::walk(ViewKind kind, bool with_contents, const std::function<void(const WalkedRecord&)>& visit,
                     const Progress& progress) {
    const sql::ReadTransaction snapshot(db_);
    const bool side_by_side = with_contents && kind != ViewKind::Single;
    // An ordered view's records are put back in its order from storage order; their count comes with them.
    std::optional<InViewOrder::Places> places;
    if (side_by_side && kind != ViewKind::FullUnordered) places = view_places(kind);
    std::int64_t total = 0;
    if (places) {
        total = static_cast<std::int64_t>(places->size());
    } else if (progress) {
        auto st = prepared(view_count(kind));
        total = st->step() ? st->int64(0) : 0;
    }
    std::int64_t done = 0;
    const std::function<void(const WalkedRecord&)> visit_counted = [&](const WalkedRecord& r) {
        visit(r);
        if (progress) progress(++done, total);
    };
    Row row;
    if (side_by_side) {
        // The records and their contents both come in id order in storage order: two sweeps side by side
        // read them, with no look-up of each record's contents, and an ordered view puts them back in its
        // order. Looking each one up in the view's order costs twice as much.
        std::optional<ContentsReader> reader;
        const InViewOrder::Lookup lookup = [&](std::int64_t id) {
            if (!reader) reader.emplace(*this);
            return reader->read(id);
        };
        std::optional<InViewOrder> in_order;
        if (places) in_order.emplace(std::move(*places), visit_counted, lookup);
        auto st = prepared(storage_order_select(kind));
        auto dsc = prepared("SELECT id, DSC FROM contents ORDER BY id");
        RisingIds record_ids(path_, "record"), contents_ids(path_, "contents");
        std::int64_t contents_id = 0;
        const auto step_contents = [&] {
            if (!dsc->step()) return false;
            contents_id = dsc->int64(0);
            return contents_ids.next(contents_id);
        };
        bool more = step_contents();
        while (st->step()) {
            read_row(*st, row);
            record_ids.next(row.id);
            while (more && contents_id < row.id)
                more = step_contents();
            const std::string_view contents =
                more && contents_id == row.id ? dsc->text(1) : std::string_view();
            if (in_order)
                in_order->add(row, contents);
            else
                visit_counted(WalkedRecord{row, contents});
        }
        // The contents beyond the last record are swept too: an id out of order there means a record above
        // was paired with none.
        while (more)
            more = step_contents();
        if (in_order) in_order->finish();
        return;
    }
    auto st = prepared(view_select(kind));
    while (st->step()) {
        read_row(*st, row);
        visit_counted(WalkedRecord{row, std::string_view()});
    }
}

InViewOrder::Places Catalogue::view_places(ViewKind kind) {
    const bool selection = kind == ViewKind::Selection;
    InViewOrder::Places places;
    {
        // Numbers that are all integers are sorted here, in a fraction of the time the engine takes.
        auto st = prepared(selection ? "SELECT NUM, id FROM record WHERE SEL = 1 ORDER BY id"
                                     : "SELECT NUM, id FROM record ORDER BY id");
        RisingIds ids(path_, "record");
        std::vector<std::int64_t> nums;
        bool integers = true;
        while (integers && st->step()) {
            const auto num = st->integer(0);
            integers = num.has_value();
            nums.push_back(num.value_or(0));
            places.emplace_back(st->int64(1), 0);
            ids.next(places.back().first);
        }
        if (integers) {
            // The ids rise already: the records of a number stay in id order.
            const std::vector<std::uint32_t> ranks = ranks_by_number(nums);
            for (std::size_t i = 0; i < places.size(); ++i)
                places[i].second = ranks[i];
            return places;
        }
    }
    // Empty numbers and numbers of other kinds sort by the engine's rules.
    places.clear();
    auto st = prepared(selection ? "SELECT id FROM record WHERE SEL = 1 ORDER BY NUM, id"
                                 : "SELECT id FROM record ORDER BY NUM, id");
    while (st->step())
        places.emplace_back(st->int64(0), static_cast<std::uint32_t>(places.size()));
    std::sort(places.begin(), places.end());
    return places;
}

void Catalogue::walk_contents(const std::function<void(std::int64_t id, std::string_view contents)>& visit,
                              const Progress& progress) {
    const sql::ReadTransaction snapshot(db_);
    std::int64_t total = 0;
    if (progress) {
        auto st = prepared(view_count(ViewKind::FullUnordered));
        total = st->step() ? st->int64(0) : 0;
    }
    auto st = prepared("SELECT id, DSC FROM contents ORDER BY id");
    RisingIds ids(path_, "contents");
    std::int64_t done = 0;
    while (st->step() && ids.next(st->int64(0))) {
        visit(st->int64(0), st->text(1));
        if (progress) progress(++done, total);
    }
}

void Catalogue::update_all(ViewKind kind, int field, bool with_contents,
                           const std::function<std::optional<std::int64_t>(const WalkedRecord&)>& decide,
                           const Progress& progress) {
    sql::Transaction tx(db_);
    std::vector<std::pair<std::int64_t, std::int64_t>> writes;
    walk(
        kind, with_contents,
        [&](const WalkedRecord& r) {
            // A record already holding the value is left alone: only what changes is written.
            if (const auto v = decide(r); v && r.row.integer(field) != v) writes.emplace_back(r.row.id, *v);
        },
        progress);
    const std::string sql = "UPDATE record SET " + std::string(kFieldNames[static_cast<std::size_t>(field)]) +
                            " = ?1 WHERE id = ?2";
    auto st = prepared(sql.c_str());
    for (const auto& [id, value] : writes) {
        st->bind(1, value);
        st->bind(2, id);
        st->step();
        st->reset();
    }
    tx.commit();
}

} // namespace ktb
