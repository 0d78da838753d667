/*
 * Shows one medium by running its reads as jobs, one at a time, in the background. A request goes
 * through enqueue into pending_, run_next starts the front job, and take puts its result into the
 * folder tree, the file list or the treemap before the next one starts. show queues the Open job,
 * and until that sets handle_ no other job is accepted. chosen_ is the folder wanted now, against
 * which waiting and running jobs are judged useless. A way down to a given line is walked in
 * steps, resumed after each folder read.
 */
#include "core/browse/medium_browser.h"

#include "core/catalogue/catalogue.h"

namespace ktb {

MediumBrowser::MediumBrowser(QObject* parent) : QObject(parent) {
    folders_.set_reader([this](int node) {
        Job job;
        job.kind = Job::Kind::Folder;
        job.node = node;
        job.key = folders_.node(node).key;
        // Marks the read as wanted by the tree, so choosing another folder does not throw it away.
        job.fill = true;
        enqueue(job);
    });
}

MediumBrowser::~MediumBrowser() = default;

void MediumBrowser::set_language(Language lng) {
    folders_.set_language(lng);
    files_.set_language(lng);
}

void MediumBrowser::show(const QString& path, std::int64_t record, const QString& root_name,
                         std::optional<std::int64_t> line) {
    // Stopped before the new job is queued, because run_next starts nothing while a read is
    // running. The models keep their old contents until the Open job ends.
    work_.stop();
    pending_.clear();
    current_.reset();
    way_.reset();
    path_ = path;
    root_name_ = root_name;
    record_ = record;
    // Only kept here; the line is looked up once the medium is open.
    wanted_line_ = line;
    state_.reset();
    handle_.reset();
    chosen_ = -1;
    select_line_ = -1;
    Job job;
    job.kind = Job::Kind::Open;
    enqueue(job);
}

void MediumBrowser::clear() {
    work_.stop();
    pending_.clear();
    current_.reset();
    way_.reset();
    record_.reset();
    state_.reset();
    handle_.reset();
    chosen_ = -1;
    folders_.clear();
    files_.clear();
    treemap_ = Treemap{};
    treemap_node_ = -1;
    emit shown();
    emit treemapChanged();
    emit idle();
}

void MediumBrowser::choose(int node) {
    if (!handle_ || node < 0 || node >= folders_.nodes()) return;
    // Both must match: a folder may be chosen while its files are still being read, and then the
    // list shows another one.
    if (node == chosen_ && files_.node() == node) return;
    chosen_ = node;
    select_line_ = -1;
    // Comes after chosen_ is set, since jobs are judged against it.
    prune();
    Job job;
    job.kind = Job::Kind::Folder;
    job.node = node;
    job.key = folders_.node(node).key;
    enqueue(job);
    lay_out_chosen();
}

void MediumBrowser::open_way(std::vector<FolderKey> way, std::int64_t line) {
    if (!handle_) return;
    // The walk starts at node 0, the root, with none of the keys matched yet.
    way_ = Way{std::move(way), 0, 0, line};
    go_down();
}

void MediumBrowser::go_down() {
    if (!way_) return;
    Way& w = *way_;
    // Example: for keys 7 and 9, the root holds 7, so the walk steps onto it. If 7 is not read
    // yet, its read is queued and the function returns. take calls it again after the read, 9 is
    // found, all keys are matched and that folder is chosen.
    while (w.next < w.keys.size()) {
        const int child = folders_.child_with_key(w.node, w.keys[w.next]);
        if (child >= 0) {
            w.node = child;
            ++w.next;
            continue;
        }
        const FolderModel::Node& at = folders_.node(w.node);
        // Read the folder on the way, once; a folder that does not hold the next ends the way there.
        if (!at.read) {
            // If the view has asked for this folder already, the answer to that read resumes the
            // walk just as well.
            if (!at.reading) {
                Job job;
                job.kind = Job::Kind::Folder;
                job.node = w.node;
                job.key = at.key;
                job.fill = true;
                enqueue(job);
            }
            return;
        }
        break;
    }
    const int node = w.node;
    // The line is selected only when the whole way was found. A way that broke off chooses the
    // deepest folder reached, with no line.
    const std::int64_t line = w.next == w.keys.size() ? w.line : -1;
    way_.reset();
    // The files are on show already, so no read is needed and the row can be told at once.
    if (node == chosen_ && files_.node() == node) {
        emit chosenChanged(node, files_.row_of_line(line));
        return;
    }
    chosen_ = -1;
    choose(node);
    // Set after choose, which resets it to -1. take uses it when the files arrive.
    select_line_ = line;
}

void MediumBrowser::lay_out(double width, double height) {
    bounds_ = RectF{0, 0, width, height};
    lay_out_chosen();
}

void MediumBrowser::lay_out_chosen() {
    // Nothing is laid out without sizes to draw from or before lay_out has given an area larger
    // than zero.
    if (!handle_ || chosen_ < 0 || !state_ || !state_->sizes() || bounds_.w <= 0 || bounds_.h <= 0) return;
    // Only the last picture asked for is laid out.
    std::erase_if(pending_, [](const Job& j) { return j.kind == Job::Kind::Treemap; });
    Job job;
    job.kind = Job::Kind::Treemap;
    job.node = chosen_;
    job.key = folders_.node(chosen_).key;
    job.bounds = bounds_;
    // The erase above reaches waiting jobs only, so a layout already running is stopped here to
    // make room for the new one.
    if (current_ && current_->kind == Job::Kind::Treemap) {
        work_.stop();
        current_.reset();
    }
    enqueue(job);
}

bool MediumBrowser::useless(const Job& job) const {
    switch (job.kind) {
    case Job::Kind::Folder:
        // A read the tree waits for stays useful whichever folder is chosen.
        return !job.fill && job.node != chosen_;
    case Job::Kind::Treemap:
        return job.node != chosen_;
    default:
        return false;
    }
}

void MediumBrowser::prune() {
    std::erase_if(pending_, [this](const Job& j) { return useless(j); });
    if (current_ && useless(*current_)) {
        work_.stop();
        current_.reset();
    }
}

void MediumBrowser::enqueue(Job job) {
    // Until the medium is open, what the models still show is another's: nothing of it is read.
    if (job.kind != Job::Kind::Open && !handle_) return;
    if (job.kind == Job::Kind::Folder)
        for (Job& j : pending_)
            if (j.kind == Job::Kind::Folder && j.node == job.node) {
                // One read serves both uses: if either request wanted the tree filled, the joint
                // job does too.
                j.fill = j.fill || job.fill;
                return;
            }
    pending_.push_back(job);
    run_next();
}

void MediumBrowser::run_next() {
    if (work_.running()) return;
    if (pending_.empty()) {
        emit idle();
        return;
    }
    Job job = pending_.front();
    pending_.pop_front();
    current_ = job;
    const QString path = path_;
    // There is a record whenever a job is queued: show sets it before the Open job, and other jobs
    // need handle_, which clear resets together with it.
    const std::int64_t record = *record_;
    const std::optional<MediumHandle> handle = handle_;
    const TreemapOptions options = options_;
    // The worker gets copies of all it needs, because the members may change on this side while it
    // runs.
    work_.start(
        [job, path, record, handle, options](BackgroundWork<std::monostate, Done>::Out& out) {
            Done done;
            done.job = job;
            // A medium held in memory is read without the file.
            std::unique_ptr<Catalogue> catalogue;
            // For a medium held in memory the pointer stays null and is passed on like that to
            // source_of.
            if (job.kind == Job::Kind::Open || !handle || !handle->memory)
                catalogue =
                    Catalogue::open(path, Catalogue::Access::ReadOnly, sql::Patience{2000, &out.stop_flag()});
            if (job.kind == Job::Kind::Open) {
                done.opened = open_medium(*catalogue, record);
                return done;
            }
            // Declared after the catalogue it is given a pointer to, so it is destroyed first.
            const std::unique_ptr<MediumSource> source = source_of(*handle, catalogue.get());
            switch (job.kind) {
            case Job::Kind::Folder:
                done.read = source->folder(job.key);
                break;
            case Job::Kind::Line:
                done.place = source->place_of_line(job.line);
                break;
            case Job::Kind::Treemap:
                done.map =
                    lay_out_treemap(*source, source->folder(job.key), job.bounds, options, &out.stop_flag());
                break;
            case Job::Kind::Open:
                break;
            }
            return done;
        },
        {.done =
             [this](Done done) {
                 // Cleared before take, which may queue a new layout; lay_out_chosen would
                 // otherwise take the finished job for a running one and stop it.
                 current_.reset();
                 try {
                     // An error while showing a result is reported, and the queue then goes on.
                     take(std::move(done));
                 } catch (...) {
                     report(std::current_exception());
                 }
                 run_next();
             },
         .failed =
             [this](std::exception_ptr error) {
                 // Noted now, since current_ is reset before it is used.
                 const bool opening = current_ && current_->kind == Job::Kind::Open;
                 // The folders that waited for this read may be asked for again.
                 if (current_ && current_->kind == Job::Kind::Folder) folders_.unread(current_->node);
                 // The waiting jobs are about to be dropped by failed, so their folders lose the
                 // mark as well; left marked, they could not be asked for again.
                 for (const Job& j : pending_)
                     if (j.kind == Job::Kind::Folder) folders_.unread(j.node);
                 current_.reset();
                 // A medium that could not be opened shows nothing rather than the one shown before.
                 if (opening) {
                     folders_.clear();
                     files_.clear();
                     treemap_ = Treemap{};
                     treemap_node_ = -1;
                     emit shown();
                     emit treemapChanged();
                 }
                 failed(error);
             }});
}

void MediumBrowser::take(Done done) {
    const Job& job = done.job;
    switch (job.kind) {
    case Job::Kind::Open: {
        OpenedMedium& m = *done.opened;
        // State and handle come first: enqueue refuses the jobs queued below without a handle, and
        // the layout needs the state.
        state_ = m.state;
        handle_ = m.handle;
        folders_.reset(root_name_, m.state.root, m.state.sizes());
        // The tree reads the root's items before the file list takes them over by the move below.
        folders_.fill(0, m.root);
        chosen_ = 0;
        files_.show(0, std::move(m.root), m.state.sizes());
        emit shown();
        emit chosenChanged(0, -1);
        if (wanted_line_) {
            Job find;
            find.kind = Job::Kind::Line;
            find.line = *wanted_line_;
            wanted_line_.reset();
            enqueue(find);
        }
        lay_out_chosen();
        break;
    }
    case Job::Kind::Folder: {
        // Any folder read brings the subfolders along, so the tree gets them even if only the
        // files were wanted. fill ignores a node read before.
        folders_.fill(job.node, done.read);
        // A read for the tree alone leaves the file list untouched, as does a second read of the
        // folder already listed.
        if (job.node == chosen_ && files_.node() != job.node) {
            files_.show(job.node, std::move(done.read), state_ && state_->sizes());
            const int row = files_.row_of_line(select_line_);
            select_line_ = -1;
            emit chosenChanged(job.node, row);
        }
        // A way waiting for this folder goes on from here; without one this does nothing.
        go_down();
        break;
    }
    case Job::Kind::Line:
        if (done.place) open_way(done.place->folders, done.place->line);
        break;
    case Job::Kind::Treemap:
        treemap_ = std::move(done.map);
        treemap_node_ = job.node;
        emit treemapChanged();
        break;
    }
}

void MediumBrowser::failed(std::exception_ptr error) {
    // The remaining jobs and the way belong to the medium as it was opened, so they end with the
    // failure.
    pending_.clear();
    way_.reset();
    // Thrown again to tell its type. A changed medium is opened anew instead of reported, and idle
    // is left to the jobs that follow.
    try {
        std::rethrow_exception(error);
    } catch (const MediumChanged&) {
        // Another scan or an edit of the contents since it was opened: shown afresh.
        if (record_) show(path_, *record_, root_name_);
        return;
    } catch (...) {
    }
    report(error);
    emit idle();
}

void MediumBrowser::report(std::exception_ptr error) {
    if (error_) error_(error);
}

} // namespace ktb
