#include "core/catalogue/contents_ahead.h"

#include <utility>

namespace ktb {

namespace {

// A batch goes to the walk once it holds this much text or this many rows. Enough may wait for the reading
// to go on while the walk puts its records in the view's order before it takes any; not so many that the
// first touch of their memory costs more than the waiting would.
constexpr std::size_t kBatchBytes = 256 << 10;
constexpr std::size_t kBatchRows = 4096;
constexpr std::size_t kQueued = 32;
// Beyond this many batches held at once, rows are no longer lent to be kept: a walk whose records come far
// from their view's order would otherwise hold a batch for each.
constexpr std::size_t kLent = 96;

} // namespace

std::unique_ptr<ContentsAhead::Batch> ContentsAhead::Spare::take() {
    ++out;
    const std::lock_guard lock(mutex);
    if (batches.empty()) return std::make_unique<Batch>();
    std::unique_ptr<Batch> b = std::move(batches.back());
    batches.pop_back();
    return b;
}

void ContentsAhead::Spare::give_back(Batch* batch) {
    std::unique_ptr<Batch> b(batch);
    b->ids.clear();
    b->ends.clear();
    b->text.clear();
    --out;
    const std::lock_guard lock(mutex);
    // A batch that grew for a very long text does not keep that memory.
    if (b->text.capacity() > 4 * kBatchBytes) b->text.release();
    batches.push_back(std::move(b));
}

std::unique_ptr<ContentsAhead> ContentsAhead::start(sql::Database& first, const Catalogue::Shape& shape) {
    // The first connection reads first: its read lock then holds until its transaction ends, and no writer
    // can commit before the second one has taken its own. A file it cannot read fails the walk here.
    const std::int64_t schema = first.pragmaInt("schema_version");
    try {
        std::unique_ptr<ContentsAhead> ahead(new ContentsAhead(sql::Database(), shape));
        // It never waits for a lock: a writer waiting for the file would wait for the first connection,
        // which waits for the walk.
        ahead->second_ =
            sql::Database(first.path(), sql::Database::Mode::ReadOnly, sql::Patience{0, &ahead->stopping_});
        ahead->second_.exec("BEGIN");
        if (ahead->second_.pragmaInt("schema_version") != schema || first.has_moved()) return nullptr;
        ahead->reading_.start([a = ahead.get()](Reading::Out& out) { a->read(out); });
        return ahead;
    } catch (const std::exception&) {
        // The walk reads on the first connection, which meets and reports any lasting fault itself.
        return nullptr;
    }
}

ContentsAhead::ContentsAhead(sql::Database second, const Catalogue::Shape& shape)
    : shape_(shape), second_(std::move(second)), reading_(kQueued) {}

ContentsAhead::~ContentsAhead() {
    stopping_ = true;
    reading_.stop();
}

void ContentsAhead::read(Reading::Out& out) {
    sql::Statement st = second_.prepare("SELECT id, DSC FROM contents ORDER BY id");
    std::unique_ptr<Batch> batch = spare_->take();
    const auto hand_over = [&] {
        std::shared_ptr<Batch> shared(batch.release(), [spare = spare_](Batch* b) { spare->give_back(b); });
        if (!out.put(std::move(shared))) return false;
        batch = spare_->take();
        return true;
    };
    while (st.step()) {
        if (batch->text.capacity() < kBatchBytes) batch->text.room(kBatchBytes + (16 << 10));
        batch->ids.push_back(st.int64(0));
        if (shape_)
            shape_(st.text(1), batch->text);
        else
            batch->text.append(st.text(1));
        batch->ends.push_back(batch->text.size());
        if ((batch->text.size() >= kBatchBytes || batch->ids.size() >= kBatchRows) && !hand_over()) return;
    }
    if (!batch->ids.empty()) hand_over();
}

bool ContentsAhead::next(std::int64_t& id, std::string_view& text, std::shared_ptr<const void>& keep) {
    while (next_batch_ == taken_.size() || taken_rows_ == taken_[next_batch_]->ids.size()) {
        if (next_batch_ < taken_.size()) {
            taken_[next_batch_++].reset();
            taken_rows_ = 0;
            continue;
        }
        taken_.clear();
        next_batch_ = 0;
        // What was read before a fault is still the walk's; the fault comes where the reading stopped.
        if (!reading_.take(taken_)) {
            if (reading_.running()) reading_.finish();
            return false;
        }
    }
    const Batch& batch = *taken_[next_batch_];
    const std::size_t begin = taken_rows_ == 0 ? 0 : batch.ends[taken_rows_ - 1];
    id = batch.ids[taken_rows_];
    text = batch.text.view(begin, batch.ends[taken_rows_]);
    ++taken_rows_;
    if (spare_->out < kLent)
        keep = taken_[next_batch_];
    else
        keep.reset();
    return true;
}

} // namespace ktb
