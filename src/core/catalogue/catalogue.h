#pragma once
// The open catalogue file: the one connection to it, its prepared statements and its transactions. Everything
// that reads or changes records goes through here.
#include "core/base/byte_buffer.h"
#include "core/catalogue/entries.h"
#include "core/catalogue/layout.h"
#include "core/catalogue/record.h"
#include "core/catalogue/sqlite.h"
#include "core/texts/localized_error.h"

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace ktb {

enum class ViewKind { FullOrdered, FullUnordered, Selection, Single };

// A record as stored: the raw value of each of its seven fields, to tell whether anyone changed it since.
using StoredRecord = std::array<sql::Value, kFieldCount>;

// One record as a walk over a whole view sees it: its short fields and, when asked for, its contents as the
// stored UTF-8 bytes. The contents are valid during the visit, and after it for as long as a copy of `keep`
// is held, when it is set.
struct WalkedRecord {
    const Row& row;
    std::string_view contents;
    std::shared_ptr<const void> keep;
};

class Catalogue {
public:
    enum class Access { ReadWrite, ReadOnly };
    // Opens a catalogue file after checking, before anything else changes, that it is a whole Kartabel
    // catalogue of a layout this program knows; the errors name the file and say what is wrong with it. A
    // read-only connection never changes the file, whoever else has it open.
    static std::unique_ptr<Catalogue> open(const QString& path, Access access = Access::ReadWrite,
                                           sql::Patience patience = {});
    // Creates an empty catalogue file, which must not exist yet, and keeps it open. A failure part way leaves
    // no file behind.
    static std::unique_ptr<Catalogue> create(const QString& path);

    const QString& path() const { return path_; }
    // The layout of the file as it stands now: older ones are read as they are, and brought up to date by
    // the first change.
    std::int64_t layout();
    // Told how far the upgrade that a change runs on a file of an older layout has come, when it takes long.
    void set_upgrade_progress(LayoutProgress progress) { upgrade_progress_ = std::move(progress); }
    // The folder of the file, ending with '/'.
    QString dir() const;
    // The file name without folder and extension.
    QString table() const;
    sql::Database& db() { return db_; }

    // A statement prepared once and kept; the handle resets it when it goes out of use.
    class Prepared {
    public:
        explicit Prepared(sql::Statement& st) : st_(st) {}
        ~Prepared() { st_.reset(); }
        Prepared(const Prepared&) = delete;
        Prepared& operator=(const Prepared&) = delete;
        sql::Statement* operator->() const { return &st_; }
        sql::Statement& operator*() const { return st_; }

    private:
        sql::Statement& st_;
    };
    Prepared prepared(const char* sql);

    // The rows of a view in its order; `key` is the record id for the single-record view.
    std::vector<Row> rows(ViewKind kind, std::int64_t key = 0);
    // The contents of a record, empty when it has none.
    QString contents(std::int64_t id);
    // Reads the contents of one record after another as the stored UTF-8 bytes; each read stays valid until
    // the next.
    class ContentsReader {
    public:
        explicit ContentsReader(Catalogue& c)
            : st_(c.db_.prepare("SELECT DSC FROM contents WHERE id = ?1")) {}
        std::string_view read(std::int64_t id);

    private:
        sql::Statement st_;
    };
    // The record as stored; nullopt when there is no such record.
    std::optional<StoredRecord> stored(std::int64_t id);

    // One change of the file: a transaction of its own, or a savepoint inside the one open. A file of an
    // older layout is first brought up to this one inside it, so the upgrade stands or falls with the change.
    class Change {
    public:
        explicit Change(Catalogue& catalogue);
        void commit() { tx_.commit(); }

    private:
        sql::Transaction tx_;
    };

    // Adds a record holding `values` (unset fields empty) and returns its id. With `scan`, what the scan saw
    // is stored with it, and its lines are the contents unless `values` holds contents of its own.
    std::int64_t insert(const FieldChanges& values, const ScannedMedium* scan = nullptr);
    // Adds a new record, its selection mark set, numbered `wanted` or, without one, one more than the highest
    // number stored. The number is chosen, or checked, and the record added in one transaction that holds the
    // file throughout: another program adding at the same moment waits, then takes the next number. Throws
    // NumberTaken, storing nothing, when a record carries `wanted` by then.
    struct Added {
        std::int64_t id = 0;
        std::int64_t num = 0;
    };
    Added add_numbered(std::optional<std::int64_t> wanted);
    // Writes the changed fields of record `id`, provided it is still stored as `original`; otherwise nothing
    // is written and the error says that another program changed or deleted it. With `scan`, what the scan
    // saw replaces what the record kept of an earlier one, as `insert` stores it. Contents changed without a
    // scan let go of the entries whose lines no longer stand in them.
    void update(std::int64_t id, const StoredRecord& original, const FieldChanges& changes,
                const ScannedMedium* scan = nullptr);
    // Deletes a record with its contents and what its scan saw.
    void remove(std::int64_t id);

    // Makes the search index and its triggers anew for the records there, in one change, as the upgrade to
    // this layout makes them; `progress` is told as the upgrade's.
    void rebuild_search_index(const LayoutProgress& progress = {});

    // What the scan of record `id` saw, each entry laid against the contents as they are now; nullopt when
    // the record keeps no scan (it was not scanned since the file had entries). Reads, never writes.
    std::optional<StoredScan> scan_of(std::int64_t id);
    // The same, for a walk that read the record's `contents` already.
    std::optional<StoredScan> scan_of(std::int64_t id, std::string_view contents);

    // Calls `visit` for every record of a view, in the view's order, reading every contents in the same pass
    // when `with_contents` is set. `progress(done, total)` is told after each record.
    using Progress = std::function<void(std::int64_t done, std::int64_t total)>;
    // What the visit takes for a record's contents in place of the stored bytes, when a walk is given one:
    // `shape(stored, out)` appends it to `out`. It runs in the thread that reads the contents, which may be
    // a thread of the walk's own, so it touches nothing else.
    using Shape = std::function<void(std::string_view stored, ByteBuffer& out)>;
    void walk(ViewKind kind, bool with_contents, const std::function<void(const WalkedRecord&)>& visit,
              const Progress& progress = {}, const Shape& shape = {});
    // Calls `visit` with the id and the contents, as the stored UTF-8 bytes, of every record that has any, in
    // storage order: one sweep of the contents alone, for a walk that knows its records already.
    // `progress(done, total)` is told after each, counted against the number of records.
    void walk_contents(const std::function<void(std::int64_t id, std::string_view contents)>& visit,
                       const Progress& progress = {});
    // The ids of the records of the full view in number order or of the selection view, in the view's order.
    std::vector<std::int64_t> view_ids(ViewKind kind);

    // Sets `field` of every record of a view to what `decide` returns for it (nothing: left as it is), in one
    // transaction: the change applies whole or not at all. A record that holds the value already is not
    // written again.
    void update_all(ViewKind kind, int field, bool with_contents,
                    const std::function<std::optional<std::int64_t>(const WalkedRecord&)>& decide,
                    const Progress& progress = {});

private:
    Catalogue(QString path, sql::Database db);
    void check_layout();
    // Within a change: brings the file up to this layout when it is older.
    void bring_up_to_date();
    // Within a change: the contents of record `id` become `after`, from `before`. With `scan`, what it saw
    // is stored with them in place of what the record kept; without, the entries kept follow the lines that
    // still stand. `before_text`: the contents were stored as text, as the engine hands them to the index.
    void set_contents(std::int64_t id, std::string_view before, std::string_view after,
                      const ScannedMedium* scan, bool before_text = false);
    // What record `id` keeps of its scan, laid against `contents`, its contents as stored.
    std::optional<StoredScan> read_scan(std::int64_t id, std::string_view contents);
    // Within a change: stores what a scan saw for record `id`, entry i on the contents line `line[i]` (-1:
    // let go), against contents of `lines` lines and digest `digest`.
    void write_scan(std::int64_t id, const Medium& medium, const Entries& entries,
                    const std::vector<std::int64_t>& line, std::int64_t lines, std::uint64_t digest,
                    bool edited);
    // Within a change: what record `id` keeps of its scan is let go.
    void forget_scan(std::int64_t id);
    // The records of a view with their places in its order, ids rising: a walk in storage order puts
    // each back in its place.
    std::vector<std::pair<std::int64_t, std::uint32_t>> view_places(ViewKind kind);

    QString path_;
    sql::Database db_;
    LayoutProgress upgrade_progress_;
    std::map<std::string, std::unique_ptr<sql::Statement>, std::less<>> statements_;
};

// The number asked for a new record is carried by a record already, stored meanwhile by another program.
class NumberTaken : public LocalizedError {
public:
    explicit NumberTaken(std::int64_t num)
        : LocalizedError(Msg::number_taken, QString::number(num)), num_(num) {}
    std::int64_t num() const { return num_; }

private:
    std::int64_t num_;
};

// Checks a value typed for a field as the engine stores it; throws an error naming the field when it does
// not fit (a number field holding text, a text longer than its field).
void validate_field(int pos, const QString& text);

} // namespace ktb
