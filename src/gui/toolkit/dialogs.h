#pragma once
// Every box and dialog the person answers goes through this seam, so the program runs without a person in
// tests.
#include <QFont>
#include <QString>
#include <QStringList>
#include <optional>

class QDialog;
class QPrinter;

namespace ktb {

enum class Icon { None, Information, Warning, Confirmation, Error };
enum class Buttons { Ok, OkCancel };

struct FileDialogOptions {
    QString filter;         // "Kartabel files|*.db"
    QString initial_dir;    // empty: the toolkit's choice
    QString default_suffix; // without the dot; empty for none
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // True only when the person answered OK.
    virtual bool message(const QString& text, Icon icon, Buttons buttons) = 0;
    // A question answered by one of `buttons`, each a caption with its access key marked, the first one the
    // default: the index of the one pressed; `escape` when the box is closed otherwise.
    virtual int choose(const QString& text, Icon icon, const QStringList& buttons, int escape) = 0;
    // OK returns the typed text, Cancel returns the initial text.
    virtual QString inputBox(const QString& caption, const QString& prompt, const QString& initial) = 0;
    // True on OK; text then holds what was typed.
    virtual bool queryBox(const QString& caption, const QString& prompt, QString& text) = 0;
    virtual std::optional<QString> openFile(const FileDialogOptions& options) = 0;
    virtual std::optional<QString> saveFile(const FileDialogOptions& options) = 0;
    // The standard folder dialog, opened on `initial_dir`; nullopt when the person cancels.
    virtual std::optional<QString> chooseFolder(const QString& initial_dir) = 0;
    // True when the person chose to print; the printer then holds the choice.
    virtual bool print(QPrinter& printer) = 0;
    virtual std::optional<QFont> font(const QFont& initial) = 0;
    // Shows one of our own dialogs modally and returns once it is closed.
    virtual void showModal(QDialog& dialog) = 0;
    // The standard error box.
    virtual void error(const QString& text) = 0;
};

} // namespace ktb
