#pragma once
// Binds the data-aware controls and the navigator to the current view's result set.
#include "catalogue/query.h"

#include <QObject>
#include <vector>

namespace ktb {

class DataControl;

class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject* parent = nullptr) : QObject(parent) {}

    void setQuery(Query* query);
    Query* query() const { return query_; }
    bool hasRows() const { return query_ && query_->active() && !query_->isEmpty(); }

    // Shows the current record in every bound control; walks call it once, at their end.
    void refresh();
    // Hands what the controls show to the record in editing.
    void updateRecord();

    void first();
    void prior();
    void next();
    void last();
    void insert();
    void edit();
    void post();
    void cancel();
    void remove();
    void reopen();

    void attach(DataControl* control);
    void detach(DataControl* control);

signals:
    void dataChanged();

private:
    Query* query_ = nullptr;
    std::vector<DataControl*> controls_;
};

// A control that shows one column of the current record.
class DataControl {
public:
    virtual ~DataControl() = default;
    virtual int field() const = 0;
    virtual void load(const QString& text, bool editable) = 0;
    // The text shown, as the column stores it.
    virtual QString storedText() const = 0;
    // True when the text shown differs from the one last loaded.
    virtual bool changed() const = 0;
};

} // namespace ktb
