#include "support/fixtures.h"

#include "catalogue/catalogue_file.h"
#include "catalogue/query.h"

namespace ktb::test {

void make_catalogue(const QString& path, const std::vector<RecordSpec>& records) {
    create_catalogue(path);
    sql::Database db = open_catalogue(path);
    sql::Transaction tx(db);
    for (const RecordSpec& r : records) {
        auto st =
            db.prepare("INSERT INTO record (NUM, BAS, CAT, CAP, DSP, SEL) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
        bind_short_columns(st, Row{0, r.num, r.cap, r.dsp, r.sel, r.bas, r.cat});
        st.step();
        if (!r.dsc.isEmpty()) {
            auto c = db.prepare("INSERT INTO contents (id, DSC) VALUES (?1, ?2)");
            c.bind(1, db.lastInsertId());
            bind_text(c, 2, r.dsc);
            c.step();
        }
    }
    tx.commit();
}

std::vector<RecordSpec> numbered(const std::vector<std::int64_t>& nums, std::int64_t sel) {
    std::vector<RecordSpec> out;
    for (auto n : nums) {
        RecordSpec r;
        r.num = n;
        r.sel = sel;
        out.push_back(r);
    }
    return out;
}

std::vector<std::int64_t> stored_numbers(const QString& path) {
    sql::Database db = open_catalogue(path);
    auto st = db.prepare("SELECT NUM FROM record ORDER BY id");
    std::vector<std::int64_t> out;
    while (st.step())
        out.push_back(st.int64(0));
    return out;
}

std::int64_t count_rows(const QString& path, const char* table) {
    sql::Database db = open_catalogue(path);
    auto st = db.prepare((std::string("SELECT COUNT(*) FROM ") + table).c_str());
    return st.step() ? st.int64(0) : -1;
}

} // namespace ktb::test
