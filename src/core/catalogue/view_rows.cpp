#include "core/catalogue/view_rows.h"

#include <algorithm>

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

namespace {

// The text of a column into `out`. A text of ASCII alone, as most names are, is widened into the memory `out`
// holds already, which a walk over many rows then allocates only once; any other goes through the decoder.
void assign_text(const sql::Statement& st, int col, QString& out) {
    const std::string_view t = st.text(col);
    // An empty text keeps the decoder's answer, which tells an empty text from none.
    if (t.empty() || !std::all_of(t.begin(), t.end(), [](char c) { return (c & 0x80) == 0; })) {
        out = QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
        return;
    }
    out.resize(static_cast<qsizetype>(t.size()));
    char16_t* to = reinterpret_cast<char16_t*>(out.data());
    for (const char c : t)
        *to++ = static_cast<char16_t>(c);
}

} // namespace

void read_row(const sql::Statement& st, Row& r) {
    r.id = st.int64(0);
    assign_text(st, 2, r.bas);
    assign_text(st, 3, r.cat);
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
