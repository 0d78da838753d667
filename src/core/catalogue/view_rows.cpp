#include "core/catalogue/view_rows.h"

namespace ktb::rows {

const char* view_select(ViewKind kind) {
    switch (kind) {
    case ViewKind::FullOrdered:
        return "SELECT id, NUM, BAS, CAT, CAP, DSP, SEL FROM record ORDER BY NUM, id";
    case ViewKind::FullUnordered:
        return "SELECT id, NUM, BAS, CAT, CAP, DSP, SEL FROM record ORDER BY id";
    case ViewKind::Selection:
        return "SELECT id, NUM, BAS, CAT, CAP, DSP, SEL FROM record WHERE SEL = 1 ORDER BY NUM, id";
    case ViewKind::Single:
        return "SELECT id, NUM, BAS, CAT, CAP, DSP, SEL FROM record WHERE id = ?1";
    }
    return "";
}

QString text_at(const sql::Statement& st, int col) {
    const std::string_view t = st.text(col);
    return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
}

void read_row(const sql::Statement& st, Row& r) {
    r.id = st.int64(0);
    r.bas = text_at(st, 2);
    r.cat = text_at(st, 3);
    std::shared_ptr<std::array<QString, kFieldCount>> other;
    auto integer = [&](int col, int field) -> std::optional<std::int64_t> {
        if (const auto v = st.integer(col)) return v;
        if (st.isNull(col)) return std::nullopt;
        if (!other) other = std::make_shared<std::array<QString, kFieldCount>>();
        (*other)[static_cast<std::size_t>(field)] = text_at(st, col);
        return std::nullopt;
    };
    r.num = integer(1, NUM);
    r.cap = integer(4, CAP);
    r.dsp = integer(5, DSP);
    r.sel = integer(6, SEL);
    r.other = std::move(other);
}

} // namespace ktb::rows
