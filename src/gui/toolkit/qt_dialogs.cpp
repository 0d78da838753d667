/*
 * Turns each request of the program into a modal toolkit dialog over parent_ and its outcome into
 * a plain value: a bool, an index, or an optional left empty when the person cancels. Message
 * boxes are set up by prepare and shown by run_box, which makes room for the title; both input
 * boxes share run_input. Each dialog lives on the stack for one call, so only the title, the
 * parent and the language last between calls.
 */
#include "gui/toolkit/qt_dialogs.h"

#include "core/texts/language.h"
#include "gui/toolkit/designed_layout.h"
#include "gui/toolkit/open_file_dialog.h"
#include "gui/toolkit/printer_font.h"

#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStringList>
#include <algorithm>
#include <vector>

namespace ktb {

QString toQtFilter(const QString& filter) {
    const QStringList parts = filter.split('|');
    QStringList out;
    // Steps over whole pairs, so a last caption without patterns is dropped and an empty filter
    // gives an empty string.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out << QStringLiteral("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(';', ' '));
    return out.join(QStringLiteral(";;"));
}

QString displayText(const QString& text) {
    QString t = text;
    t.replace(kLineBreak, QStringLiteral("\n"));
    return t;
}

namespace {

// The switch has no default label, so a compiler that checks enum switches can point at an Icon
// left out; the return below it serves a value outside the list.
QMessageBox::Icon box_icon(Icon icon) {
    switch (icon) {
    case Icon::None:
        return QMessageBox::NoIcon;
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::Confirmation:
        return QMessageBox::Question;
    case Icon::Error:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

// Shows a box with room for its whole title: the toolkit leaves the title only fifty pixels beside it, which
// the window manager's buttons take. Added last, as the box builds its layout again while it is set up.
int run_box(QMessageBox& box) {
    // An empty row across all columns, as wide as the title and of no height, sets the least width
    // of the box. A layout that is no grid leaves the box as it is.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(title_width(box), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, std::max(1, grid->columnCount()));
    return box.exec();
}

// The toolkit's input box, as wide as its title needs. OK gives true and the typed text.
bool run_input(QWidget* parent, const QString& caption, const QString& prompt, QString& text) {
    QInputDialog dlg(parent);
    dlg.setWindowTitle(caption);
    dlg.setLabelText(prompt);
    dlg.setTextValue(text);
    dlg.setMinimumWidth(title_width(dlg));
    // The caller's text changes only on OK, so after a cancel it still holds what went in.
    if (dlg.exec() != QDialog::Accepted) return false;
    text = dlg.textValue();
    return true;
}

} // namespace

void QtDialogs::prepare(QMessageBox& box, const QString& text, Icon icon) const {
    box.setWindowTitle(title_);
    box.setText(displayText(text));
    // Keeps text with '<' or '&' in it, such as a file name, from being read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setIcon(box_icon(icon));
}

bool QtDialogs::message(const QString& text, Icon icon, Buttons buttons) {
    QMessageBox box(parent_);
    prepare(box, text, icon);
    box.setStandardButtons(buttons == Buttons::Ok ? QMessageBox::Ok : QMessageBox::Ok | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Ok);
    // With Ok alone, closing the box also counts as Ok and gives true; with Cancel beside it,
    // Escape gives false.
    return run_box(box) == QMessageBox::Ok;
}

int QtDialogs::choose(const QString& text, Icon icon, const QStringList& buttons, int escape) {
    QMessageBox box(parent_);
    prepare(box, text, icon);
    // Holds the buttons in the order of their captions, so that a place in it is the index
    // returned.
    std::vector<QPushButton*> pressed;
    for (const QString& caption : buttons)
        pressed.push_back(box.addButton(caption, QMessageBox::ActionRole));
    if (!pressed.empty()) box.setDefaultButton(pressed.front());
    // An index outside the captions, such as -1, names no escape button.
    if (escape >= 0 && escape < static_cast<int>(pressed.size()))
        box.setEscapeButton(pressed[static_cast<std::size_t>(escape)]);
    run_box(box);
    // exec gives no usable number for buttons with captions of their own, so the one clicked is
    // looked up: the third of three gives 2. One not among them gives `escape` back unchanged.
    const auto at = std::find(pressed.begin(), pressed.end(), box.clickedButton());
    return at == pressed.end() ? escape : static_cast<int>(at - pressed.begin());
}

QString QtDialogs::inputBox(const QString& caption, const QString& prompt, const QString& initial) {
    QString text = initial;
    // A cancel and an OK on unchanged text look the same here; queryBox tells them apart.
    return run_input(parent_, caption, prompt, text) ? text : initial;
}

bool QtDialogs::queryBox(const QString& caption, const QString& prompt, QString& text) {
    return run_input(parent_, caption, prompt, text);
}

std::optional<QString> QtDialogs::openFile(const FileDialogOptions& options) {
    // Our own dialog: the toolkit's leaves out every name that is not UTF-8.
    OpenFileDialog dlg(*this, options, language_, parent_);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return dlg.chosen();
}

std::optional<QString> QtDialogs::saveFile(const FileDialogOptions& options) {
    QFileDialog dlg(parent_, QString(), options.initial_dir, toQtFilter(options.filter));
    dlg.setOption(QFileDialog::ReadOnly);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    // The program itself decides what to do with an existing file.
    dlg.setOption(QFileDialog::DontConfirmOverwrite);
    if (!options.default_suffix.isEmpty()) dlg.setDefaultSuffix(options.default_suffix);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
    return dlg.selectedFiles().front();
}

std::optional<QString> QtDialogs::chooseFolder(const QString& initial_dir) {
    QFileDialog dlg(parent_, QString(), initial_dir);
    dlg.setOption(QFileDialog::ReadOnly);
    dlg.setFileMode(QFileDialog::Directory);
    // This option counts only in the Directory mode set just before.
    dlg.setOption(QFileDialog::ShowDirsOnly);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
    return dlg.selectedFiles().front();
}

bool QtDialogs::print(QPrinter& printer) {
    QPrintDialog dlg(&printer, parent_);
    return dlg.exec() == QDialog::Accepted;
}

std::optional<QFont> QtDialogs::font(const QFont& initial) {
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, resolved_for_dialog(initial), parent_, QString(),
                                         QFontDialog::MonospacedFonts);
    // On a cancel getFont still returns a font, so only `ok` tells whether one was chosen.
    if (!ok) return std::nullopt;
    return f;
}

void QtDialogs::showModal(QDialog& dialog) {
    dialog.exec();
}

void QtDialogs::error(const QString& text) {
    QMessageBox box(parent_);
    prepare(box, text, Icon::Error);
    box.setStandardButtons(QMessageBox::Ok);
    run_box(box);
}

} // namespace ktb
