#pragma once
// How far the building of a catalogue's search index has come, told on the standard error when it is a
// terminal: the share done, on one line written over a few times a second, cleared when the build ends. The
// build runs in the first write to a catalogue of an older layout, and in ktb check --repair.
#include "core/catalogue/layout.h"
#include "core/texts/language.h"

namespace ktb::cli {

LayoutProgress index_progress(Language lng);

} // namespace ktb::cli
