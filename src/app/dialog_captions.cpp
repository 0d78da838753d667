/*
 * Puts the captions of one language on a dialog's widgets, found by object name, and builds push
 * buttons at fixed places.
 */
#include "app/dialog_captions.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace ktb {

namespace {
void set_text(QWidget& w, const QString& text) {
    if (auto* b = qobject_cast<QAbstractButton*>(&w)) {
        b->setText(text);
    } else if (auto* g = qobject_cast<QGroupBox*>(&w)) {
        g->setTitle(text);
    } else if (auto* l = qobject_cast<QLabel*>(&w)) {
        l->setText(text);
        l->adjustSize();
    } else {
        // Anything that is no button, group box or label, such as the form itself, shows its
        // caption as window title.
        w.setWindowTitle(text);
    }
}
} // namespace

void apply_captions(QWidget& form, std::span<const Caption> table, const QString& lng) {
    for (const Caption& c : table) {
        const char* t = text_in(c, lng);
        if (!t) continue;
        const QString name = QString::fromLatin1(c.component);
        // findChild looks only at descendants, so the form's own name has to be compared first.
        QWidget* w = form.objectName() == name ? &form : form.findChild<QWidget*>(name);
        if (w) set_text(*w, QString::fromUtf8(t));
    }
}

QPushButton* make_button(QWidget* parent, const char* name, const QString& caption, const QRect& place) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(place);
    // Push buttons in a dialog are auto-default unless told otherwise.
    b->setAutoDefault(false);
    return b;
}

} // namespace ktb
