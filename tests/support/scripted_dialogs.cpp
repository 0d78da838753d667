/*
 * Plays back a script of answers in place of a user. The expect calls append steps to one queue,
 * and the overridden dialog methods take them from its front through take(), so the program must
 * open its dialogs in the order the test listed them. A difference does not stop the run: it is
 * noted in failures_ and the caller still gets an answer. The initial texts, file options and
 * fonts that the program proposes are stored aside for the test to look at, and problems() gives
 * the final account once the scenario has run.
 */
#include "support/scripted_dialogs.h"

#include <QDialog>
#include <QPrinter>

namespace ktb {

namespace {
QString iconName(Icon icon) {
    switch (icon) {
    case Icon::None:
        return QStringLiteral("no icon");
    case Icon::Information:
        return QStringLiteral("information");
    case Icon::Warning:
        return QStringLiteral("warning");
    case Icon::Confirmation:
        return QStringLiteral("confirmation");
    case Icon::Error:
        return QStringLiteral("error");
    }
    return {};
}
} // namespace

// Used only in the failure lines. The switch has no default label, so a compiler can warn when a
// new kind lacks a name here; a value outside the enumeration gives an empty string.
QString ScriptedDialogs::kindName(Kind kind) {
    switch (kind) {
    case Kind::Message:
        return QStringLiteral("message box");
    case Kind::Choice:
        return QStringLiteral("question");
    case Kind::Input:
        return QStringLiteral("input box");
    case Kind::Query:
        return QStringLiteral("query box");
    case Kind::Open:
        return QStringLiteral("open dialog");
    case Kind::Save:
        return QStringLiteral("save dialog");
    case Kind::Print:
        return QStringLiteral("print dialog");
    case Kind::Font:
        return QStringLiteral("font dialog");
    case Kind::Modal:
        return QStringLiteral("dialog");
    case Kind::Error:
        return QStringLiteral("error box");
    case Kind::Folder:
        return QStringLiteral("folder dialog");
    }
    return {};
}

// Returns the object itself, like the other expect methods, so that a scenario can be chained in
// the order its dialogs will appear.
ScriptedDialogs& ScriptedDialogs::expectMessage(const QString& text, Icon icon, Buttons buttons,
                                                bool answerOk, std::function<void()> meanwhile) {
    Step s{Kind::Message, text};
    s.icon = icon;
    s.buttons = buttons;
    s.ok = answerOk;
    s.meanwhile = std::move(meanwhile);
    steps_.push_back(std::move(s));
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectChoice(const QString& text, Icon icon, const QStringList& buttons,
                                               int answer, std::function<void()> meanwhile) {
    Step s{Kind::Choice, text};
    s.icon = icon;
    s.choices = buttons;
    s.chosen = answer;
    s.meanwhile = std::move(meanwhile);
    steps_.push_back(std::move(s));
    return *this;
}

// Caption and prompt are both compared when the box appears, but the initial text is not: a test
// reads that from initialTexts().
ScriptedDialogs& ScriptedDialogs::expectInput(const QString& caption, const QString& prompt,
                                              std::optional<QString> typed) {
    Step s{Kind::Input, caption, prompt};
    s.answer = std::move(typed);
    steps_.push_back(std::move(s));
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectQuery(const QString& caption, const QString& prompt,
                                              std::optional<QString> typed) {
    Step s{Kind::Query, caption, prompt};
    s.answer = std::move(typed);
    steps_.push_back(std::move(s));
    return *this;
}

// The step has no text to compare, so a leftover one is listed with empty quotes, and the options
// passed by the program are checked through fileOptions().
ScriptedDialogs& ScriptedDialogs::expectOpen(std::optional<QString> file) {
    Step s{Kind::Open};
    s.answer = std::move(file);
    steps_.push_back(std::move(s));
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectSave(std::optional<QString> file) {
    Step s{Kind::Save};
    s.answer = std::move(file);
    steps_.push_back(std::move(s));
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectFolder(std::optional<QString> folder) {
    Step s{Kind::Folder};
    s.answer = std::move(folder);
    steps_.push_back(std::move(s));
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectPrint(bool accept) {
    Step s{Kind::Print};
    s.ok = accept;
    steps_.push_back(std::move(s));
    return *this;
}

// ok keeps its default of true, so this step accepts the dialog; the answer it carries is what
// makes print() redirect the printer.
ScriptedDialogs& ScriptedDialogs::expectPrintToFile(const QString& pdf) {
    Step s{Kind::Print};
    s.answer = pdf;
    steps_.push_back(std::move(s));
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectFont(std::optional<QFont> font) {
    Step s{Kind::Font};
    s.fontAnswer = std::move(font);
    steps_.push_back(std::move(s));
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectModal(const QString& objectName, ModalScript script) {
    Step s{Kind::Modal, objectName};
    s.script = std::move(script);
    steps_.push_back(std::move(s));
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectError(const QString& part) {
    steps_.push_back(Step{Kind::Error, part});
    return *this;
}

// Hands out the next step only if its kind matches. `shown` serves the failure line alone:
// comparing texts is left to the caller, because error() accepts a part where others want the
// whole.
std::optional<ScriptedDialogs::Step> ScriptedDialogs::take(Kind kind, const QString& shown) {
    if (steps_.empty()) {
        // Both values go into one arg() call, which fills the places in a single pass; with
        // chained calls a "%2" inside the dialog's own text would be replaced too.
        failures_ << QStringLiteral("unexpected %1: \"%2\"").arg(kindName(kind), shown);
        return std::nullopt;
    }
    if (steps_.front().kind != kind) {
        // The step stays in the queue after a mismatch. With a message then an input box scripted,
        // an unexpected question notes one failure, and the message box that follows still finds
        // its step.
        failures_ << QStringLiteral("expected %1 \"%2\", got %3: \"%4\"")
                         .arg(kindName(steps_.front().kind), steps_.front().text, kindName(kind), shown);
        return std::nullopt;
    }
    // Moved out before pop_front() destroys the element. As the step has left the queue by the
    // time its callback runs, a dialog opened from within that callback takes the following step.
    Step s = std::move(steps_.front());
    steps_.pop_front();
    return s;
}

bool ScriptedDialogs::message(const QString& text, Icon icon, Buttons buttons) {
    auto s = take(Kind::Message, text);
    if (!s) return false;
    // From here on the step is used up: a wrong text, icon or button set is noted, yet the
    // scripted answer is still given.
    if (s->text != text)
        failures_ << QStringLiteral("message text \"%1\", expected \"%2\"").arg(text, s->text);
    if (s->icon != icon)
        failures_ << QStringLiteral("message \"%1\" has %2 icon, expected %3")
                         .arg(text, iconName(icon), iconName(s->icon));
    if (s->buttons != buttons) failures_ << QStringLiteral("message \"%1\" has other buttons").arg(text);
    if (s->meanwhile) s->meanwhile();
    // A box with only an OK button can't be refused, so the scripted answer counts only for other
    // button sets.
    return buttons == Buttons::Ok ? true : s->ok;
}

int ScriptedDialogs::choose(const QString& text, Icon icon, const QStringList& buttons, int escape) {
    auto s = take(Kind::Choice, text);
    // Without a matching step the question is answered as if the person had pressed Escape.
    if (!s) return escape;
    if (s->text != text) failures_ << QStringLiteral("question \"%1\", expected \"%2\"").arg(text, s->text);
    if (s->icon != icon)
        failures_ << QStringLiteral("question \"%1\" has %2 icon, expected %3")
                         .arg(text, iconName(icon), iconName(s->icon));
    if (s->choices != buttons)
        failures_ << QStringLiteral("question \"%1\" offers \"%2\", expected \"%3\"")
                         .arg(text, buttons.join(u'|'), s->choices.join(u'|'));
    if (s->meanwhile) s->meanwhile();
    return s->chosen;
}

QString ScriptedDialogs::inputBox(const QString& caption, const QString& prompt, const QString& initial) {
    // Stored before take(), so the initial text of an unexpected box is kept as well.
    initials_ << initial;
    auto s = take(Kind::Input, caption);
    if (!s) return initial;
    if (s->text != caption || s->prompt != prompt)
        failures_ << QStringLiteral("input box \"%1\"/\"%2\", expected \"%3\"/\"%4\"")
                         .arg(caption, prompt, s->text, s->prompt);
    // Cancel gives back the initial text, so the caller can't tell it from an unchanged OK;
    // queryBox() reports the two apart.
    return s->answer.value_or(initial);
}

bool ScriptedDialogs::queryBox(const QString& caption, const QString& prompt, QString& text) {
    initials_ << text;
    auto s = take(Kind::Query, caption);
    if (!s) return false;
    if (s->text != caption || s->prompt != prompt)
        failures_ << QStringLiteral("query box \"%1\"/\"%2\", expected \"%3\"/\"%4\"")
                         .arg(caption, prompt, s->text, s->prompt);
    // On Cancel the caller's text is left untouched.
    if (!s->answer) return false;
    text = *s->answer;
    return true;
}

std::optional<QString> ScriptedDialogs::openFile(const FileDialogOptions& options) {
    options_.push_back(options);
    auto s = take(Kind::Open, options.filter);
    // Cancel and a missing step both come back as nullopt; only the latter adds a failure.
    return s ? s->answer : std::nullopt;
}

std::optional<QString> ScriptedDialogs::saveFile(const FileDialogOptions& options) {
    options_.push_back(options);
    auto s = take(Kind::Save, options.filter);
    return s ? s->answer : std::nullopt;
}

std::optional<QString> ScriptedDialogs::chooseFolder(const QString& initial_dir) {
    auto s = take(Kind::Folder, initial_dir);
    return s ? s->answer : std::nullopt;
}

bool ScriptedDialogs::print(QPrinter& printer) {
    auto s = take(Kind::Print, {});
    if (!s || !s->ok) return false;
    // After a plain expectPrint(true) there is no answer, and the printer keeps the settings it
    // came with.
    if (s->answer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(*s->answer);
    }
    return true;
}

std::optional<QFont> ScriptedDialogs::font(const QFont& initial) {
    fonts_.push_back(initial);
    auto s = take(Kind::Font, initial.family());
    return s ? s->fontAnswer : std::nullopt;
}

void ScriptedDialogs::showModal(QDialog& dialog) {
    auto s = take(Kind::Modal, dialog.objectName());
    if (!s) return;
    if (s->text != dialog.objectName())
        failures_ << QStringLiteral("dialog \"%1\" shown, expected \"%2\"").arg(dialog.objectName(), s->text);
    // show() returns at once, where exec() would wait for a person; the script then runs in this
    // same call.
    dialog.show();
    if (s->script) s->script(dialog);
    // An empty script leaves the dialog open, so it ends here too. Hiding it keeps it from staying
    // on screen during later steps.
    if (dialog.isVisible()) {
        failures_
            << QStringLiteral("dialog \"%1\" still open at the end of its script").arg(dialog.objectName());
        dialog.hide();
    }
}

void ScriptedDialogs::error(const QString& text) {
    auto s = take(Kind::Error, text);
    // An empty part matches whatever text is shown.
    if (s && !text.contains(s->text))
        failures_ << QStringLiteral("error \"%1\" does not contain \"%2\"").arg(text, s->text);
}

// Changes nothing, so it can be called repeatedly. A step passed over by a dialog of another kind
// may show up twice: as the mismatch and, if still queued, as not shown.
QStringList ScriptedDialogs::problems() const {
    QStringList all = failures_;
    for (const Step& s : steps_)
        all << QStringLiteral("not shown: %1 \"%2\"").arg(kindName(s.kind), s.text);
    return all;
}

// Drops the records along with the script, so that the next scenario's initial texts, options and
// fonts count from zero again.
void ScriptedDialogs::clear() {
    steps_.clear();
    failures_.clear();
    initials_.clear();
    options_.clear();
    fonts_.clear();
}

} // namespace ktb
