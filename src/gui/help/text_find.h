#pragma once
// Finding a text in the help viewer's document, with the program's one case folding: "disk" finds "DISK",
// an accented letter finds only itself.
#include <QString>
#include <optional>
#include <span>

namespace ktb {

// One paragraph of a document and where it starts; a match never runs from one paragraph into the next.
struct TextBlock {
    qsizetype position;
    QString text;
};

struct TextHit {
    qsizetype position; // in the document
    bool wrapped;       // found only after going on from the top
};

// The first occurrence of `needle` that starts at `from` or after, else the first one from the top of the
// document; nothing for an empty needle or one that occurs nowhere.
std::optional<TextHit> find_folded(std::span<const TextBlock> blocks, QStringView needle, qsizetype from);

} // namespace ktb
