#pragma once
// The data-aware edit and memo: read-only while browsing, editable while their record is in editing.
#include "toolkit/data_source.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

namespace ktb {

class DBEdit : public QLineEdit, public DataControl {
    Q_OBJECT
public:
    DBEdit(DataSource& source, int field, QWidget* parent = nullptr);
    ~DBEdit() override;
    int field() const override { return field_; }
    void load(const QString& text, bool editable) override;
    QString storedText() const override { return text(); }
    bool changed() const override { return text() != loaded_; }

private:
    QPointer<DataSource> source_;
    int field_;
    QString loaded_;
};

// Lines are kept with CR LF in the column and shown one per line.
class DBMemo : public QPlainTextEdit, public DataControl {
    Q_OBJECT
public:
    DBMemo(DataSource& source, int field, QWidget* parent = nullptr);
    ~DBMemo() override;
    int field() const override { return field_; }
    void load(const QString& text, bool editable) override;
    QString storedText() const override;
    bool changed() const override { return storedText() != loaded_; }
    // Sets the text as a program step would, to be handed to the record by the data source.
    void setStoredText(const QString& text);

private:
    QPointer<DataSource> source_;
    int field_;
    QString loaded_;
};

} // namespace ktb
