/*
 * Builds the filter dialog, turns its boxes into a FilterCriteria and runs the filter over the
 * open catalogue. OK reads every box first, runs the filter under a progress gauge, then asks the
 * open catalogue for the selection view. The dialog does not close there: the viewChanged handler
 * closes it once the cursor is active on a selection or a single record. The boxes are given their
 * starting values only in the constructor, so what was typed lasts as long as the dialog object.
 */
#include "gui/records/filter_dialog.h"

#include "core/base/integer.h"
#include "core/records/bulk_runs.h"
#include "core/texts/localized_error.h"
#include "gui/session/session.h"
#include "gui/toolkit/captions.h"
#include "gui/toolkit/designed_layout.h"
#include "gui/toolkit/gauge.h"
#include "gui/toolkit/progress.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <limits>

namespace ktb {

namespace {

// The first string of a row is the name design() looks up and the widget is given, so the two
// change together. An ampersand marks the access key; number() strips it before quoting a label in
// an error.
constexpr Caption kCaptions[] = {
    {"Frm_filter", "Define a selection of data", "Sélection partielle des données",
     "Define a selection of data"},
    {"lbl_fnum", "&Number, from... to", "&Numéro, de... à", "&Number, from... to"},
    {"lbl_fbas", "&Files field, contains...", "&Fichiers...", "&Files field, contains..."},
    {"lbl_fcat", "Files &types, contains...", "&Type...", "Files &types, contains..."},
    {"lbl_fcap", "Ca&pacity, from... to", "Ca&pacité, de... à", "Ca&pacity, from... to"},
    {"lbl_fdsp", "&Available, from...to", "Disponi&ble, de... à", "&Available, from...to"},
    {"lbl_dsc", "Files list, contain&s", "Liste de fichiers, c&ontient", "Files list, contain&s"},
    {"cmd_oke", "&OK", "&Valider", "&OK"},
    {"cmd_can", "&Cancel", "&Annuler", "&Cancel"},
};

constexpr int kEditHeight = 21;

QString design(const char* name) {
    return design_caption(kCaptions, name);
}

} // namespace

// The boxes are made before the labels because each label takes its box as buddy, and the member
// pointer must be set by then.
TFrm_filter::TFrm_filter(Session& session, QWidget& parent) : QDialog(&parent), session_(session) {
    setObjectName(QStringLiteral("Frm_filter"));
    setModal(true);
    resize(503, 323);
    setWindowTitle(design("Frm_filter"));

    auto edit = [this](const char* name, const QString& start, int left, int top, int width) {
        auto* e = new QLineEdit(start, this);
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(left, top, width, kEditHeight);
        e->setCursorPosition(0); // a long number shows its first digits
        return e;
    };
    // A default FilterCriteria supplies the starting bounds, so the boxes and the filter draw on
    // one set of defaults instead of two that could drift apart.
    const FilterCriteria start;
    const auto number = [](std::int64_t v) { return QString::number(v); };
    auto label = [this](const char* name, int left, int top, QWidget* buddy) {
        return make_label(this, name, design(name), buddy, QPoint(left, top));
    };
    txt_fnum_vo_ = edit("txt_fnum_vo", number(start.num_lo), 180, 32, 73);
    txt_fnum_bi_ = edit("txt_fnum_bi", number(start.num_hi), 288, 32, 89);
    txt_fbas_ = edit("txt_fbas", QString(), 180, 72, 200);
    txt_fcat_ = edit("txt_fcat", QString(), 180, 110, 97);
    txt_fcap_vo_ = edit("txt_fcap_vo", number(start.cap_lo), 180, 152, 121);
    txt_fcap_bi_ = edit("txt_fcap_bi", number(start.cap_hi), 320, 152, 121);
    txt_fdsp_vo_ = edit("txt_fdsp_vo", number(start.dsp_lo), 180, 190, 121);
    txt_fdsp_bi_ = edit("txt_fdsp_bi", number(start.dsp_hi), 320, 190, 121);
    txt_fdsc_ = edit("txt_fdsc", QString(), 180, 237, 121);
    lbl_fnum_ = label("lbl_fnum", 20, 32, txt_fnum_vo_);
    lbl_fbas_ = label("lbl_fbas", 20, 72, txt_fbas_);
    lbl_fcat_ = label("lbl_fcat", 20, 112, txt_fcat_);
    lbl_fcap_ = label("lbl_fcap", 20, 152, txt_fcap_vo_);
    lbl_fdsp_ = label("lbl_fdsp", 20, 192, txt_fdsp_vo_);
    lbl_dsc_ = label("lbl_dsc", 20, 240, txt_fdsc_);

    gge_process_ = new ProgressGauge(this);
    gge_process_->setObjectName(QStringLiteral("gge_process"));
    gge_process_->setGeometry(184, 264, 257, 25);
    gge_process_->hide();

    cmd_oke_ = make_button(this, "cmd_oke", design("cmd_oke"), {400, 24, 89, 33});
    cmd_can_ = make_button(this, "cmd_can", design("cmd_can"), {400, 72, 89, 33});

    auto* layout = new DesignedLayout(*this, {503, 323});
    // Capacity and available space are 64-bit: their boxes show the widest such number whole, as the upper
    // bounds start with the largest.
    for (QLineEdit* box : {txt_fcap_vo_, txt_fcap_bi_, txt_fdsp_vo_, txt_fdsp_bi_})
        layout->holds(box, QString::number(std::numeric_limits<std::int64_t>::min()));

    // setTabOrder links two widgets at a time, so the loop starts at 1: the 11 entries take 10
    // calls, the last one linking cmd_can_ to txt_fbas_. That box is therefore reached after the
    // buttons, although it stands in the second row.
    QWidget* const order[] = {txt_fnum_vo_, txt_fnum_bi_, txt_fcat_, txt_fcap_vo_, txt_fcap_bi_, txt_fdsp_vo_,
                              txt_fdsp_bi_, txt_fdsc_,    cmd_oke_,  cmd_can_,     txt_fbas_};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // cmd_okeClick throws through number() when a box holds no integer, and Qt does not support
    // exceptions that leave a slot: keep these connections guarded.
    connect_guarded(session_.guard(), cmd_oke_, &QPushButton::clicked, this, &TFrm_filter::cmd_okeClick);
    connect_guarded(session_.guard(), cmd_can_, &QPushButton::clicked, this, &TFrm_filter::cmd_canClick);
    // The signal connected below tells only of later changes, so the current language is applied
    // once by hand.
    set_captions(session_.language());
    connect_guarded(session_.guard(), &session_, &Session::languageChanged, this, &TFrm_filter::set_captions);
    // The selection and the single record are shown in the main window, which the dialog would hide.
    connect_guarded(session_.guard(), &session_.catalogue(), &OpenCatalogue::viewChanged, this, [this] {
        // An inactive cursor or a full view leaves the dialog open. Views opened by other commands
        // also arrive here, for example a record opened for editing; close_filter_dialog() then
        // does nothing, as the dialog is hidden.
        const Query& q = session_.catalogue().cursor();
        if (q.active() && (q.kind() == ViewKind::Selection || q.kind() == ViewKind::Single))
            close_filter_dialog();
    });
}

void TFrm_filter::set_captions(Language lng) {
    apply_captions(*this, kCaptions, lng);
}

// The same dialog object is shown again and again and would otherwise keep the focus where the
// last use left it.
void TFrm_filter::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    txt_fnum_vo_->setFocus(); // the first control of the tab order
}

void TFrm_filter::close_filter_dialog() {
    if (isVisible()) done(QDialog::Accepted);
}

// Gives the box's value or throws, so criteria() stops at the first box in error, in its own
// reading order.
std::int64_t TFrm_filter::number(QLineEdit* box, const QLabel* label) const {
    // Any 64-bit value: capacities and available space are stored in 64 bits, and a wide range in the number
    // boxes simply selects every record.
    if (const auto v = parse_integer(box->text(), std::numeric_limits<std::int64_t>::min(),
                                     std::numeric_limits<std::int64_t>::max()))
        return *v;
    // The focus and the selection are set before the throw, so the next key typed replaces the
    // wrong text.
    box->setFocus();
    box->selectAll();
    // With 12a in either capacity box, the English text reads '12a' (Capacity, from... to): both
    // bounds share one label. The two-argument arg() fills both places in one pass, so a typed %2
    // is quoted as it stands.
    throw LocalizedError(Msg::not_integer,
                         QStringLiteral("'%1' (%2)").arg(box->text(), QString(label->text()).remove(u'&')));
}

FilterCriteria TFrm_filter::criteria() const {
    FilterCriteria c;
    c.num_lo = number(txt_fnum_vo_, lbl_fnum_);
    c.num_hi = number(txt_fnum_bi_, lbl_fnum_);
    c.bas = txt_fbas_->text();
    c.cat = txt_fcat_->text();
    c.cap_lo = number(txt_fcap_vo_, lbl_fcap_);
    c.cap_hi = number(txt_fcap_bi_, lbl_fcap_);
    c.dsp_lo = number(txt_fdsp_vo_, lbl_fdsp_);
    c.dsp_hi = number(txt_fdsp_bi_, lbl_fdsp_);
    c.dsc = txt_fdsc_->text();
    return c;
}

void TFrm_filter::cmd_okeClick() {
    // Every box is read before anything changes: a number box in error leaves the catalogue and the view as
    // they were.
    const FilterCriteria c = criteria();
    OpenCatalogue& oc = session_.catalogue();
    // Declared outside the block because the count is needed after the gauge's Progress has gone.
    std::int64_t selected = 0;
    {
        // The braces end the life of Progress before the message or the change of view below, and
        // it is destroyed as well when run_filter throws.
        Progress progress(*gge_process_);
        selected = run_filter(oc.catalogue(), c, [&progress](std::int64_t done, std::int64_t total) {
            progress.step(done, total);
        });
    }
    // An empty selection would only show a blank window: the person is told, and the criteria stay here.
    if (selected == 0) {
        session_.dialogs().message(session_.msg(Msg::no_match), Icon::Information, Buttons::Ok);
        return;
    }
    oc.open_selection_view();
}

} // namespace ktb
