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
        ahead->thread_ = std::jthread([a = ahead.get()](std::stop_token stop) { a->run(stop); });
        return ahead;
    } catch (const std::exception&) {
        // The walk reads on the first connection, which meets and reports any lasting fault itself.
        return nullptr;
    }
}

ContentsAhead::ContentsAhead(sql::Database second, const Catalogue::Shape& shape)
    : shape_(shape), second_(std::move(second)) {}

ContentsAhead::~ContentsAhead() {
    stopping_ = true;
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
}

bool ContentsAhead::hand_over(std::unique_ptr<Batch>& batch, const std::stop_token& stop) {
    std::shared_ptr<Batch> shared(batch.release(), [spare = spare_](Batch* b) { spare->give_back(b); });
    {
        std::unique_lock lock(mutex_);
        if (!changed_.wait(lock, stop, [&] { return full_.size() < kQueued; })) return false;
        full_.push_back(std::move(shared));
    }
    changed_.notify_all();
    batch = spare_->take();
    return true;
}

void ContentsAhead::run(const std::stop_token& stop) {
    try {
        sql::Statement st = second_.prepare("SELECT id, DSC FROM contents ORDER BY id");
        std::unique_ptr<Batch> batch = spare_->take();
        while (st.step()) {
            if (batch->text.capacity() < kBatchBytes) batch->text.room(kBatchBytes + (16 << 10));
            batch->ids.push_back(st.int64(0));
            if (shape_)
                shape_(st.text(1), batch->text);
            else
                batch->text.append(st.text(1));
            batch->ends.push_back(batch->text.size());
            if ((batch->text.size() >= kBatchBytes || batch->ids.size() >= kBatchRows) &&
                !hand_over(batch, stop))
                return;
        }
        if (!batch->ids.empty() && !hand_over(batch, stop)) return;
        {
            const std::lock_guard lock(mutex_);
            ended_ = true;
        }
    } catch (...) {
        const std::lock_guard lock(mutex_);
        error_ = std::current_exception();
    }
    changed_.notify_all();
}

bool ContentsAhead::next(std::int64_t& id, std::string_view& text, std::shared_ptr<const void>& keep) {
    if (!current_ || taken_ == current_->ids.size()) {
        current_.reset();
        taken_ = 0;
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !full_.empty() || ended_ || error_; });
        // What was read before a fault is still the walk's; the fault comes where the reading stopped.
        if (full_.empty()) {
            if (error_) std::rethrow_exception(error_);
            return false;
        }
        current_ = std::move(full_.front());
        full_.pop_front();
        lock.unlock();
        changed_.notify_all();
    }
    const std::size_t begin = taken_ == 0 ? 0 : current_->ends[taken_ - 1];
    id = current_->ids[taken_];
    text = current_->text.view(begin, current_->ends[taken_]);
    ++taken_;
    if (spare_->out < kLent)
        keep = current_;
    else
        keep.reset();
    return true;
}

} // namespace ktb
