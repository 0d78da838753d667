/*
 * Writes a verification's two lists to a text device line by line, through one lambda that gives
 * both the same shape.
 */
#include "core/verify/verify_lists.h"

#include "core/base/text_device.h"

namespace ktb {

void write_verify_lists(TextDevice& out, const QString& title, const VerifyLists& lists,
                        const VerifySections& sections) {
    out.write_line(title);
    out.write_line(std::string_view());
    out.write_line(std::string_view());
    auto section = [&](const QString& heading, const std::vector<std::string>& entries) {
        out.write_line(heading);
        out.write_line(std::string_view());
        for (const std::string& e : entries)
            out.write_line(std::string_view(e));
    };
    // The two empty lines belong to the first list, not the second, so a listing of the matches
    // alone ends with them.
    if (sections.match) {
        section(sections.match_heading, lists.match);
        out.write_line(std::string_view());
        out.write_line(std::string_view());
    }
    if (sections.fail) section(sections.fail_heading, lists.fail);
}

} // namespace ktb
