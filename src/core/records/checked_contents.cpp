#include "core/records/checked_contents.h"

#include "core/catalogue/rising_ids.h"

namespace ktb {

CheckedContents::CheckedContents(Catalogue& c)
    : path_(c.path()), reader_(c),
      after_(c.db().prepare("SELECT id FROM contents WHERE id > ?1 ORDER BY id LIMIT 2")),
      before_(c.db().prepare("SELECT id FROM contents WHERE id < ?1 ORDER BY id DESC LIMIT 2")) {}

std::string_view CheckedContents::read(std::int64_t id) {
    const std::string_view text = reader_.read(id);
    if (text.empty()) check_around(id);
    return text;
}

// Throws the "damaged" error unless the two ids before `id` and the two after it rise through it.
void CheckedContents::check_around(std::int64_t id) {
    std::int64_t before[2];
    int n = 0;
    before_.reset();
    before_.bind(1, id);
    while (n < 2 && before_.step())
        before[n++] = before_.int64(0);
    RisingIds ids(path_, "contents");
    while (n > 0)
        ids.next(before[--n]);
    ids.next(id);
    after_.reset();
    after_.bind(1, id);
    while (after_.step())
        ids.next(after_.int64(0));
}

} // namespace ktb
