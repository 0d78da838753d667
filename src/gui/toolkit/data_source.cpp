/*
 * Copies field texts both ways between a data set and its controls: the set's changed signal
 * reloads the attached controls, and its editEnding signal writes back the texts the person
 * changed. Controls are held as plain pointers, so one must be detached before it is destroyed.
 */
#include "gui/toolkit/data_source.h"

#include <algorithm>

namespace ktb {

DataSource::DataSource(DataSet& set, QObject* parent) : QObject(parent), set_(set) {
    connect(&set_, &DataSet::changed, this, &DataSource::load);
    connect(&set_, &DataSet::editEnding, this, &DataSource::handOver);
}

void DataSource::load() {
    const bool editing = set_.editing();
    // In editing, the field is read even from a set that counts as empty.
    const bool rows = set_.active() && (editing || !set_.isEmpty());
    for (DataControl* c : controls_)
        c->load(rows ? set_.text(c->field()) : QString(), editing);
}

void DataSource::handOver() {
    if (!set_.editing()) return;
    // One announcement once every control has been handed over, so none is reloaded half way.
    const DataSet::Batch batch(set_);
    for (DataControl* c : controls_)
        if (c->changed()) set_.setText(c->field(), c->storedText());
}

void DataSource::attach(DataControl* control) {
    controls_.push_back(control);
    const bool editing = set_.editing();
    const bool rows = set_.active() && (editing || !set_.isEmpty());
    control->load(rows ? set_.text(control->field()) : QString(), editing);
}

void DataSource::detach(DataControl* control) {
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
}

} // namespace ktb
