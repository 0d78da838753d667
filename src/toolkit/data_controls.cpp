/*
 * Implements a one-line and a multi-line control, each showing one column of the current record. A
 * control attaches itself to its data source, which calls load() on every refresh and collects
 * storedText() from those whose changed() is true.
 */
#include "toolkit/data_controls.h"

#include "catalogue/record.h"

namespace ktb {

DBEdit::DBEdit(DataSource& source, int field, QWidget* parent)
    : QLineEdit(parent), source_(&source), field_(field) {
    if (field == BAS) setMaxLength(kBasLength);
    if (field == CAT) setMaxLength(kCatLength);
    setReadOnly(true);
    source.attach(this);
}

DBEdit::~DBEdit() {
    // The source may be destroyed before the control; the QPointer is null by then.
    if (source_) source_->detach(this);
}

void DBEdit::load(const QString& text, bool editable) {
    loaded_ = text;
    setText(text);
    // Shows the start of a text that is longer than the box.
    setCursorPosition(0);
    setReadOnly(!editable);
}

DBMemo::DBMemo(DataSource& source, int field, QWidget* parent)
    : QPlainTextEdit(parent), source_(&source), field_(field) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setReadOnly(true);
    source.attach(this);
}

DBMemo::~DBMemo() {
    if (source_) source_->detach(this);
}

void DBMemo::load(const QString& text, bool editable) {
    loaded_ = text;
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    setPlainText(shown);
    setReadOnly(!editable);
}

QString DBMemo::storedText() const {
    QString t = toPlainText();
    // Reverses the replacement done in load(): "a\r\nb" is shown as "a\nb" and comes back as
    // "a\r\nb".
    t.replace('\n', QStringLiteral("\r\n"));
    return t;
}

// Leaves loaded_ alone, so changed() sees the new text and updateRecord() passes it on.
void DBMemo::setStoredText(const QString& text) {
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    setPlainText(shown);
}

} // namespace ktb
