#pragma once
// A person's answers written down in advance: each expected box or dialog, in order, with its answer.
#include "gui/toolkit/dialogs.h"

#include <QStringList>
#include <deque>
#include <functional>

namespace ktb {

class ScriptedDialogs final : public Dialogs {
public:
    using ModalScript = std::function<void(QDialog&)>;

    // `meanwhile` runs while the box is shown, as another program may act while the person reads it.
    ScriptedDialogs& expectMessage(const QString& text, Icon icon, Buttons buttons, bool answerOk = true,
                                   std::function<void()> meanwhile = {});
    // A question with buttons of its own, answered by the button `answer`.
    ScriptedDialogs& expectChoice(const QString& text, Icon icon, const QStringList& buttons, int answer,
                                  std::function<void()> meanwhile = {});
    // typed == nullopt answers Cancel.
    ScriptedDialogs& expectInput(const QString& caption, const QString& prompt, std::optional<QString> typed);
    ScriptedDialogs& expectQuery(const QString& caption, const QString& prompt, std::optional<QString> typed);
    ScriptedDialogs& expectOpen(std::optional<QString> file);
    ScriptedDialogs& expectSave(std::optional<QString> file);
    // The folder dialog; nullopt answers Cancel.
    ScriptedDialogs& expectFolder(std::optional<QString> folder);
    ScriptedDialogs& expectPrint(bool accept);
    // The person chooses printing into the PDF file `pdf`.
    ScriptedDialogs& expectPrintToFile(const QString& pdf);
    ScriptedDialogs& expectFont(std::optional<QFont> font);
    // The script acts on the dialog as the person would; the dialog must be closed when it returns.
    ScriptedDialogs& expectModal(const QString& objectName, ModalScript script);
    // The error box; its text must contain `part`.
    ScriptedDialogs& expectError(const QString& part);

    bool message(const QString& text, Icon icon, Buttons buttons) override;
    int choose(const QString& text, Icon icon, const QStringList& buttons, int escape) override;
    QString inputBox(const QString& caption, const QString& prompt, const QString& initial) override;
    bool queryBox(const QString& caption, const QString& prompt, QString& text) override;
    std::optional<QString> openFile(const FileDialogOptions& options) override;
    std::optional<QString> saveFile(const FileDialogOptions& options) override;
    std::optional<QString> chooseFolder(const QString& initial_dir) override;
    bool print(QPrinter& printer) override;
    std::optional<QFont> font(const QFont& initial) override;
    void showModal(QDialog& dialog) override;
    void error(const QString& text) override;

    // What went differently from the script, and the steps not reached.
    QStringList problems() const;
    bool allDone() const { return steps_.empty() && failures_.isEmpty(); }
    void clear();
    const std::vector<FileDialogOptions>& fileOptions() const { return options_; }
    // The texts of the input and query boxes shown so far, with their initial texts.
    const QStringList& initialTexts() const { return initials_; }
    // The fonts the font dialogs proposed so far.
    const std::vector<QFont>& initialFonts() const { return fonts_; }

private:
    enum class Kind { Message, Choice, Input, Query, Open, Save, Print, Font, Modal, Error, Folder };
    struct Step {
        explicit Step(Kind k, QString t = {}, QString p = {})
            : kind(k), text(std::move(t)), prompt(std::move(p)) {}
        Kind kind;
        QString text; // message text, caption, dialog name or error part
        QString prompt;
        Icon icon = Icon::None;
        Buttons buttons = Buttons::Ok;
        bool ok = true;
        QStringList choices; // the buttons of a question
        int chosen = 0;
        std::optional<QString> answer;
        std::optional<QFont> fontAnswer;
        ModalScript script;
        std::function<void()> meanwhile;
    };
    std::optional<Step> take(Kind kind, const QString& shown);
    static QString kindName(Kind kind);

    std::deque<Step> steps_;
    QStringList failures_;
    QStringList initials_;
    std::vector<FileDialogOptions> options_;
    std::vector<QFont> fonts_;
};

} // namespace ktb
