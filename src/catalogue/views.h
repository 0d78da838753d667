#pragma once
// Which catalogue is open, and the four views of it that the main window shows.
#include "catalogue/query.h"

#include <QString>

namespace ktb {

class DataSource;

struct CatalogueState {
    QString cur_dir;   // ends with '/'
    QString cur_table; // file name without directory and extension
    bool sel_view = false;
};

// What a view change asks of the window around it.
class ViewHost {
public:
    virtual ~ViewHost() = default;
    // Disables (true) or enables the File, Edit, Records and Tools menus.
    virtual void lock_menus(bool locked) = 0;
    // Browsing shows First, Prior, Next, Last; editing shows Post and Cancel.
    virtual void show_navigator(bool editing) = 0;
    virtual void close_filter_dialog() = 0;
};

class Views {
public:
    Views(CatalogueState& state, Query& qry_file, DataSource& dts_file, ViewHost& host)
        : state_(state), qry_(qry_file), dts_(dts_file), host_(host) {}

    void open_full_view(bool ordered);
    void open_selection_view();
    // `num` is a record number as text; an empty text stands for 0.
    void open_single_view(const QString& num);
    void leave_single_view();

private:
    void open(ViewKind kind, std::int64_t num = 0);

    CatalogueState& state_;
    Query& qry_;
    DataSource& dts_;
    ViewHost& host_;
};

// The record number that a text names: an empty text is 0, anything but an integer is an error.
std::int64_t record_number(const QString& text);

} // namespace ktb
