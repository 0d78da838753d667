#pragma once
// The whole program built in a test, with scripted answers in place of the person.
#include "gui/app/program.h"
#include "support/fixtures.h"
#include "support/scripted_dialogs.h"

#include <QAction>
#include <QDialog>
#include <QFont>
#include <gtest/gtest.h>
#include <memory>

namespace ktb::test {

class Harness {
public:
    // `cfg` is the settings file's text, written before start-up; nullopt leaves no settings file.
    explicit Harness(std::optional<QByteArray> cfg = std::nullopt);
    ~Harness();

    Program& program() { return *program_; }
    Tfrm_ktb16& main() { return program_->frm_ktb16; }
    Session& session() { return program_->session; }
    OpenCatalogue& catalogue() { return program_->session.catalogue(); }
    Query& cursor() { return program_->session.catalogue().cursor(); }
    Settings& settings() { return program_->session.settings(); }
    ScriptedDialogs& dialogs() { return dialogs_; }
    const TempDir& dir() const { return dir_; }
    QString cfgFile() const { return dir_.file(QStringLiteral("ktb.cfg")); }
    std::optional<int> exitStatus() const { return exit_; }

    // Chooses a menu item as the person would; a disabled item does nothing.
    void trigger(const char* name);
    // Opens a catalogue through File > Open; a new settings entry is confirmed with the dialog's defaults.
    void openCatalogue(const QString& path);
    // Makes a catalogue in the temporary folder and opens it.
    QString openNew(const QString& name, const std::vector<RecordSpec>& records);
    // The NUM of the current record as the window shows it.
    QString shownNumber() const;
    QString shownText(const char* control) const;
    std::vector<std::int64_t> viewNumbers();
    // The id of the first record numbered `num` in the open catalogue.
    std::int64_t idOf(std::int64_t num);
    // Every scripted step was met and nothing unexpected was shown.
    void expectScriptDone(const char* where = "");
    // Every window and dialog of the program, the main window first, for the checks that hold for all.
    QList<QWidget*> windows();

private:
    TempDir dir_;
    ScriptedDialogs dialogs_;
    std::optional<int> exit_;
    std::unique_ptr<Program> program_;
};

// The application's font at `points` for as long as it lives; windows made meanwhile take it.
class AppFont {
public:
    explicit AppFont(qreal points);
    ~AppFont();
    AppFont(const AppFont&) = delete;
    AppFont& operator=(const AppFont&) = delete;

private:
    QFont before_;
};

// A font small enough that every text fits the room the windows were designed with, whichever fonts the
// machine has: at it, every control stands at its designed place.
inline constexpr qreal kDesignPoints = 7;

// Clicks a dialog's button by name, as the person would.
void click(QWidget& dialog, const char* button);

} // namespace ktb::test
