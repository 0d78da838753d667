#pragma once
// The ids of a table swept in storage order, which a walk trusts to rise: it pairs each record with its
// contents by following both tables side by side. A damaged table whose ids do not rise would pair records
// with the wrong contents, or with none, so the walk stops there as on any damaged page.
#include "core/catalogue/engine_error.h"

#include <QString>
#include <cstdint>

namespace ktb {

class RisingIds {
public:
    RisingIds(const QString& path, const char* table) : path_(path), table_(table) {}
    // Always true; throws when `id` does not rise above the last one.
    bool next(std::int64_t id) {
        if (any_ && id <= last_)
            throw EngineError(Msg::damaged, path_,
                              QStringLiteral("%1: %2 > %3").arg(QLatin1String(table_)).arg(last_).arg(id));
        last_ = id;
        any_ = true;
        return true;
    }

private:
    const QString& path_;
    const char* table_;
    std::int64_t last_ = 0;
    bool any_ = false;
};

} // namespace ktb
