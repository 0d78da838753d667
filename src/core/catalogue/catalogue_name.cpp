/*
 * Judges a catalogue's name by its last suffix alone, and asks the system about a new file's
 * folder before the file is created, throwing EngineError on refusal.
 */
#include "core/catalogue/catalogue_name.h"

#include "core/base/native_path.h"
#include "core/base/text_fold.h"
#include "core/catalogue/engine_error.h"

#include <QFileInfo>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace ktb {

QString with_db_extension(const QString& name) {
    // Only what follows the last dot counts: "disc.DB" is returned unchanged, while "disc.db.old"
    // becomes "disc.db.old.db".
    if (QFileInfo(name).suffix().compare(QLatin1String("db"), Qt::CaseInsensitive) == 0) return name;
    return name + QStringLiteral(".db");
}

bool is_old_format(const QString& name) {
    return fold_upper_ascii(QFileInfo(name).suffix()) == QLatin1String("KTF");
}

void check_folder_of_new(const QString& path) {
    const QByteArray folder = native_path(QFileInfo(path).absolutePath());
    struct stat st {};
    if (::stat(folder.constData(), &st) != 0) {
        // Copied at once, since building the exception may change errno.
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) throw EngineError(Msg::no_such_folder, path);
        throw EngineError(Msg::folder_not_writable, path, SystemCause{error});
    }
    if (!S_ISDIR(st.st_mode)) throw EngineError(Msg::not_a_folder, path);
    // Creating a file in a folder takes search permission on it as well as write permission.
    if (::access(folder.constData(), W_OK | X_OK) != 0) {
        const int error = errno;
        throw EngineError(Msg::folder_not_writable, path, SystemCause{error});
    }
}

} // namespace ktb
