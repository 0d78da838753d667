#include "gui/findall/show_found.h"

#include "core/base/text_fold.h"
#include "core/texts/localized_error.h"
#include "gui/session/session.h"
#include "gui/session/window_port.h"

#include <QFileInfo>
#include <QWidget>

namespace ktb {

namespace {

// The words of this command, in English and in French.
constexpr const char* kEditing[] = {
    "A record is being edited: save it or cancel its changes on the navigator, then show the match again.",
    "Un enregistrement est en cours de modification: l'enregistrer ou annuler ses changements avec le "
    "navigateur, puis afficher à nouveau la correspondance."};
constexpr const char* kGone[] = {
    "This record is no longer in the catalogue; search again to see what it holds now: ",
    "Cet enregistrement n'est plus dans le catalogue; relancer la recherche pour voir ce qu'il contient: "};

QString words(const char* const (&w)[2], Language lng) {
    return QString::fromUtf8(w[lng == Language::French ? 1 : 0]);
}

bool same_file(const QString& a, const QString& b) {
    const QFileInfo fa(a), fb(b);
    const QString ca = fa.canonicalFilePath(), cb = fb.canonicalFilePath();
    return !ca.isEmpty() && !cb.isEmpty() ? ca == cb : fa.absoluteFilePath() == fb.absoluteFilePath();
}

bool is_open(OpenCatalogue& oc, const QString& path) {
    return oc.isOpen() && same_file(oc.catalogue().path(), path);
}

// The record's place in the view shown; -1 when the view does not hold it.
int position(const Query& q, std::int64_t id) {
    if (!q.active()) return -1;
    for (int i = 0; i < q.recordCount(); ++i)
        if (q.row(i).id == id) return i;
    return -1;
}

} // namespace

bool open_place(Session& session, WindowPort& window, const SearchPlace& place) {
    OpenCatalogue& oc = session.catalogue();
    if (is_open(oc, place.path)) return true;
    if (oc.single()) {
        session.dialogs().message(words(kEditing, session.language()), Icon::Warning, Buttons::Ok);
        return false;
    }
    window.open_catalogue(place.path);
    return is_open(oc, place.path);
}

void show_found(Session& session, WindowPort& window, const SearchPlace& place, const FoundRow& found,
                const QString& searched) {
    OpenCatalogue& oc = session.catalogue();
    // While a record is edited, the commands that would leave it are locked; a match waits too.
    if (oc.single()) {
        session.dialogs().message(words(kEditing, session.language()), Icon::Warning, Buttons::Ok);
        return;
    }
    if (!is_open(oc, place.path)) {
        window.open_catalogue(place.path);
        if (!is_open(oc, place.path)) return; // refused, and the person was told why
    }
    // Deleted since the search, here or in another program: said so, and the view stays as it is.
    if (!oc.catalogue().stored(found.id)) {
        session.dialogs().message(words(kGone, session.language()) + found.number, Icon::Warning,
                                  Buttons::Ok);
        return;
    }
    Query& q = oc.cursor();
    int at = position(q, found.id);
    if (at < 0 && !(q.active() && q.kind() == ViewKind::FullOrdered)) {
        oc.open_full_view(true);
        at = position(q, found.id);
    }
    if (at < 0) throw LocalizedError(Msg::record_deleted, oc.catalogue().path());
    q.moveTo(at);
    QWidget& main = window.window();
    main.raise();
    main.activateWindow();
    if (found.field != DSC) return;
    const qsizetype column = fold_upper_ascii(found.text).indexOf(fold_upper_ascii(searched));
    window.show_contents_match(found.line, std::max<qsizetype>(column, 0), searched.size());
}

} // namespace ktb
