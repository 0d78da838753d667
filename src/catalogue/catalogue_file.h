#pragma once
// The catalogue file on disk: its name, its creation, and the check that a file is one of ours.
#include "catalogue/sqlite.h"

#include <QString>

namespace ktb {

inline constexpr std::int64_t kApplicationId = 1263747632; // marks a Kartabel catalogue
inline constexpr std::int64_t kLayoutVersion = 1;

// The file that holds table `table` in `dir` (which ends with '/'): `<table>.db`, or a file of that name
// whose extension differs only in case, since a catalogue may have been named DISKS.DB.
QString table_file(const QString& dir, const QString& table);

// Creates an empty catalogue file; the file must not exist yet.
void create_catalogue(const QString& path);

// Opens a catalogue file, refusing anything that is not a Kartabel catalogue.
sql::Database open_catalogue(const QString& path);

// The table component: a catalogue named by its directory and file name, created or opened as a whole.
class TableFile {
public:
    void setLocation(const QString& dir, const QString& name) {
        dir_ = dir;
        name_ = name;
    }
    const QString& directory() const { return dir_; }
    const QString& tableName() const { return name_; }
    // The file name with the engine's own extension added when the name has none.
    QString path() const;
    void create() { create_catalogue(path()); }
    void open();
    void close() { db_.close(); }
    bool isOpen() const { return db_.isOpen(); }
    sql::Database& database() { return db_; }

private:
    QString dir_, name_;
    sql::Database db_;
};

} // namespace ktb
