/*
 * Turns what a scan found into a catalogue record. Space figures become field texts, successive
 * walks are gathered into one scan, and fields and scan are then stored together, over an existing
 * record or as a new one numbered here.
 */
#include "core/scan/medium_record.h"

#include "core/base/integer.h"
#include "core/catalogue/engine_error.h"
#include "core/scan/capacity.h"

#include <QList>
#include <algorithm>

namespace ktb {

FieldChanges scanned_fields(const VolumeSpace& space, std::int32_t unit, std::int32_t threshold,
                            const std::string_view* contents) {
    FieldChanges out;
    out[CAP] = capacity_text(space.total, unit);
    out[DSP] = available_text(space.free, unit, threshold);
    // Without contents DSC stays out of the changes altogether.
    if (contents) out[DSC] = QString::fromUtf8(contents->data(), static_cast<qsizetype>(contents->size()));
    return out;
}

void gather_walk(ScannedMedium& scan, WalkResult& walk) {
    // Taken before the entries move in, since an empty list means no earlier result to agree with.
    // One unhashed walk after that leaves the whole scan unhashed.
    const bool hashed = scan.entries.empty() || scan.medium.hashed;
    if (scan.entries.empty())
        scan.entries = std::move(walk.entries);
    else
        scan.entries.append(walk.entries);
    walk.entries.clear();
    scan.medium = std::move(walk.medium);
    scan.medium.hashed = scan.medium.hashed && hashed;
    tally(scan.medium, scan.entries);
}

void store_scanned(Catalogue& catalogue, std::int64_t id, const StoredRecord& original,
                   const FieldChanges& scanned, const ScannedMedium* scan) {
    catalogue.update(id, original, scanned, scan);
}

std::int64_t next_number(Catalogue& catalogue) {
    // SQLite orders text above numbers, so a single text NUM would otherwise win the MAX.
    auto st = catalogue.prepared("SELECT MAX(NUM) FROM record WHERE typeof(NUM) = 'integer'");
    const std::int64_t highest = st->step() && !st->isNull(0) ? st->int64(0) : 0;
    if (highest >= kInt32Max) throw EngineError(Msg::no_number_left, catalogue.path());
    // An empty table or a highest of -5 gives 1; a highest of 7 gives 8.
    return std::max<std::int64_t>(highest, 0) + 1;
}

std::int64_t add_scanned(Catalogue& catalogue, const QString& bas, FieldChanges scanned,
                         const ScannedMedium* scan) {
    // The number is taken under the write lock, so two programs adding at once never take the same one.
    Catalogue::Change change(catalogue);
    const std::int64_t number = next_number(catalogue);
    // Cut by code points, so a surrogate pair is never split.
    const QList<uint> chars = bas.toUcs4();
    scanned[NUM] = QString::number(number);
    scanned[BAS] = QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()),
                                     std::min<qsizetype>(chars.size(), kBasLength));
    scanned[SEL] = QStringLiteral("1");
    catalogue.insert(scanned, scan);
    change.commit();
    return number;
}

} // namespace ktb
