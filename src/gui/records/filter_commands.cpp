/*
 * Binds four menu items to handlers that work over many records and owns the path from a click to
 * the catalogue's bulk runs. Each handler asks the session for the open catalogue when it is
 * clicked, so no reference to it is kept between clicks. Count and Round feed the main window's
 * gauge through a Progress object whose scope ends before the message or the view that follows.
 */
#include "gui/records/filter_commands.h"

#include "core/base/integer.h"
#include "core/records/bulk_runs.h"
#include "gui/records/filter_dialog.h"
#include "gui/session/session.h"
#include "gui/session/window_port.h"
#include "gui/toolkit/progress.h"

#include <QWidget>
#include <limits>

namespace ktb {

FilterCommands::FilterCommands(Session& session, WindowPort& window)
    : session_(session), window_(window), frm_filter_(new TFrm_filter(session, window.window())) {
    // The menu keeps lambdas that hold this object's address, so it must live as long as the menu
    // can call them.
    window.on_menu("Mnu_define", [this] { Mnu_defineClick(); });
    window.on_menu("mnu_all", [this] { mnu_allClick(); });
    window.on_menu("mnu_count", [this] { mnu_countClick(); });
    window.on_menu("mnu_round", [this] { mnu_roundClick(); });
}

void FilterCommands::Mnu_defineClick() {
    frm_filter_->move(window_.window().pos() + QPoint(20, 20));
    session_.dialogs().showModal(*frm_filter_);
}

void FilterCommands::mnu_allClick() {
    session_.catalogue().open_full_view(true);
}

void FilterCommands::mnu_countClick() {
    OpenCatalogue& oc = session_.catalogue();
    // Declared outside the gauge's block because the message below still needs both counts.
    CountResult totals;
    {
        Progress progress(window_.gauge());
        totals = count_records(oc.cursor(), oc.catalogue(), [&progress](std::int64_t v) { progress.set(v); });
    }
    const CountWords words{session_.msg(Msg::items), session_.msg(Msg::capacity),
                           session_.msg(Msg::available)};
    session_.dialogs().message(count_text(words, totals.view, totals.all), Icon::Information, Buttons::Ok);
}

void FilterCommands::mnu_roundClick() {
    QString text = QString::number(session_.settings().current().cfg_round);
    if (!session_.dialogs().queryBox(session_.msg(Msg::round_caption), session_.msg(Msg::round_prompt), text))
        return;
    // Empty text and 0 both end the command before a record is touched. A negative number such as
    // -512 passes both tests and reaches round_available.
    if (text.isEmpty()) return;
    // The threshold is used for this run only; the catalogue's setting stays. Any 64-bit value, as DSP is.
    const std::int64_t threshold = require_integer(text, std::numeric_limits<std::int64_t>::min(),
                                                   std::numeric_limits<std::int64_t>::max());
    if (threshold == 0) return;
    OpenCatalogue& oc = session_.catalogue();
    {
        Progress progress(window_.gauge());
        round_available(oc.catalogue(), threshold,
                        [&progress](std::int64_t done, std::int64_t total) { progress.step(done, total); });
    }
    // Round works on the whole catalogue, so it ends in the full view, whichever view it started from.
    oc.open_full_view(true);
}

} // namespace ktb
