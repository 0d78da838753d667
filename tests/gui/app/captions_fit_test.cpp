// Every label and button shows its whole caption in both languages, and no label runs over its field.
#include "gui/records/seekn_dialog.h"
#include "gui/scan/ktbrss_dialog.h"
#include "gui/settings/config_dialog.h"
#include "gui/verify/exist_dialog.h"
#include "support/harness.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace ktb::test {
namespace {

QString shown(QString caption) {
    return caption.remove(QRegularExpression(QStringLiteral("&(?!&)")));
}

// What a window shows that does not fit: each entry names the component and how.
QStringList misfits(QWidget& form) {
    QStringList out;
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
        // A field on the same row starts after the label's text ends.
        if (QWidget* buddy = l->buddy(); buddy && buddy->parentWidget() == l->parentWidget()) {
            const QRect lr = l->geometry(), br = buddy->geometry();
            const bool same_row = lr.top() < br.bottom() && br.top() < lr.bottom();
            const int text_right =
                lr.left() + (l->wordWrap() ? lr.width() : fm.horizontalAdvance(shown(l->text())));
            if (same_row && br.left() > lr.left() && text_right > br.left())
                out << name + QStringLiteral(": text runs over ") + buddy->objectName();
        }
    }
    for (QAbstractButton* b : form.findChildren<QAbstractButton*>()) {
        if (b->text().isEmpty() || b->objectName().isEmpty()) continue;
        // A button needs its text plus its own margins, indicator or frame: its size hint says how much.
        if (b->sizeHint().width() > b->width())
            out << b->objectName() + QStringLiteral(": caption wider than the button");
    }
    return out;
}

TEST(CaptionsFit, EveryCaptionShowsWholeInBothLanguages) {
    Harness h;
    const QString path = h.openNew(QStringLiteral("disks.db"), {});
    for (const char* lng : {"mnu_us", "mnu_fr"}) {
        h.trigger(lng);
        QWidget* windows[] = {&h.main(), &h.program().settings.dialog(), &h.program().records.seekn(),
                              &h.program().scan.dialog(), &h.program().verify.dialog()};
        for (QWidget* w : windows)
            EXPECT_EQ(misfits(*w), QStringList()) << lng << " " << w->objectName().toStdString();
    }
}

} // namespace
} // namespace ktb::test
