#include "gui/toolkit/data_controls.h"

#include "core/base/text_lines.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <algorithm>
#include <optional>

namespace ktb {

namespace {

// Whether a text control takes a key that is also a shortcut of the window's menu: Copy when it has
// something to copy, Select All always; nullopt for any other key.
std::optional<bool> takes_shortcut(const QKeyEvent& key, bool has_selection) {
    if (key.matches(QKeySequence::Copy)) return has_selection;
    if (key.matches(QKeySequence::SelectAll)) return true;
    return std::nullopt;
}

} // namespace

DBEdit::DBEdit(DataSource& source, int field, int max_length, QWidget* parent)
    : QLineEdit(parent), source_(&source), field_(field), max_length_(max_length) {
    setReadOnly(true);
    source.attach(this);
}

DBEdit::~DBEdit() {
    if (source_) source_->detach(this);
}

bool DBEdit::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride)
        if (const auto take = takes_shortcut(*static_cast<QKeyEvent*>(event), hasSelectedText())) {
            event->setAccepted(*take);
            return true;
        }
    return QLineEdit::event(event);
}

void DBEdit::load(const QString& text, bool editable) {
    // A longer value stored by another tool is shown whole; only typing is held to the limit.
    constexpr int kNoLimit = 32767; // the edit's own default
    setMaxLength(max_length_ > 0 ? std::max<int>(max_length_, static_cast<int>(text.size())) : kNoLimit);
    setText(text);
    setModified(false);
    setCursorPosition(0);
    setReadOnly(!editable);
}

namespace {

// The text one line per line, each line end a LF; a line longer than the memo shows is cut.
QString shown_lines(const QString& text, bool& cut) {
    QString out;
    out.reserve(text.size());
    cut = false;
    const std::u16string_view utf16(reinterpret_cast<const char16_t*>(text.utf16()),
                                    static_cast<std::size_t>(text.size()));
    split_lines(utf16, [&](std::u16string_view line, bool ended) {
        const QStringView shown(line.data(), static_cast<qsizetype>(line.size()));
        if (shown.size() <= DBMemo::kLongestShownLine) {
            out += shown;
        } else {
            out += shown.first(DBMemo::kLongestShownLine);
            out += QChar(0x2026); // the rest of the line is not shown
            cut = true;
        }
        if (ended) out += u'\n';
    });
    return out;
}

} // namespace

DBMemo::DBMemo(DataSource& source, int field, QWidget* parent)
    : QPlainTextEdit(parent), source_(&source), field_(field) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabChangesFocus(true);
    setReadOnly(true);
    source.attach(this);
}

DBMemo::~DBMemo() {
    if (source_) source_->detach(this);
}

void DBMemo::load(const QString& text, bool editable) {
    setPlainText(shown_lines(text, cut_));
    // Kept as the document gives it back, which turns some characters (a line separator, a no-break space)
    // into others: only the person's typing counts as a change.
    shown_ = toPlainText();
    setReadOnly(!editable || cut_);
}

QString DBMemo::storedText() const {
    QString t = toPlainText();
    t.replace(u'\n', QStringLiteral("\r\n"));
    return t;
}

bool DBMemo::changed() const {
    return !cut_ && toPlainText() != shown_;
}

bool DBMemo::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride)
        if (const auto take = takes_shortcut(*static_cast<QKeyEvent*>(event), textCursor().hasSelection())) {
            event->setAccepted(*take);
            return true;
        }
    return QPlainTextEdit::event(event);
}

void DBMemo::show_match(std::int64_t line, qsizetype column, qsizetype length) {
    if (line < 0 || line >= document()->blockCount()) return;
    const QTextBlock block = document()->findBlockByNumber(static_cast<int>(line));
    // A line cut for showing ends sooner than the stored one.
    const auto place = [&block](qsizetype at) {
        return block.position() + static_cast<int>(std::clamp<qsizetype>(at, 0, block.length() - 1));
    };
    // The end of the match is brought into view, then its start, in the middle of the memo's height.
    QTextCursor c(block);
    c.setPosition(place(column + length));
    setTextCursor(c);
    c.setPosition(place(column));
    setTextCursor(c);
    centerCursor();
    // The whole line is selected where the view now stands.
    const int h = horizontalScrollBar()->value(), v = verticalScrollBar()->value();
    c.setPosition(block.position());
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    setTextCursor(c);
    horizontalScrollBar()->setValue(h);
    verticalScrollBar()->setValue(v);
}

void DBMemo::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Tab && event->modifiers() == Qt::ControlModifier && !isReadOnly()) {
        insertPlainText(QStringLiteral("\t"));
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void DBMemo::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    // Entered through its label, the memo selects its text as an edit field does.
    if (event->reason() == Qt::ShortcutFocusReason) selectAll();
}

} // namespace ktb
