/*
 * Counts in one pass the entries a scan left without a size or hash, building paths for just the
 * first few, then turns the counts and paths into one sentence.
 */
#include "core/scan/missing_figures.h"

#include "core/texts/messages.h"

#include <QStringList>

namespace ktb {

MissingFigures missing_figures(const Entries& entries, bool hashed, std::size_t named) {
    MissingFigures out;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry e = entries[i];
        // True for folders and the other kinds, whose missing size is not counted.
        const bool sized = e.kind != EntryKind::File && e.kind != EntryKind::Link;
        const bool no_size = !sized && !e.size;
        const bool no_hash = hashed && e.kind == EntryKind::File && !e.hash;
        out.sizes += no_size ? 1 : 0;
        out.hashes += no_hash ? 1 : 0;
        // A file lacking both adds one to sizes and to hashes, but one here.
        out.entries += no_size || no_hash ? 1 : 0;
        if ((no_size || no_hash) && out.first.size() < named) out.first.push_back(entry_path(entries, i));
    }
    return out;
}

QString missing_figures_text(const MissingFigures& missing, Language lng) {
    QStringList names;
    for (const std::string& path : missing.first)
        names << QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
    // With 7 entries and 5 named, 2 remain and the text ends in dots.
    const std::int64_t more = missing.entries - static_cast<std::int64_t>(names.size());
    QString text = message(Msg::figures_missing, lng)
                       .arg(missing.sizes)
                       .arg(missing.hashes)
                       .arg(names.join(QStringLiteral(", ")));
    if (more > 0) text += QStringLiteral(", ...");
    return text;
}

} // namespace ktb
