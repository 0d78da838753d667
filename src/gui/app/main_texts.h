#pragma once
// The main window's captions and the navigator's hints, in both languages.
#include "core/texts/caption.h"
#include "core/texts/version.h"

#include <span>

namespace ktb {

std::span<const Caption> main_window_captions();
// One per navigator button in its order; a language without a text keeps the button's built-in hint.
std::span<const Caption> navigator_hints();

inline constexpr const char* kMainTitle = "Kartabel " KTB_VERSION_SHOWN;
inline constexpr const char* kApplicationTitle = "Kartabel 32-bits";

} // namespace ktb
