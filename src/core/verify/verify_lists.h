#pragma once
// The verification's answer as text, the same on paper and on the command line: the catalogue's name, then
// the found files and the files not found, each list under its heading.
#include "core/texts/caption.h"
#include "core/verify/directory_match.h"

#include <QString>

namespace ktb {

class TextDevice;

// The headings of the two lists, which the dialog also shows as the lists' hints.
inline constexpr Caption kMatchHint = {
    "lst_match", "The list of the files found in the database + number of the diskette where they are",
    "La liste des fichiers trouvés + le numéro de disquette associé", ""};
inline constexpr Caption kFailHint = {
    "lst_fail", "These files are NOT saved on the diskettes seated on the database",
    "Ces fichiers NE SONT PAS sur les disquettes gérées dans cette base de données", ""};

struct VerifySections {
    QString match_heading, fail_heading;
    bool match = true, fail = true; // which lists are written
};

// `title`, two empty lines, then for each list written its heading, an empty line and its entries; two
// empty lines stand between the lists.
void write_verify_lists(TextDevice& out, const QString& title, const VerifyLists& lists,
                        const VerifySections& sections);

} // namespace ktb
