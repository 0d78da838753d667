/*
 * Turns a recorded walk failure back into the exception its key calls for, and takes the text
 * shown from that same exception.
 */
#include "core/scan/walk_failure.h"

#include "core/base/directory.h"

namespace ktb {

void throw_walk_failure(const WalkFailure& failure) {
    if (failure.key == Msg::unreadable_folder) throw DirectoryError(failure.path, failure.error);
    const QString subject = QString::fromStdString(valid_utf8(failure.path));
    // The errno value counts only when there is no reason: with error 5 and a reason given, the
    // reason is used.
    if (failure.reason.empty() && failure.error != 0)
        throw LocalizedError(failure.key, subject, SystemCause{failure.error});
    throw LocalizedError(failure.key, subject, QString::fromStdString(valid_utf8(failure.reason)));
}

QString walk_failure_text(const WalkFailure& failure, Language lng) {
    try {
        throw_walk_failure(failure);
    } catch (const std::exception& e) {
        return error_text(e, lng);
    }
}

} // namespace ktb
