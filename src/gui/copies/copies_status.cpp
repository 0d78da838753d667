/*
 * Gathers the paths a search for copies is to go through, and turns what that search left out into
 * lines of text in the person's language. The lines and the search share one list: the place in an
 * UnenteredRecords is an index into the paths searched, so unentered_lines must be given that same
 * list, in the same order.
 */
#include "gui/copies/copies_status.h"

#include "core/texts/caption.h"
#include "core/texts/localized_error.h"
#include "gui/session/session.h"

#include <QFileInfo>

namespace ktb {

namespace {

constexpr Words kSkipped = {"Not searched: ", "Non cherché: "};
constexpr Words kUnentered = {
    "%1: these records keep no entries and were not compared (scan them again): ",
    "%1: ces enregistrements ne gardent aucune entrée et n'ont pas été comparés (les "
    "analyser à nouveau): "};

// Throws the held exception again, since only a catch can tell what it is. `error` must hold one:
// rethrowing a null pointer is undefined.
QString error_of(const std::exception_ptr& error, Language lng) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return error_text(e, lng);
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace

std::vector<QString> catalogues_to_search(Session& session, bool every) {
    OpenCatalogue& oc = session.catalogue();
    // Empty when no catalogue is open; without `every` the result is then an empty list.
    const QString open = oc.isOpen() ? oc.catalogue().path() : QString();
    std::vector<QString> out;
    if (every) {
        for (const SearchPlace& p : every_catalogue(session.settings(), open))
            out.push_back(p.path);
    } else if (!open.isEmpty()) {
        out.push_back(open);
    }
    return out;
}

QStringList not_searched_lines(const std::vector<SkippedPlace>& skipped, Language lng) {
    QStringList lines;
    for (const SkippedPlace& s : skipped)
        lines << words(kSkipped, lng) + error_of(s.error, lng);
    return lines;
}

QStringList unentered_lines(const std::vector<UnenteredRecords>& unentered,
                            const std::vector<QString>& places, Language lng) {
    QStringList lines;
    for (const UnenteredRecords& u : unentered)
        lines << words(kUnentered, lng).arg(QFileInfo(places[static_cast<std::size_t>(u.place)]).fileName()) +
                     QStringList(u.numbers.begin(), u.numbers.end()).join(QStringLiteral(", "));
    return lines;
}

} // namespace ktb
