#pragma once
// The help viewer: a window of its own beside the main window, showing the help file with back, forward,
// the contents page and a search in the text. It says itself when the help file is missing.
#include "core/texts/language.h"

#include <QStringList>
#include <QUrl>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTextBrowser;

namespace ktb {

class Session;

class Tfrm_help : public QWidget {
    Q_OBJECT
public:
    Tfrm_help(Session& session, QWidget& parent);

    // Shows the window at the anchor `topic` of the help file `path`; Contents comes back to that place.
    void show_topic(const QString& path, const QString& topic);
    // Shows the window saying that the help file `name` is in none of `folders`.
    void show_missing(const QString& name, const QStringList& folders);

    void cmd_backClick();
    void cmd_forwardClick();
    void cmd_homeClick();
    // Finds the text of the search field after the place found last, going on from the top at the end.
    void cmd_findClick();
    void cmd_closeClick() { close(); }

    QTextBrowser& browser() const { return *brw_help_; }

private:
    enum class Problem { None, Missing, Unreadable };

    void set_captions(Language lng);
    // Puts the description of the problem in the page, in the current language.
    void show_problem();
    void present();

    Session& session_;
    QPushButton* cmd_back_;
    QPushButton* cmd_forward_;
    QPushButton* cmd_home_;
    QLabel* lbl_find_;
    QLineEdit* txt_find_;
    QPushButton* cmd_find_;
    QPushButton* cmd_close_;
    QTextBrowser* brw_help_;
    QLabel* lbl_status_;

    QUrl home_; // the help file at its contents page; empty while there is no help file to show
    Problem problem_ = Problem::None;
    QString problem_file_;      // the help file's name, or its path when it cannot be read
    QStringList problem_where_; // the folders looked in, or the system's reason
    bool placed_ = false;
};

} // namespace ktb
