#pragma once
// One medium shown in Browse: its folders' tree, the entries of the folder chosen and the treemap of what
// fills it, each read away from the window's thread (BackgroundWork) through a connection of its own, one
// read after another, and handed to the models on the window's thread. A read that the person's next choice
// makes useless is dropped, or stopped at once.
#include "core/base/background_work.h"
#include "core/browse/files_model.h"
#include "core/browse/folder_model.h"
#include "core/browse/medium_source.h"
#include "core/browse/treemap.h"

#include <QObject>
#include <deque>
#include <exception>
#include <functional>
#include <optional>

namespace ktb {

class MediumBrowser : public QObject {
    Q_OBJECT
public:
    explicit MediumBrowser(QObject* parent = nullptr);
    ~MediumBrowser() override;

    FolderModel& folders() { return folders_; }
    FilesModel& files() { return files_; }
    // How a read's failure reaches the person; what is shown stays as it was.
    void set_error_handler(std::function<void(std::exception_ptr)> handler) { error_ = std::move(handler); }
    void set_language(Language lng);
    void set_treemap_options(const TreemapOptions& options) { options_ = options; }

    // Shows the medium of record `record` of the catalogue file `path`, read afresh, its root named
    // `root_name`. Its root is chosen; with `line`, the folder of the entry on that contents line, and the
    // entry in it.
    void show(const QString& path, std::int64_t record, const QString& root_name,
              std::optional<std::int64_t> line = std::nullopt);
    void clear();
    // The record shown, and what there is to see of it, once its root is read.
    std::optional<std::int64_t> record() const { return record_; }
    const std::optional<MediumState>& state() const { return state_; }
    const std::optional<MediumHandle>& handle() const { return handle_; }

    // The folder of node `node` of the tree becomes the chosen one: its entries fill the entries' model.
    void choose(int node);
    int chosen() const { return chosen_; }
    // Goes down the way of folders `way` (their keys, from the root's) and chooses the last; with `line`, the
    // entry on that line is asked to be selected in it.
    void open_way(std::vector<FolderKey> way, std::int64_t line = -1);
    // The treemap of the chosen folder, laid out for a picture of `width` by `height`.
    void lay_out(double width, double height);
    const Treemap& treemap() const { return treemap_; }
    // The node of the chosen folder that the treemap shows.
    int treemap_node() const { return treemap_node_; }
    // True while something is read or waits to be.
    bool busy() const { return work_.running() || !pending_.empty(); }

signals:
    // Another medium, or none, is shown; its state is known.
    void shown();
    // The entries' model holds the chosen folder `node`; `row` is the entry asked for, -1 for none.
    void chosenChanged(int node, int row);
    void treemapChanged();
    // Nothing is read or waits to be.
    void idle();

private:
    struct Job {
        enum class Kind { Open, Folder, Line, Treemap } kind = Kind::Open;
        int node = -1; // the node of the folder read
        FolderKey key = kRootFolder;
        std::int64_t line = -1;
        RectF bounds;
        bool fill = false; // asked for by the tree
    };
    struct Done {
        Job job;
        std::optional<OpenedMedium> opened;
        FolderRead read;
        std::optional<EntryPlace> place;
        Treemap map;
    };
    // The way being gone down: the keys still to find, and the entry to select at its end.
    struct Way {
        std::vector<FolderKey> keys;
        std::size_t next = 0;
        int node = 0;
        std::int64_t line = -1;
    };

    void enqueue(Job job);
    void run_next();
    // Drops the reads that the chosen folder made useless, and stops the one under way if it is such a read.
    void prune();
    bool useless(const Job& job) const;
    void take(Done done);
    void failed(std::exception_ptr error);
    void go_down();
    void lay_out_chosen();
    void report(std::exception_ptr error);

    FolderModel folders_;
    FilesModel files_;
    std::function<void(std::exception_ptr)> error_;
    TreemapOptions options_;
    QString path_;
    QString root_name_;
    std::optional<std::int64_t> record_;
    std::optional<std::int64_t> wanted_line_; // to find once the root is read
    std::optional<MediumState> state_;
    std::optional<MediumHandle> handle_;
    int chosen_ = -1;
    std::int64_t select_line_ = -1; // the line of the entry to select once the chosen folder is read
    std::optional<Way> way_;
    RectF bounds_;
    Treemap treemap_;
    int treemap_node_ = -1;
    std::deque<Job> pending_;
    std::optional<Job> current_;
    BackgroundWork<std::monostate, Done> work_; // last: stopped before what its listeners touch goes
};

} // namespace ktb
