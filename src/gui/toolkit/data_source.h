#pragma once
// Binds the data-aware controls to a data set: they show its current record whenever it announces a change,
// and hand what the person typed to the record before it is stored or left.
#include "core/catalogue/data_set.h"

#include <vector>

namespace ktb {

class DataControl;

class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(DataSet& set, QObject* parent = nullptr);

    DataSet& dataSet() const { return set_; }
    bool hasRows() const { return set_.active() && !set_.isEmpty(); }

    void attach(DataControl* control);
    void detach(DataControl* control);
    // Gives the record in editing the texts of the controls the person changed.
    void handOver();

private:
    void load();

    DataSet& set_;
    std::vector<DataControl*> controls_;
};

// A control that shows one field of the current record.
class DataControl {
public:
    virtual ~DataControl() = default;
    virtual int field() const = 0;
    virtual void load(const QString& text, bool editable) = 0;
    // The text shown, as the field stores it.
    virtual QString storedText() const = 0;
    // True when the person changed the text since it was loaded.
    virtual bool changed() const = 0;
};

} // namespace ktb
