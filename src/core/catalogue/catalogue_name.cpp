/*
 * Judges catalogue names only by the text after their last dot, never opening the file.
 */
#include "core/catalogue/catalogue_name.h"

#include "core/base/text_fold.h"

#include <QFileInfo>

namespace ktb {

QString with_db_extension(const QString& name) {
    if (QFileInfo(name).suffix().compare(QLatin1String("db"), Qt::CaseInsensitive) == 0) return name;
    // Another suffix is kept, not replaced: `a.ktf` becomes `a.ktf.db`.
    return name + QStringLiteral(".db");
}

bool is_old_format(const QString& name) {
    return fold_upper_ascii(QFileInfo(name).suffix()) == QLatin1String("KTF");
}

} // namespace ktb
