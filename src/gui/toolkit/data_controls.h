#pragma once
// The data-aware edit and memo: read-only while browsing, editable while their record is in editing.
#include "gui/toolkit/data_source.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

namespace ktb {

class DBEdit : public QLineEdit, public DataControl {
    Q_OBJECT
public:
    // `max_length` limits what the person types; 0 for no limit.
    DBEdit(DataSource& source, int field, int max_length = 0, QWidget* parent = nullptr);
    ~DBEdit() override;
    int field() const override { return field_; }
    void load(const QString& text, bool editable) override;
    QString storedText() const override { return text(); }
    bool changed() const override { return isModified(); }

protected:
    bool event(QEvent* event) override;

private:
    QPointer<DataSource> source_;
    int field_;
    int max_length_;
};

// Both take Ctrl+C from the window's menu while they hold a selection, and Ctrl+A while they have the focus:
// the person copies and selects text there as in any other program.

// Lines are kept with CR LF in the field and shown one per line. Tab moves on to the next control, as in
// every other field; Ctrl+Tab types a TAB.
class DBMemo : public QPlainTextEdit, public DataControl {
    Q_OBJECT
public:
    // Lines longer than this are shown cut; such contents are shown read-only so that nothing is lost.
    static constexpr qsizetype kLongestShownLine = 4096;

    DBMemo(DataSource& source, int field, QWidget* parent = nullptr);
    ~DBMemo() override;
    int field() const override { return field_; }
    void load(const QString& text, bool editable) override;
    QString storedText() const override;
    bool changed() const override;
    // True when the contents hold a line too long to show whole.
    bool cut() const { return cut_; }
    // Selects line `line` (from 0) and scrolls so that the `length` characters from `column` on are in view.
    void show_match(std::int64_t line, qsizetype column, qsizetype length);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    QPointer<DataSource> source_;
    int field_;
    QString shown_; // the text as loaded, one line per line
    bool cut_ = false;
};

} // namespace ktb
