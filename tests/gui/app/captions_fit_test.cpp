// Every label, button and field shows its whole text in both languages (a field or a drive box too narrow for
// it holds it in its tooltip), every window is wide enough for its title, nothing runs over anything else,
// under the desktop's font and under a larger one, and the room a person gives a window goes to its contents.
// Everything is measured from the widgets' places and the metrics of the font each one uses.
#include "gui/browse/browse_commands.h"
#include "gui/browse/browse_window.h"
#include "gui/copies/copies_commands.h"
#include "gui/copies/duplicates_window.h"
#include "gui/copies/folder_copies_window.h"
#include "gui/findall/findall_commands.h"
#include "gui/findall/findall_window.h"
#include "gui/records/filter_dialog.h"
#include "gui/records/missing_numbers_dialog.h"
#include "gui/scan/scan_dialog.h"
#include "gui/settings/settings_dialog.h"
#include "gui/verify/verify_dialog.h"
#include "support/harness.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTest>

namespace ktb::test {
namespace {

QString shown(QString caption) {
    return caption.remove(QRegularExpression(QStringLiteral("&(?!&)")));
}

// The labels that show a file's path: the path may run past the window's edge.
bool shows_a_path(const QWidget& w) {
    return w.objectName() == QLatin1String("lbl_wfile") || w.objectName() == QLatin1String("lbl_file");
}

// The places that hold controls: the window's client area and its group frames.
QList<QWidget*> containers(QWidget& form) {
    QWidget* client = &form;
    if (auto* main = qobject_cast<QMainWindow*>(&form)) client = main->centralWidget();
    QList<QWidget*> out{client};
    for (QGroupBox* g : form.findChildren<QGroupBox*>())
        out << g;
    return out;
}

// The room the text of a field has inside its frame and its margins.
int text_room(const QLineEdit& e) {
    QStyleOptionFrame opt;
    opt.initFrom(&e);
    opt.lineWidth = e.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, &e);
    const QMargins m = e.textMargins();
    return e.style()->subElementRect(QStyle::SE_LineEditContents, &opt, &e).width() - m.left() - m.right() -
           4; // the field's own margin of two on either side
}

int text_room(const QComboBox& c) {
    QStyleOptionComboBox opt;
    opt.initFrom(&c);
    opt.editable = c.isEditable();
    opt.currentText = c.currentText();
    return c.style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, &c).width();
}

// What a window shows that does not fit: each entry names the component and how.
QStringList misfits(QWidget& form) {
    QStringList out;
    // The title bar shows the title whole beside the window manager's icon and at least three buttons, each
    // about as wide as the bar is tall, in a bold face for title bars that use one.
    if (form.isWindow()) {
        QFont bold = form.font();
        bold.setBold(true);
        const QFontMetrics fm(bold);
        if (fm.horizontalAdvance(form.windowTitle()) + 4 * fm.height() > form.width())
            out << form.objectName() + QStringLiteral(": title wider than the window");
    }
    for (QLabel* l : form.findChildren<QLabel*>()) {
        if (l->text().isEmpty() || l->objectName().isEmpty()) continue;
        const QFontMetrics fm(l->font());
        const QString name = l->objectName();
        if (l->wordWrap()) {
            if (l->heightForWidth(l->width()) > l->height())
                out << name + QStringLiteral(": wrapped text taller than the label");
        } else if (fm.horizontalAdvance(shown(l->text())) > l->width()) {
            out << name + QStringLiteral(": text wider than the label");
        }
        if (!l->wordWrap() && fm.height() > l->height())
            out << name + QStringLiteral(": text taller than the label");
    }
    for (QAbstractButton* b : form.findChildren<QAbstractButton*>()) {
        if (b->text().isEmpty() || b->objectName().isEmpty()) continue;
        // A button needs its text plus its own margins, indicator or frame: its size hint says how much.
        if (b->sizeHint().width() > b->width())
            out << b->objectName() + QStringLiteral(": caption wider than the button");
        if (b->fontMetrics().height() > b->height())
            out << b->objectName() + QStringLiteral(": caption taller than the button");
    }
    // A field shows a line of its text inside its frame.
    QList<QWidget*> fields;
    for (QLineEdit* e : form.findChildren<QLineEdit*>())
        if (!qobject_cast<QComboBox*>(e->parentWidget())) fields << e;
    for (QComboBox* c : form.findChildren<QComboBox*>())
        fields << c;
    for (QWidget* f : fields) {
        const int frame = f->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, f);
        if (f->fontMetrics().height() + 2 * frame > f->height())
            out << f->objectName() + QStringLiteral(": text taller than the field");
        auto* e = qobject_cast<QLineEdit*>(f);
        auto* c = qobject_cast<QComboBox*>(f);
        const QString text = e ? e->text() : c->currentText();
        if (f->fontMetrics().horizontalAdvance(text) > (e ? text_room(*e) : text_room(*c)) &&
            f->toolTip() != text)
            out << f->objectName() + QStringLiteral(": text wider than the field, and not in its tooltip");
    }
    // No control runs over another or past the edge of what holds it.
    for (QWidget* box : containers(form)) {
        QList<QWidget*> inside;
        for (QObject* o : box->children())
            if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow() && !w->objectName().isEmpty())
                inside << w;
        for (qsizetype i = 0; i < inside.size(); ++i) {
            if (!shows_a_path(*inside[i]) && !box->rect().contains(inside[i]->geometry()))
                out << inside[i]->objectName() + QStringLiteral(": past the edge of ") + box->objectName();
            for (qsizetype j = i + 1; j < inside.size(); ++j)
                if (inside[i]->geometry().intersects(inside[j]->geometry()))
                    out << inside[i]->objectName() + QStringLiteral(" runs over ") + inside[j]->objectName();
        }
        // A label's text ends before the field it names, on its row.
        for (QObject* o : box->children()) {
            auto* l = qobject_cast<QLabel*>(o);
            QWidget* buddy = l ? l->buddy() : nullptr;
            if (!buddy || buddy->parentWidget() != box || l->wordWrap()) continue;
            const QRect lr = l->geometry(), br = buddy->geometry();
            const int text_right = lr.left() + QFontMetrics(l->font()).horizontalAdvance(shown(l->text()));
            if (lr.top() < br.bottom() && br.top() < lr.bottom() && br.left() > lr.left() &&
                text_right > br.left())
                out << l->objectName() + QStringLiteral(": text runs over ") + buddy->objectName();
        }
    }
    return out;
}

void expectEverythingFits(const char* font) {
    Harness h;
    const QString path = h.openNew(QStringLiteral("disks.db"), {});
    for (const char* lng : {"mnu_us", "mnu_fr", "mnu_us"}) {
        h.trigger(lng);
        for (QWidget* w : h.windows())
            EXPECT_EQ(misfits(*w), QStringList())
                << font << " " << lng << " " << w->objectName().toStdString();
    }
}

TEST(CaptionsFit, EveryCaptionShowsWholeInBothLanguages) {
    expectEverythingFits("the desktop's font");
}

TEST(CaptionsFit, EveryCaptionShowsWholeUnderALargerFont) {
    const AppFont larger(13);
    expectEverythingFits("13 pt");
}

// The scan dialog as it shows: its title ends with the record's number, its drive box stands on a volume
// whose name is longer than the box.
void expectTheScanDialogFits(const char* font) {
    Harness h;
    h.openNew(QStringLiteral("disks.db"), numbered({2147483647}));
    const std::vector<Volume> volumes{{"/media/me/CARD", "CARD", true},
                                      {"/", "The system's own volume, with a long name", false}};
    h.program().scan.dialog().set_volume_system(
        VolumeSystem{[volumes] { return volumes; }, [](const QString&) { return VolumeSpace{}; }});
    for (const char* lng : {"mnu_us", "mnu_fr"}) {
        h.trigger(lng);
        for (const char* command : {"mnu_scan", "mnu_calc"}) {
            h.dialogs().expectModal(QStringLiteral("frm_ktbrss"), [&](QDialog& d) {
                EXPECT_EQ(misfits(d), QStringList()) << font << " " << lng << " " << command;
                click(d, "cnd_cancel");
            });
            h.trigger(command);
            h.expectScriptDone(command);
        }
    }
}

TEST(CaptionsFit, TheScanDialogShowsItsTitleAndItsVolumeWhole) {
    expectTheScanDialogFits("the desktop's font");
    const AppFont larger(13);
    expectTheScanDialogFits("13 pt");
}

// The geometry of each named control of a window.
std::map<QString, QRect> places(QWidget& form) {
    std::map<QString, QRect> out;
    for (QWidget* box : containers(form))
        for (QObject* o : box->children())
            if (auto* w = qobject_cast<QWidget*>(o); w && !w->objectName().isEmpty())
                out[w->objectName()] = w->geometry();
    return out;
}

// Enlarges a shown window by `more` and returns its places before and after.
std::pair<std::map<QString, QRect>, std::map<QString, QRect>> enlarge(QWidget& w, QSize more) {
    w.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
    const auto before = places(w);
    w.resize(w.size() + more);
    QApplication::processEvents();
    return {before, places(w)};
}

void expectRoomGoesToTheContents(const char* font) {
    Harness h;
    h.openNew(QStringLiteral("disks.db"), {rec(1, QStringLiteral("disk"))});
    const QSize more(700, 400);

    // The main window: the contents take all the room, what is below them follows the bottom edge, the rest
    // stays in its place.
    const auto [main_before, main_after] = enlarge(h.main(), more);
    for (const auto& [name, was] : main_before) {
        const QRect now = main_after.at(name);
        QRect expected = was;
        if (name == QLatin1String("DBM_dsc"))
            expected.adjust(0, 0, more.width(), more.height());
        else if (name == QLatin1String("lbl_nav") || name == QLatin1String("DBn_file") ||
                 name == QLatin1String("gge_process"))
            expected.translate(0, more.height());
        else if (name == QLatin1String("DBE_sel")) // never shown
            continue;
        EXPECT_EQ(now, expected) << font << " " << name.toStdString();
    }
    EXPECT_EQ(misfits(h.main()), QStringList()) << font;

    // Verify: the two result lists share the width and take the height; the check boxes stay under them and
    // the buttons at the right edge.
    QWidget& verify = h.program().verify.dialog();
    for (const char* name : {"lst_match", "lst_fail", "chk_match", "chk_fail"})
        verify.findChild<QWidget*>(QString::fromLatin1(name))->show();
    // Named apart, not bound: clang 14 cannot capture a structured binding.
    const auto sizes = enlarge(verify, more);
    const auto& before = sizes.first;
    const auto& after = sizes.second;
    auto grown = [&](const char* name) {
        const QString n = QString::fromLatin1(name);
        return after.at(n).size() - before.at(n).size();
    };
    EXPECT_EQ(grown("lst_match").width() + grown("lst_fail").width(), more.width()) << font;
    EXPECT_GT(grown("lst_match").width(), 0) << font;
    EXPECT_GT(grown("lst_fail").width(), 0) << font;
    for (const char* name : {"lst_match", "lst_fail", "fil_exist"})
        EXPECT_EQ(grown(name).height(), more.height()) << font << " " << name;
    for (const char* name : {"chk_match", "chk_fail"}) {
        const QString n = QString::fromLatin1(name);
        EXPECT_EQ(after.at(n).top() - before.at(n).top(), more.height()) << font << " " << name;
    }
    for (const char* name : {"cmd_go", "cmd_print", "cmd_return"}) {
        const QString n = QString::fromLatin1(name);
        EXPECT_EQ(after.at(n), before.at(n).translated(more.width(), 0)) << font << " " << name;
    }
    EXPECT_EQ(misfits(verify), QStringList()) << font;
    verify.hide();

    // Browse: the media take the width, the panes share it and the height; the buttons follow the corner. At
    // the size it comes in, and on a screen of 1366 by 768, everything shows whole.
    Tfrm_browse& browse = h.program().browse.window();
    browse.present();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&browse));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !browse.reading(); }, 20000)) << font;
    QApplication::processEvents();
    EXPECT_EQ(misfits(browse), QStringList()) << font;
    const auto geometry = [&](const char* name) {
        QWidget* w = browse.findChild<QWidget*>(QString::fromLatin1(name));
        return QRect(w->mapTo(&browse, QPoint(0, 0)), w->size());
    };
    const char* const grown_ones[] = {"tbl_media", "tre_folders", "tbl_files", "pic_usage", "cmd_close"};
    std::map<std::string, QRect> was;
    for (const char* name : grown_ones)
        was[name] = geometry(name);
    browse.resize(browse.size() + more);
    QApplication::processEvents();
    EXPECT_EQ(geometry("tbl_media").width() - was["tbl_media"].width(), more.width()) << font;
    int panes = 0;
    for (const char* name : {"tre_folders", "tbl_files", "pic_usage"}) {
        EXPECT_GT(geometry(name).width(), was[name].width()) << font << " " << name;
        EXPECT_GT(geometry(name).height(), was[name].height()) << font << " " << name;
        panes += geometry(name).width() - was[name].width();
    }
    EXPECT_GE(panes, more.width() - 4) << font;
    EXPECT_EQ(geometry("cmd_close"), was["cmd_close"].translated(more.width(), more.height())) << font;
    browse.resize(1366, 768 - 80);
    // Once the reading ends its line leaves the status, and the layout has taken the text it settles on.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !browse.reading(); }, 20000)) << font;
    QApplication::processEvents();
    EXPECT_EQ(misfits(browse), QStringList()) << font << " 1366 x 768";
    browse.hide();
}

TEST(WindowsGrow, TheRoomGoesToTheContentsAndTheLists) {
    expectRoomGoesToTheContents("the desktop's font");
}

TEST(WindowsGrow, TheRoomGoesToTheContentsAndTheListsUnderALargerFont) {
    const AppFont larger(13);
    expectRoomGoesToTheContents("13 pt");
}

} // namespace
} // namespace ktb::test
