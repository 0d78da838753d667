/*
 * Puts texts on components of different kinds and builds labels and buttons ready to receive them.
 * apply_captions walks a caption table, finds each component by its object name and hands it to
 * set_caption, which picks the setter by the component's type. Layouts are settled once, after the
 * whole table.
 */
#include "gui/toolkit/captions.h"

#include "gui/toolkit/designed_layout.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <algorithm>

namespace ktb {

void set_caption(QObject& component, const QString& text) {
    // The specific types are tried before QWidget: menus, buttons, group boxes and labels are
    // widgets too and would otherwise get a window title nobody sees.
    if (auto* m = qobject_cast<QMenu*>(&component)) {
        m->setTitle(text);
    } else if (auto* a = qobject_cast<QAction*>(&component)) {
        a->setText(text);
    } else if (auto* b = qobject_cast<QAbstractButton*>(&component)) {
        b->setText(text);
    } else if (auto* g = qobject_cast<QGroupBox*>(&component)) {
        g->setTitle(text);
    } else if (auto* l = qobject_cast<QLabel*>(&component)) {
        l->setText(text);
        // A wrapping label keeps its width and grows in height; any other fits its text.
        if (l->wordWrap())
            l->resize(l->width(), std::max(l->height(), l->heightForWidth(l->width())));
        else
            l->adjustSize();
    } else if (auto* w = qobject_cast<QWidget*>(&component)) {
        w->setWindowTitle(text);
    }
}

void apply_captions(QObject& form, std::span<const Caption> table, Language lng) {
    for (const Caption& c : table) {
        const char* t = caption_in(c, lng);
        if (!t) continue;
        const QString name = QString::fromLatin1(c.component);
        // findChild searches only below the form, so the form's own name is compared first.
        QObject* o = form.objectName() == name ? &form : form.findChild<QObject*>(name);
        if (o) set_caption(*o, QString::fromUtf8(t));
    }
    // Longer or shorter texts move what stands beside them now, not at the next pass of the event loop.
    if (auto* w = qobject_cast<QWidget*>(&form)) settle_layouts(*w);
}

QLabel* make_label(QWidget* parent, const char* name, const QString& caption, QWidget* buddy,
                   const std::optional<QPoint>& place) {
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    if (buddy) l->setBuddy(buddy);
    if (place) {
        l->move(*place);
        l->adjustSize();
    }
    return l;
}

QPushButton* make_button(QWidget* parent, const char* name, const QString& caption, const QRect& place) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(place);
    // Push buttons in a QDialog are auto-default, so Enter in an edit field could otherwise click
    // one.
    b->setAutoDefault(false);
    return b;
}

} // namespace ktb
