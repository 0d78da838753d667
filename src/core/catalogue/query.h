#pragma once
// The result set of one view over the open catalogue, with its cursor and its editing. It announces every
// change to its listeners (the data-aware controls, the navigator), so nobody has to refresh them.
#include "core/catalogue/catalogue.h"
#include "core/catalogue/data_set.h"

#include <vector>

namespace ktb {

class Query : public DataSet {
    Q_OBJECT
public:
    explicit Query(QObject* parent = nullptr) : DataSet(parent) {}

    // Runs the view's statement over `catalogue`, positioned on the first row. `key` is the record id of the
    // single-record view. A failure leaves the result set as it was.
    void open(Catalogue& catalogue, ViewKind kind, std::int64_t key = 0);
    void close() noexcept;

    ViewKind kind() const { return kind_; }
    Catalogue* catalogue() const { return catalogue_; }

    State state() const override { return state_; }
    // Only the unordered full view and the single-record view take changes.
    bool live() const override { return kind_ == ViewKind::FullUnordered || kind_ == ViewKind::Single; }
    bool isEmpty() const override { return rows_.empty(); }
    int recordCount() const override { return static_cast<int>(rows_.size()); }
    int recNo() const override { return rows_.empty() ? -1 : pos_; }
    bool eof() const override { return eof_; }

    QString text(int field) const override;
    void setText(int field, const QString& value) override;
    void setInteger(int field, std::int64_t value) { setText(field, QString::number(value)); }
    // A field as an integer: an empty field, or one holding something else, reads 0.
    std::int64_t integer(int field) const;
    // A field as an integer; nullopt when it holds no integer.
    std::optional<std::int64_t> number(int field) const;
    std::int64_t rowId() const;
    const Row& row(int index) const { return rows_[static_cast<std::size_t>(index)]; }

    void first() override;
    void prior() override;
    void next() override;
    void last() override;
    // Moves to a position without the end flag rules; used by walks that keep their own position.
    void moveTo(int pos);
    void insert() override;
    void edit() override;
    // Stores the record in editing; a refused value or a record changed meanwhile raises an error and the
    // record stays in editing.
    void post() override;
    void cancel() override;
    void remove() override;
    // Runs the same statement again.
    void reopen() override;
    // What a scan saw of the record in editing: stored with it when it is posted, dropped with the edit.
    void attach_scan(ScannedMedium scan);
    bool has_scan() const { return scan_.has_value(); }

private:
    void requireActive() const;
    void requireLive(const char* what) const;
    // Stores a changed record in editing before a move, drops an unchanged one.
    void settle();
    void load(std::vector<Row> rows);
    void refreshRow(int pos);
    void forgetContents();

    Catalogue* catalogue_ = nullptr;
    ViewKind kind_ = ViewKind::FullOrdered;
    std::int64_t key_ = 0;
    State state_ = State::Inactive;
    std::vector<Row> rows_;
    int pos_ = 0;
    bool eof_ = true;
    // The record in editing: the fields as they show, which of them changed, and the record as stored when
    // the editing began.
    std::array<QString, kFieldCount> buffer_;
    FieldChanges changes_;
    std::optional<StoredRecord> original_;
    std::optional<ScannedMedium> scan_;
    mutable std::int64_t contentsId_ = -1;
    mutable QString contents_;
};

} // namespace ktb
