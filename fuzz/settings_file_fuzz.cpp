// A crafted settings file, read as the programs read ktb.cfg at their start, and each catalogue it lists
// looked up again as Open looks it up.
#include "core/settings/cfg_file.h"

#include <QBuffer>
#include <QByteArray>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer file(&bytes);
    if (!file.open(QIODevice::ReadOnly)) std::abort();
    const ktb::Settings settings = ktb::read_cfg(file);
    for (const ktb::CfgEntry& e : settings.cfg_entries)
        if (!e.cfg_base.isEmpty() && ktb::find_cfg_entry(settings, e.cfg_base) == 0) std::abort();
    return 0;
}
