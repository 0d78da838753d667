#pragma once
// The contents table read ahead of a walk by a work of its own (BackgroundWork), on a second read-only
// connection to the same file, while the walk reads the records on the first: on a machine with a core to
// spare the two tables are read at once, as the benchmark's line "ktb list --detailed vs sqlite3 dump" needs
// (the walk reading both itself, its plain way, takes twice as long there). The second connection takes its
// read lock while the first holds its own, so no change can be committed between the two and both read the
// same state of the file.
#include "core/base/background_work.h"
#include "core/base/byte_buffer.h"
#include "core/catalogue/catalogue.h"
#include "core/catalogue/sqlite.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace ktb {

class ContentsAhead {
public:
    // Starts reading `first`'s file; `first` must be in a read transaction of its own, whose lock is taken
    // here. Each row's text is what `shape` makes of it, when given; `shape` outlives the reading. Nothing
    // when the second connection cannot share that state right now (a writer waiting for the file, the file
    // moved, no file to open again): the walk then reads the contents on `first` itself.
    static std::unique_ptr<ContentsAhead> start(sql::Database& first, const Catalogue::Shape& shape);
    // Stops the reading; what it read and nobody took is dropped.
    ~ContentsAhead();
    ContentsAhead(const ContentsAhead&) = delete;
    ContentsAhead& operator=(const ContentsAhead&) = delete;

    // The next row of the contents table in storage order; false after the last. `text` stays valid until
    // the next call, or for as long as `keep` is held when it is given: it is not given once the rows kept
    // so hold much memory, and the caller then copies what it keeps. Throws what the reading thread met, such
    // as a damaged page.
    bool next(std::int64_t& id, std::string_view& text, std::shared_ptr<const void>& keep);

private:
    // Rows read one after the other: their ids, and their texts end to end.
    struct Batch {
        std::vector<std::int64_t> ids;
        std::vector<std::size_t> ends; // where each row's text ends in `text`
        ByteBuffer text;
    };
    // The batches nobody holds, kept for their memory; a batch comes back here when its last holder lets it
    // go, in whichever thread that is.
    struct Spare {
        std::mutex mutex;
        std::vector<std::unique_ptr<Batch>> batches;
        std::atomic<std::size_t> out{0}; // batches held anywhere
        std::unique_ptr<Batch> take();
        void give_back(Batch* batch);
    };

    using Reading = BackgroundWork<std::shared_ptr<Batch>>;

    ContentsAhead(sql::Database second, const Catalogue::Shape& shape);
    // The reading work: the rows in batches, each handed over once full.
    void read(Reading::Out& out);

    const Catalogue::Shape& shape_;
    std::shared_ptr<Spare> spare_ = std::make_shared<Spare>();
    std::atomic<bool> stopping_{false}; // ends a statement of the second connection under way
    sql::Database second_;

    // The walk's alone: the batches taken, the one it takes rows from, and how many it took.
    std::vector<std::shared_ptr<Batch>> taken_;
    std::size_t next_batch_ = 0;
    std::size_t taken_rows_ = 0;

    Reading reading_; // last: it stops before the rest goes
};

} // namespace ktb
