// The catalogue file itself: checked before anything else touches it, opened, and created with its layout.
#include "core/catalogue/catalogue.h"

#include "core/base/native_path.h"
#include "core/catalogue/catalogue_name.h"
#include "core/catalogue/engine_error.h"
#include "core/catalogue/search_index.h"

#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace ktb {

namespace {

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

} // namespace

Catalogue::Catalogue(QString path, sql::Database db) : path_(std::move(path)), db_(std::move(db)) {}

std::unique_ptr<Catalogue> Catalogue::open(const QString& path, Access access, sql::Patience patience) {
    // The name is handed to the system as the bytes it stands for, which need not be UTF-8.
    const QByteArray native = native_path(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) throw EngineError(Msg::no_such_file, path);
    if (!S_ISREG(st.st_mode)) throw EngineError(Msg::not_catalogue, path);
    if (::access(native.constData(), R_OK) != 0) throw EngineError(Msg::unreadable, path);
    if (!read_header(native).sqlite) throw EngineError(Msg::not_catalogue, path);

    const auto mode =
        access == Access::ReadOnly ? sql::Database::Mode::ReadOnly : sql::Database::Mode::ReadWrite;
    std::unique_ptr<Catalogue> cat(new Catalogue(path, sql::Database(native.toStdString(), mode, patience)));
    std::int64_t application_id = 0;
    const auto cut_short = [&] {
        return ::stat(native.constData(), &st) != 0 || read_header(native).expected_size > st.st_size;
    };
    // The checks read in one transaction: they see one state of the file, and its lock is taken and a
    // journal looked for once, where each read outside one does both again (Find all opens every catalogue
    // for each search: a twentieth of its time over the benchmark's scale set, with nothing found).
    std::optional<sql::ReadTransaction> reading;
    try {
        // The first read lets the engine roll back a change that was cut off part way (a journal left beside
        // the file): only what is still wrong after that is damage. The size is judged while the read holds
        // the file, so no other program's commit is half written meanwhile.
        reading.emplace(cat->db_);
        application_id = cat->db_.pragmaInt("application_id");
        if (cut_short()) throw EngineError(Msg::damaged, path, QStringLiteral("file cut short"));
    } catch (const EngineError&) {
        reading.reset();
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
        std::int64_t since; // the layout that brought the table
        const char* table;
        std::vector<const char*> columns;
    };
    const Wanted wanted[] = {
        {1, "record", {"id", "NUM", "BAS", "CAT", "CAP", "DSP", "SEL"}},
        {1, "contents", {"id", "DSC"}},
        {2,
         "medium",
         {"record", "source", "kind", "filesystem", "label", "uuid", "scanned", "scanned_ns", "files",
          "folders", "bytes", "hashed", "lines", "digest", "edited", "prior_dsc"}},
        {2,
         "entry",
         {"record", "parent", "pos", "name", "kind", "size", "mtime", "mtime_ns", "hash", "target"}},
        {4,
         "folder",
         {"record", "pos", "parent", "bytes", "files", "folders", "pictures", "video", "sound", "documents",
          "archives", "programs", "other"}}};
    const std::int64_t layout = db_.pragmaInt("user_version");
    for (const Wanted& w : wanted) {
        if (w.since > layout) continue;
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

std::int64_t Catalogue::layout() {
    // Asked for each record an export writes: the statement is kept.
    auto st = prepared("PRAGMA user_version");
    return st->step() ? st->int64(0) : 0;
}

Catalogue::Change::Change(Catalogue& catalogue) : tx_(catalogue.db_) {
    catalogue.bring_up_to_date();
}

void Catalogue::bring_up_to_date() {
    // Read again inside the change: another program may have brought the file up to date meanwhile.
    const std::int64_t layout = this->layout();
    if (layout > kLayoutVersion) throw EngineError(Msg::newer_layout, path_);
    if (layout < kLayoutVersion) upgrade_layout(db_, layout, upgrade_progress_);
}

void Catalogue::rebuild_search_index(const LayoutProgress& progress) {
    // The upgrade of an older file tells the same progress, and builds the index itself.
    struct Told {
        LayoutProgress& told;
        LayoutProgress kept;
        ~Told() { told = std::move(kept); }
    } told{upgrade_progress_, std::exchange(upgrade_progress_, progress)};
    const bool older = layout() < kLayoutVersion;
    Change change(*this);
    if (!older) {
        drop_search_index(db_);
        create_search_index(db_);
        fill_search_index(db_, progress);
    }
    change.commit();
}

std::unique_ptr<Catalogue> Catalogue::create(const QString& path) {
    const QByteArray native = native_path(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) == 0) throw EngineError(Msg::file_exists, path);
    check_folder_of_new(path);
    try {
        sql::Database db(native.toStdString(), sql::Database::Mode::Create);
        // Large pages: a catalogue is mostly long contents texts read whole, and each page read is a system
        // call, so walks over every contents take a fraction of the time they take with small pages.
        const std::string marks = "PRAGMA page_size = " + std::to_string(kPageSize) +
                                  ";PRAGMA application_id = " + std::to_string(kApplicationId) + ";";
        db.exec(marks.c_str());
        {
            sql::Transaction tx(db);
            upgrade_layout(db, 0);
            tx.commit();
        }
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

} // namespace ktb
