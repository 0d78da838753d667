#pragma once
// Tools > Duplicates..., Tools > Copies of a folder... and Records > Go to medium...: the copies of files
// across media, and the record of a medium plugged in now.
#include "core/base/volumes.h"

namespace ktb {

class Session;
class Tfrm_copies;
class Tfrm_duplicates;
class WindowPort;

class CopiesCommands {
public:
    CopiesCommands(Session& session, WindowPort& window);

    void mnu_duplicatesClick();
    void mnu_copiesClick();
    // Shows the record of a medium mounted now, known by its volume's UUID or serial; asks which when there
    // are several, says so when there is none.
    void mnu_mediumClick();

    // Where the mounted volumes come from; tests put their own.
    void set_volume_system(VolumeSystem volumes) { volumes_ = std::move(volumes); }
    Tfrm_duplicates& duplicates() const { return *frm_duplicates_; }
    Tfrm_copies& copies() const { return *frm_copies_; }

private:
    Session& session_;
    WindowPort& window_;
    VolumeSystem volumes_;
    Tfrm_duplicates* frm_duplicates_; // owned by the main window, as every window of the program is
    Tfrm_copies* frm_copies_;
};

} // namespace ktb
