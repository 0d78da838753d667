/*
 * Keeps a folder tree in one flat vector, where a folder's node number is its position and the
 * root is node 0. Each index handed to the view carries that number as its internal id, so node_of
 * and index_of turn one into the other without a search. A folder gets its rows late: fetchMore
 * marks the node as asked for and calls the reader, and fill later appends the folders found, or
 * unread takes the mark back. Nodes are only appended between one reset or clear and the next, so
 * a number held elsewhere stays good until then.
 */
#include "core/browse/folder_model.h"

#include "core/base/native_path.h"
#include "core/browse/browse_words.h"
#include "core/browse/readable.h"

namespace ktb {

void FolderModel::reset(const QString& root_name, const FolderTotals& totals, bool sizes) {
    beginResetModel();
    nodes_.clear();
    // The root keeps the defaults of Node: the root key, parent -1 and row 0. cell, path_of and
    // parent all count on it being node 0.
    Node root;
    root.totals = totals;
    nodes_.push_back(std::move(root));
    root_name_ = root_name;
    sizes_ = sizes;
    endResetModel();
}

void FolderModel::clear() {
    beginResetModel();
    nodes_.clear();
    endResetModel();
}

void FolderModel::fill(int node, const FolderRead& read) {
    // A second answer for the same node is dropped here, otherwise its folders would stand in the
    // tree twice.
    if (node < 0 || node >= static_cast<int>(nodes_.size()) || nodes_[node].read) return;
    // Gathered apart first, because beginInsertRows has to be told the number of rows before the
    // tree changes.
    std::vector<Node> more;
    for (const BrowseItem& item : read.items) {
        if (!item.is_folder()) continue;
        Node n;
        n.key = item.key;
        n.parent = node;
        // Counts folders alone: of a file, a folder, a file and a folder, the two folders get rows
        // 0 and 1.
        n.row = static_cast<int>(more.size());
        n.name = item.name;
        n.totals = item.totals;
        n.line = item.line;
        more.push_back(std::move(n));
    }
    // This reference may be used only until nodes_ grows below, since push_back can move every
    // node. The loop looks the parent up anew for that reason.
    Node& at = nodes_[static_cast<std::size_t>(node)];
    at.read = true;
    at.reading = false;
    if (more.empty()) {
        // The view may have shown it as a folder that holds folders.
        const QModelIndex i = index_of(node);
        emit dataChanged(i, i);
        return;
    }
    // The last row is inclusive, so three new folders are announced as rows 0 to 2.
    beginInsertRows(index_of(node), 0, static_cast<int>(more.size()) - 1);
    for (Node& n : more) {
        // The size before the push is the number the new node is about to get: with 5 nodes in,
        // the next one is node 5.
        nodes_[static_cast<std::size_t>(node)].children.push_back(static_cast<int>(nodes_.size()));
        nodes_.push_back(std::move(n));
    }
    endInsertRows();
}

void FolderModel::unread(int node) {
    if (node >= 0 && node < static_cast<int>(nodes_.size()))
        nodes_[static_cast<std::size_t>(node)].reading = false;
}

void FolderModel::set_language(Language lng) {
    lng_ = lng;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    // Every shown folder's figures are written anew.
    std::function<void(const QModelIndex&)> all = [&](const QModelIndex& parent) {
        const int rows = rowCount(parent);
        // Without rows there is no last row to name. This also ends the descent at folders not
        // read yet, which have no children in the tree.
        if (rows == 0) return;
        emit dataChanged(index(0, 0, parent), index(rows - 1, ColumnCount - 1, parent));
        for (int r = 0; r < rows; ++r)
            all(index(r, 0, parent));
    };
    // Starts at the invalid index, whose one row is the root.
    all({});
}

int FolderModel::node_of(const QModelIndex& index) const {
    // An index of another model, such as a proxy over this one, carries an id with another meaning
    // and must not be taken for a node number.
    if (!index.isValid() || index.model() != this) return -1;
    return static_cast<int>(index.internalId());
}

QModelIndex FolderModel::index_of(int node, int column) const {
    if (node < 0 || node >= static_cast<int>(nodes_.size())) return {};
    return createIndex(nodes_[static_cast<std::size_t>(node)].row, column, static_cast<quintptr>(node));
}

int FolderModel::child_with_key(int node, FolderKey key) const {
    if (node < 0 || node >= static_cast<int>(nodes_.size())) return -1;
    for (const int c : nodes_[static_cast<std::size_t>(node)].children)
        if (nodes_[static_cast<std::size_t>(c)].key == key) return c;
    return -1;
}

std::string FolderModel::path_of(int node) const {
    std::vector<const std::string*> names;
    // Climbs from the folder up and stops before node 0, so the root's name is not part of the
    // path. The names come out deepest first and are joined in reverse: "b", "a" gives "a/b".
    for (int at = node; at > 0; at = nodes_[static_cast<std::size_t>(at)].parent)
        names.push_back(&nodes_[static_cast<std::size_t>(at)].name);
    std::string path;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += **it;
    }
    return path;
}

QString FolderModel::cell(int node, int column) const {
    const Node& n = nodes_[static_cast<std::size_t>(node)];
    switch (column) {
    case Name:
        return node == 0 ? root_name_ : path_from_native(QByteArrayView(n.name));
    case Size:
        return n.totals && sizes_ ? readable_size(n.totals->bytes, lng_) : QString();
    case Items:
        // Files and folders are counted together: 12 files and 3 folders count as 15.
        return n.totals ? readable_count(n.totals->files + n.totals->folders, lng_) : QString();
    default:
        return {};
    }
}

QModelIndex FolderModel::index(int row, int column, const QModelIndex& parent) const {
    if (column < 0 || column >= ColumnCount || row < 0) return {};
    if (!parent.isValid())
        return row == 0 && !nodes_.empty() ? createIndex(0, column, quintptr{0}) : QModelIndex();
    const int p = node_of(parent);
    if (p < 0 || parent.column() != 0) return {};
    const auto& children = nodes_[static_cast<std::size_t>(p)].children;
    if (row >= static_cast<int>(children.size())) return {};
    return createIndex(row, column, static_cast<quintptr>(children[static_cast<std::size_t>(row)]));
}

QModelIndex FolderModel::parent(const QModelIndex& child) const {
    const int n = node_of(child);
    // Covers both the root, which has no parent, and an index that is not of this model.
    if (n <= 0) return {};
    return index_of(nodes_[static_cast<std::size_t>(n)].parent);
}

int FolderModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) return nodes_.empty() ? 0 : 1;
    if (parent.column() != 0) return 0;
    const int n = node_of(parent);
    return n < 0 ? 0 : static_cast<int>(nodes_[static_cast<std::size_t>(n)].children.size());
}

int FolderModel::columnCount(const QModelIndex&) const {
    return ColumnCount;
}

bool FolderModel::hasChildren(const QModelIndex& parent) const {
    if (!parent.isValid()) return !nodes_.empty();
    if (parent.column() != 0) return false;
    const int n = node_of(parent);
    if (n < 0) return false;
    const Node& node = nodes_[static_cast<std::size_t>(n)];
    // Once read, the children themselves decide. Before that the totals do, and a folder without
    // totals is taken to hold folders, so the view still offers to open it.
    if (node.read) return !node.children.empty();
    return !node.totals || node.totals->folders > 0;
}

bool FolderModel::canFetchMore(const QModelIndex& parent) const {
    const int n = node_of(parent);
    if (n < 0 || parent.column() != 0) return false;
    const Node& node = nodes_[static_cast<std::size_t>(n)];
    return !node.read && !node.reading && hasChildren(parent);
}

void FolderModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    const int n = node_of(parent);
    // Marked before the reader runs, so that a reader answering at once with fill or unread leaves
    // the mark cleared. While it is set, canFetchMore refuses to ask again.
    nodes_[static_cast<std::size_t>(n)].reading = true;
    if (reader_) reader_(n);
}

QVariant FolderModel::data(const QModelIndex& index, int role) const {
    const int n = node_of(index);
    if (n < 0) return {};
    const Node& node = nodes_[static_cast<std::size_t>(n)];
    switch (role) {
    case Qt::DisplayRole:
        return cell(n, index.column());
    case Qt::ToolTipRole:
        if (index.column() == Size && node.totals && sizes_) return exact_size(node.totals->bytes, lng_);
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(index.column() == Name ? Qt::AlignLeft | Qt::AlignVCenter
                                                          : Qt::AlignRight | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant FolderModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return {};
    return words(folder_headers()[static_cast<std::size_t>(section)], lng_);
}

} // namespace ktb
