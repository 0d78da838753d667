#pragma once
// What lives for the whole run and every part shares: the boxes the person answers, the guard around every
// handler, the settings and their language, and the open catalogue. Built before any window.
#include "core/catalogue/open_catalogue.h"
#include "core/settings/cfg_file.h"
#include "core/texts/messages.h"
#include "gui/toolkit/dialogs.h"
#include "gui/toolkit/guarded.h"
#include "gui/toolkit/printer_font.h"

#include <QObject>
#include <functional>

namespace ktb {

struct SessionOptions {
    QString exe_dir;                       // the program's folder, ending with '/'
    QString cfg_file;                      // the settings file
    std::function<void(int)> terminate;    // ends the process with the given status
    int busy_ms = sql::Patience{}.busy_ms; // how long a catalogue another program writes is waited for
};

class Session : public QObject {
    Q_OBJECT
public:
    // Reads the settings file; an empty language line stands for English.
    Session(Dialogs& dialogs, SessionOptions options);

    Dialogs& dialogs() const { return dialogs_; }
    const Guard& guard() const { return guard_; }
    // Runs a handler through the guard, as every menu item and button does.
    bool run(const std::function<void()>& handler) const { return guard_.run(handler); }

    Settings& settings() { return settings_; }
    const Settings& settings() const { return settings_; }
    const QString& exe_dir() const { return options_.exe_dir; }
    const QString& cfg_file() const { return options_.cfg_file; }
    void terminate(int status) const;

    Language language() const { return language_of(settings_.lng_code); }
    // Takes another language code and announces it once; every window puts its own captions from it.
    void set_language(const QString& code);
    // A message in the current language.
    QString msg(Msg key) const { return message(key, language()); }

    OpenCatalogue& catalogue() { return catalogue_; }
    // The printer's font, kept from one printout to the next.
    PrinterFont& printer_font() { return printer_font_; }

signals:
    void languageChanged(Language lng);

private:
    Dialogs& dialogs_;
    Guard guard_;
    SessionOptions options_;
    Settings settings_;
    OpenCatalogue catalogue_;
    PrinterFont printer_font_;
};

} // namespace ktb
