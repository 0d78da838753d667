#pragma once
#include "core/texts/language.h"
#include "gui/toolkit/dialogs.h"

#include <QString>
#include <utility>

class QMessageBox;
class QWidget;

namespace ktb {

// The real boxes and dialogs of the toolkit.
class QtDialogs final : public Dialogs {
public:
    // `title` captions the plain message and error boxes. It is not the application's display name,
    // which the window system would append to every window title.
    explicit QtDialogs(QString title, QWidget* parent = nullptr)
        : title_(std::move(title)), parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }
    // The language of the captions of our own dialogs.
    void set_language(Language lng) { language_ = lng; }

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

private:
    // The title, the text and the icon every box of ours shows.
    void prepare(QMessageBox& box, const QString& text, Icon icon) const;

    QString title_;
    QWidget* parent_;
    Language language_ = Language::English;
};

// "Kartabel files|*.db" in the toolkit's own form: "Kartabel files (*.db)".
QString toQtFilter(const QString& filter);
// Message texts separate lines by LF CR; the toolkit's boxes want a plain LF.
QString displayText(const QString& text);

} // namespace ktb
