/*
 * Creates and opens catalogue files, which are SQLite databases marked by an application id.
 * Creation writes the mark, the layout version and the tables; opening checks the first two before
 * it hands out the connection. TableFile builds a path from its directory and name, passes it to
 * these functions and keeps the opened connection.
 */
#include "catalogue/catalogue_file.h"

#include "catalogue/engine_error.h"

#include <QDir>
#include <QFileInfo>

namespace ktb {

QString table_file(const QString& dir, const QString& table) {
    const QString exact = dir + table + QStringLiteral(".db");
    if (QFileInfo::exists(exact)) return exact;
    const QString wanted = table + QStringLiteral(".db");
    const QStringList names = QDir(dir.isEmpty() ? QStringLiteral(".") : dir).entryList(QDir::Files);
    // The length test keeps out longer names: for table DISKS a name must have 8 characters, so
    // DISKS.DB matches and DISKS2.DB does not.
    for (const QString& n : names)
        if (n.size() == wanted.size() && n.startsWith(table) &&
            n.endsWith(QStringLiteral(".db"), Qt::CaseInsensitive))
            return dir + n;
    return exact;
}

void create_catalogue(const QString& path) {
    if (QFileInfo::exists(path)) throw EngineError(path.toStdString() + ": the file exists already");
    sql::Database db(path.toStdString(), sql::Database::Mode::Create);
    // Both numbers must equal kApplicationId and kLayoutVersion, which open_catalogue compares
    // them with. The LEFT JOIN keeps records that have no contents row.
    db.exec("PRAGMA application_id = 1263747632;"
            "PRAGMA user_version = 1;"
            "BEGIN;"
            "CREATE TABLE record (id INTEGER PRIMARY KEY, NUM INTEGER, BAS TEXT, CAT TEXT, CAP INTEGER,"
            " DSP INTEGER, SEL INTEGER);"
            "CREATE TABLE contents (id INTEGER PRIMARY KEY, DSC TEXT);"
            "CREATE VIEW catalogue AS SELECT r.NUM, r.BAS, r.CAT, r.CAP, r.DSP, c.DSC, r.SEL"
            " FROM record r LEFT JOIN contents c ON c.id = r.id ORDER BY r.id;"
            "COMMIT;");
}

sql::Database open_catalogue(const QString& path) {
    const std::string p = path.toStdString();
    if (!QFileInfo(path).isFile()) throw EngineError(p + ": the catalogue file does not exist");
    sql::Database db(p, sql::Database::Mode::ReadWrite);
    std::int64_t id = 0;
    // SQLite reads the file only at the first statement, so a file in another format fails here
    // and not in the constructor.
    try {
        id = db.pragmaInt("application_id");
    } catch (const EngineError&) {
        throw EngineError(p + ": this file is not a Kartabel catalogue");
    }
    if (id != kApplicationId) throw EngineError(p + ": this file is not a Kartabel catalogue");
    if (db.pragmaInt("user_version") > kLayoutVersion)
        throw EngineError(p + ": this catalogue was written by a newer Kartabel");
    return db;
}

QString TableFile::path() const {
    const QString suffix = QFileInfo(name_).suffix();
    return dir_ + name_ + (suffix.isEmpty() ? QStringLiteral(".db") : QString());
}

void TableFile::open() {
    close();
    db_ = open_catalogue(path());
}

} // namespace ktb
