// ktb check: the checks that opening a catalogue makes, the engine's check of the whole file, and the search
// index held against the contents; with --repair, an index found missing or out of step is made anew.
#include "cli/commands.h"
#include "cli/index_progress.h"

#include "core/catalogue/engine_error.h"
#include "core/catalogue/search_index.h"

#include <QStringList>

namespace ktb::cli {

namespace {

QString q(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The opening checks find these faults in the file itself; the others keep it from being checked.
bool is_fault(Msg key) {
    return key == Msg::not_catalogue || key == Msg::damaged || key == Msg::newer_layout ||
           key == Msg::old_format;
}

} // namespace

int run_check(const Invocation& inv, Context& cx) {
    const QString path = path_of(inv.operands[0]);
    std::vector<QString> faults;
    std::unique_ptr<Catalogue> catalogue;
    bool index_fault = false;
    try {
        catalogue = open_catalogue(inv.operands[0]);
        // What Open reads next, then every page of the file.
        catalogue->rows(ViewKind::FullOrdered);
        auto st = catalogue->db().prepare("PRAGMA integrity_check");
        while (st.step())
            if (const std::string_view said = st.text(0); said != "ok")
                faults.push_back(EngineError(Msg::damaged, path, q(said)).text(cx.lng));
        st.reset();
        // The index of a sound file of this layout, held against its contents; an older file has none until
        // its first write.
        if (faults.empty() && catalogue->layout() >= kLayoutVersion) {
            QStringList missing;
            for (const std::string& part : search_index_faults(catalogue->db()))
                missing << q(part);
            if (!missing.isEmpty())
                faults.push_back(EngineError(Msg::index_missing, path, missing.join(u", ")).text(cx.lng));
            else if (!search_index_in_step(catalogue->db()))
                faults.push_back(EngineError(Msg::index_out_of_step, path).text(cx.lng));
            index_fault = !faults.empty();
        }
    } catch (const LocalizedError& e) {
        if (!is_fault(e.key())) throw;
        faults.push_back(e.text(cx.lng));
    }
    for (const QString& f : faults)
        cx.out.line(f);
    // Only an index at fault is mended: it is made from the contents, which are sound.
    if (index_fault && inv.has("--repair")) {
        cx.out.flush();
        catalogue->rebuild_search_index(index_progress(cx.lng));
        cx.out.line(LocalizedError(Msg::index_rebuilt, path).text(cx.lng));
        return kDone;
    }
    if (!faults.empty()) return kNothing;
    cx.out.line(LocalizedError(Msg::cli_sound, path).text(cx.lng));
    return kDone;
}

} // namespace ktb::cli
