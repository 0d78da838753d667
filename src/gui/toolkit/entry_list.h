#pragma once
// A list of one-line entries, tens of thousands of them at times, each shown whole: the list is as wide as
// its widest entry and scrolls sideways, so the end of a long entry (a medium's number) is never cut off.
#include <QListWidget>

namespace ktb {

class EntryList : public QListWidget {
    Q_OBJECT
public:
    explicit EntryList(QWidget* parent = nullptr);

    // Replaces the entries; only entries given here are measured.
    void set_entries(const QStringList& entries);
    // The row of the widest entry in the list's font; -1 when the list is empty.
    int widest_row() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void measure();

    int widest_row_ = -1;
    int measured_ = 0; // the number of entries measured
};

} // namespace ktb
