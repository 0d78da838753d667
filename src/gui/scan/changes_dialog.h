#pragma once
// The box of what changed on a medium since its record's last scan, shown from the scan dialog before Save:
// the counts, then a line an entry, +, - or ~ and its path as stored on the medium, the files possibly
// damaged said so.
#include "core/copies/scan_changes.h"
#include "core/texts/language.h"

#include <QDialog>

class QLabel;
class QListView;
class QPushButton;
class QStringListModel;

namespace ktb {

class Session;

class Tfrm_changes : public QDialog {
    Q_OBJECT
public:
    Tfrm_changes(Session& session, QWidget& parent);

    // Shows `changes` modally, through the session's dialogs.
    void show_changes(const ScanChanges& changes);
    // The lines the list shows, as the person reads them.
    QStringList lines() const;

private:
    void set_captions(Language lng);

    Session& session_;
    QLabel* lbl_counts_;
    QListView* lst_changes_;
    QStringListModel* model_;
    QPushButton* cmd_oke_;
    ScanChanges shown_;
};

// One change as the list shows it: "+ path", "- path", "~ path", the damaged ones followed by why.
QString change_line(const EntryChange& change, Language lng);

} // namespace ktb
