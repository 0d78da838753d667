#pragma once
// The contents of the records a search comes to, looked up one by one by id. A record without contents has
// no row there, and neither, to a look-up, has a record whose contents sit on a damaged page where the ids do
// not rise; the ids on either side of the place looked at tell the two apart, so that a search says the file
// is damaged rather than pass over contents it cannot see.
#include "core/catalogue/catalogue.h"

#include <string_view>

namespace ktb {

class CheckedContents {
public:
    explicit CheckedContents(Catalogue& c);
    // The contents of record `id` as the stored UTF-8 bytes, valid until the next read; empty when it has
    // none. Throws the "damaged" error when the ids around the place of a missing one do not rise.
    std::string_view read(std::int64_t id);

private:
    void check_around(std::int64_t id);

    const QString& path_;
    Catalogue::ContentsReader reader_;
    sql::Statement after_, before_;
};

} // namespace ktb
