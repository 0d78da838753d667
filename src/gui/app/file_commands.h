#pragma once
// File > New and File > Open: choosing, creating and opening a catalogue.
#include "core/catalogue/catalogue_name.h"

#include <QString>

namespace ktb {

class Session;
class SettingsCommands;
class Tfrm_ktb16;

class FileCommands {
public:
    FileCommands(Session& session, Tfrm_ktb16& main, SettingsCommands& settings);

    void mnu_newClick();
    void mnu_openClick();

private:
    Session& session_;
    Tfrm_ktb16& main_;
    SettingsCommands& settings_;
};

inline const QString kCatalogueFilter = QStringLiteral("Kartabel files|*.db");

} // namespace ktb
