// ktb find: a text searched as Find searches it, in one catalogue, in several, or in every catalogue the
// settings list, as Find all's "Every catalogue" searches them.
#include "cli/commands.h"

#include "core/base/native_path.h"
#include "core/records/find_all.h"
#include "core/records/search.h"
#include "core/settings/cfg_file.h"
#include "core/settings/cfg_location.h"
#include "core/texts/localized_error.h"

#include <QFileInfo>

namespace ktb::cli {

namespace {

QString q(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// A catalogue to search, and how its lines name it.
struct Place {
    QString path;
    std::string shown; // the bytes of the path, as given
};

// The catalogues the command line names, the text last; with --every, those of the settings file.
std::vector<Place> places_of(const Invocation& inv, const Context& cx) {
    const auto operand_usage = [&](Msg key, const char* name) {
        return UsageError{key, QString::fromLatin1(name), inv.command};
    };
    for (const std::string& o : inv.operands)
        if (o.empty())
            throw operand_usage(Msg::cli_empty_operand, &o == &inv.operands.back() ? "TEXT" : "CATALOGUE");
    std::vector<Place> places;
    if (inv.has("--every")) {
        if (inv.operands.empty()) throw operand_usage(Msg::cli_missing_operand, "TEXT");
        if (inv.operands.size() > 1)
            throw UsageError{Msg::cli_extra_operand, q(inv.operands[1]), inv.command};
        const auto settings = inv.value("--settings");
        const QString file = settings ? path_of(*settings) : default_cfg_file(cx.exe_dir);
        if (settings && !QFileInfo::exists(file)) throw LocalizedError(Msg::no_such_file, file);
        for (const SearchPlace& p : every_catalogue(read_cfg(file), QString()))
            places.push_back({p.path, native_path(p.path).toStdString()});
        return places;
    }
    if (inv.operands.size() < 2)
        throw operand_usage(Msg::cli_missing_operand, inv.operands.empty() ? "CATALOGUE" : "TEXT");
    for (std::size_t i = 0; i + 1 < inv.operands.size(); ++i)
        places.push_back({path_of(inv.operands[i]), inv.operands[i]});
    return places;
}

} // namespace

int run_find(const Invocation& inv, Context& cx) {
    const std::vector<Place> places = places_of(inv, cx);
    const QString text = QString::fromLocal8Bit(inv.operands.back());
    const bool count_only = inv.has("--count");
    // With more than one catalogue, each line says which it comes from, as grep names its files.
    const bool named = places.size() > 1;
    bool found_any = false, failed = false;
    std::string line;
    for (const Place& place : places) {
        std::string prefix;
        if (named) {
            cx.out.append_stored(prefix, place.shown);
            prefix += '\t';
        }
        try {
            // Read only: a search never changes a file, nor waits to write one.
            const auto catalogue = open_catalogue_at(place.path, Catalogue::Access::ReadOnly);
            std::int64_t found = 0;
            search_view(*catalogue, view_of(inv), text, [&](const FoundRecord& r) {
                ++found;
                if (count_only) return true;
                const std::string num = r.row.text(NUM).toStdString();
                for (const FoundText& t : r.texts) {
                    line.assign(prefix).append(num).append(1, '\t');
                    cx.out.append_stored(line, t.text);
                    cx.out.line(line);
                }
                return true;
            });
            if (count_only) cx.out.line(prefix + std::to_string(found));
            found_any = found_any || found > 0;
        } catch (const std::exception& e) {
            // An output that cannot be written ends the command; a catalogue that cannot be searched is
            // named and passed over, the others are searched all the same.
            if (const auto* l = dynamic_cast<const LocalizedError*>(&e);
                l && l->key() == Msg::cannot_write && l->subject() == cx.out.name())
                throw;
            cx.out.flush();
            print_error(error_text(e, cx.lng));
            failed = true;
        }
    }
    return failed ? kError : found_any ? kDone : kNothing;
}

} // namespace ktb::cli
