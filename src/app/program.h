#pragma once
// The windows of the program, each created once, in order, living until the end.
#include "app/main_window.h"
#include "records/seekn_dialog.h"
#include "settings/config_dialog.h"

class QLocale;
class QTranslator;

namespace ktb {

class Program {
public:
    Program(Dialogs& dialogs, ProgramOptions options)
        : frm_ktb16(dialogs, std::move(options)), frm_config(frm_ktb16), frm_seekn(frm_ktb16) {
        frm_ktb16.attach_dialogs(frm_config, frm_seekn);
    }

    Tfrm_ktb16 frm_ktb16;
    Tfrm_config frm_config;
    Tfrm_seekn frm_seekn;
};

// Where the settings file lives: beside the program when that folder is writable, else in the user's
// settings.
QString default_cfg_file(const QString& exe_dir);

// Loads the toolkit's own translations (its buttons, its file dialogs) for a locale; false when there are
// none.
bool load_toolkit_translations(QTranslator& translator, const QLocale& locale);

} // namespace ktb
