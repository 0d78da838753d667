/*
 * Answers three menu commands: two bring up windows made once in the constructor and kept, the
 * third finds which records of the open catalogue belong to media mounted now. That one matches
 * each volume's UUID against the catalogue, lets the user choose when several records fit, and
 * hands the chosen one to show_found.
 */
#include "gui/copies/copies_commands.h"

#include "core/copies/known_medium.h"
#include "core/texts/caption.h"
#include "gui/copies/duplicates_window.h"
#include "gui/copies/folder_copies_window.h"
#include "gui/findall/show_found.h"
#include "gui/session/session.h"
#include "gui/session/window_port.h"

namespace ktb {

namespace {

constexpr Words kNoneKnown = {"No medium mounted now is a record of this catalogue",
                              "Aucun support monté en ce moment n'est un enregistrement de ce catalogue"};
constexpr Words kWhich = {"Several media mounted now are records of this catalogue. Which one?",
                          "Plusieurs supports montés en ce moment sont des enregistrements de ce catalogue. "
                          "Lequel?"};
constexpr Words kCancel = {"&Cancel", "&Annuler"};

} // namespace

CopiesCommands::CopiesCommands(Session& session, WindowPort& window)
    : session_(session), window_(window), frm_duplicates_(new Tfrm_duplicates(session, window)),
      frm_copies_(new Tfrm_copies(session, window)) {
    // The callbacks hold this, so the object must outlive the menu's use of them and stay at one
    // address.
    window.on_menu("mnu_duplicates", [this] { mnu_duplicatesClick(); });
    window.on_menu("mnu_copies", [this] { mnu_copiesClick(); });
    window.on_menu("mnu_medium", [this] { mnu_mediumClick(); });
}

void CopiesCommands::mnu_duplicatesClick() {
    frm_duplicates_->present();
}

void CopiesCommands::mnu_copiesClick() {
    frm_copies_->present();
}

void CopiesCommands::mnu_mediumClick() {
    OpenCatalogue& oc = session_.catalogue();
    if (!oc.isOpen()) return;
    const Language lng = session_.language();
    struct Match {
        Volume volume;
        KnownMedium record;
    };
    std::vector<Match> known;
    for (const Volume& v : volumes_.list()) {
        // Named so that the bytes under the string_view outlive the call.
        const QByteArray uuid = v.uuid.toUtf8();
        // One volume may match several records, and each becomes a Match of its own with a copy of
        // the volume.
        for (KnownMedium& k :
             records_of_medium(oc.catalogue(), std::string_view(uuid.constData(), uuid.size())))
            known.push_back(Match{v, std::move(k)});
    }
    if (known.empty()) {
        session_.dialogs().message(words(kNoneKnown, lng), Icon::Information, Buttons::Ok);
        return;
    }
    std::size_t chosen = 0;
    if (known.size() > 1) {
        QStringList buttons;
        for (std::size_t i = 0; i < known.size(); ++i) {
            const Match& m = known[i];
            // Only the first nine get a digit as shortcut: a tenth would read &10 and claim the 1
            // again.
            const QString key = i < 9 ? QStringLiteral("&%1 ").arg(i + 1) : QString();
            buttons << key + m.record.number + QStringLiteral(" - ") + m.record.bas + QStringLiteral(" (") +
                           m.volume.root + u')';
        }
        buttons << words(kCancel, lng);
        const int answer = session_.dialogs().choose(words(kWhich, lng), Icon::Confirmation, buttons,
                                                     static_cast<int>(known.size()));
        // Cancel sits after the matches, so with 3 of them it is answer 3; that or a negative
        // answer ends the command with nothing shown.
        if (answer < 0 || answer >= static_cast<int>(known.size())) return;
        chosen = static_cast<std::size_t>(answer);
    }
    FoundRow found;
    found.id = known[chosen].record.id;
    found.number = known[chosen].record.number;
    found.bas = known[chosen].record.bas;
    show_found(session_, window_, SearchPlace{oc.catalogue().path(), ViewKind::FullOrdered}, found,
               QString());
}

} // namespace ktb
