#pragma once
// The tree of a medium's folders, read folder by folder as the person opens them: one row for the medium's
// root, and under each folder the folders it holds, each with the size and count of all it holds. A folder
// not read yet asks for its read when the view wants its rows.
#include "core/browse/browse_item.h"
#include "core/texts/language.h"

#include <QAbstractItemModel>
#include <QString>
#include <functional>
#include <vector>

namespace ktb {

class FolderModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Column { Name, Size, Items, ColumnCount };
    // Each folder shown, the root first.
    struct Node {
        FolderKey key = kRootFolder;
        int parent = -1; // -1 for the root
        int row = 0;     // among the folders of its parent
        std::string name;
        std::optional<FolderTotals> totals;
        std::int64_t line = -1;
        bool read = false;    // its folders are in
        bool reading = false; // asked for
        std::vector<int> children;
    };

    using QAbstractItemModel::QAbstractItemModel;

    // One row, the root named `root_name`, holding `totals`; with `sizes` false no size is shown.
    void reset(const QString& root_name, const FolderTotals& totals, bool sizes);
    void clear();
    // The folders folder `node` holds, of what was read of it. A node read already stays as it is.
    void fill(int node, const FolderRead& read);
    // A folder asked for whose read failed: the view may ask for it again.
    void unread(int node);
    // Runs when the view wants the rows of a folder not read yet; the reader answers with fill().
    void set_reader(std::function<void(int node)> reader) { reader_ = std::move(reader); }
    void set_language(Language lng);

    bool empty() const { return nodes_.empty(); }
    int nodes() const { return static_cast<int>(nodes_.size()); }
    const Node& node(int n) const { return nodes_[static_cast<std::size_t>(n)]; }
    int node_of(const QModelIndex& index) const;
    QModelIndex index_of(int node, int column = 0) const;
    // The folder of node `node` whose key is `key`; -1 when it holds none, or is not read yet.
    int child_with_key(int node, FolderKey key) const;
    // The way down to the folder from the root, as stored on the medium, '/' between the names; empty for the
    // root.
    std::string path_of(int node) const;
    QString cell(int node, int column) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<Node> nodes_;
    QString root_name_;
    bool sizes_ = true;
    Language lng_ = Language::English;
    std::function<void(int)> reader_;
};

} // namespace ktb
