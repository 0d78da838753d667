#pragma once
// The main window's captions and the navigator's hints, in both languages.
#include "core/texts/caption.h"
#include "core/texts/version.h"

#include <span>

namespace ktb {

std::span<const Caption> main_window_captions();
// One per navigator button in its order; a language without a text keeps the button's built-in hint.
std::span<const Caption> navigator_hints();

// Asked when the program is to end while a record is in editing, with its three answers in that order.
inline constexpr Words kQuitWhileEditing = {
    "The record is being edited.\n\rSave the changes before quitting?",
    "L'enregistrement est en cours de modification.\n\rEnregistrer les changements avant de quitter?"};
inline constexpr Words kSaveTheChanges = {"&Save the changes", "&Valider les changements"};
inline constexpr Words kDropTheChanges = {"&Drop the changes", "&Abandonner les changements"};
inline constexpr Words kBackToTheEdit = {"&Go back to the edit", "&Revenir à la modification"};

inline constexpr const char* kMainTitle = "Kartabel " KTB_VERSION_SHOWN;
inline constexpr const char* kApplicationTitle = "Kartabel 32-bits";

} // namespace ktb
