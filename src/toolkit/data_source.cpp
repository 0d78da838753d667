/*
 * Moves data between the query and the attached controls. Steps that leave or post a record first
 * write changed texts into it, then run the query's operation, then reload the controls and emit
 * dataChanged(). Neither the query nor the controls are owned here.
 */
#include "toolkit/data_source.h"

#include <algorithm>

namespace ktb {

void DataSource::setQuery(Query* query) {
    query_ = query;
    refresh();
}

void DataSource::refresh() {
    // A record being inserted into an empty result set still has to be shown, so editing counts as
    // having a row.
    const bool rows = query_ && query_->active() && (query_->editing() || !query_->isEmpty());
    const bool editing = query_ && query_->editing();
    for (DataControl* c : controls_)
        c->load(rows ? query_->text(c->field()) : QString(), editing);
    emit dataChanged();
}

void DataSource::updateRecord() {
    if (!query_ || !query_->editing()) return;
    // Only changed texts are written, so untouched columns keep their stored value exactly.
    for (DataControl* c : controls_)
        if (c->changed()) query_->setText(c->field(), c->storedText());
}

void DataSource::first() {
    if (!query_) return;
    // Must come before the move, since the refresh at the end overwrites what was typed.
    updateRecord();
    query_->first();
    refresh();
}

void DataSource::prior() {
    if (!query_) return;
    updateRecord();
    query_->prior();
    refresh();
}

void DataSource::next() {
    if (!query_) return;
    updateRecord();
    query_->next();
    refresh();
}

void DataSource::last() {
    if (!query_) return;
    updateRecord();
    query_->last();
    refresh();
}

void DataSource::insert() {
    if (!query_) return;
    query_->insert();
    refresh();
}

void DataSource::edit() {
    if (!query_) return;
    query_->edit();
    refresh();
}

void DataSource::post() {
    if (!query_) return;
    updateRecord();
    query_->post(); // a refused value leaves the record and the controls as they are
    refresh();
}

void DataSource::cancel() {
    if (!query_) return;
    query_->cancel();
    refresh();
}

void DataSource::remove() {
    if (!query_) return;
    query_->remove();
    refresh();
}

void DataSource::reopen() {
    if (!query_) return;
    query_->reopen();
    refresh();
}

void DataSource::attach(DataControl* control) {
    controls_.push_back(control);
}

// Called from the control's destructor; a pointer left in the list would be used by the next
// refresh().
void DataSource::detach(DataControl* control) {
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
}

} // namespace ktb
