#pragma once
// Why a walk stopped before its end, and the error the person reads for it.
#include "core/texts/localized_error.h"

#include <string>

namespace ktb {

// A folder that could not be read has its path and the system's reason (an errno value); a disk image or an
// archive that could not be read has the file's path, the message and the library's own words.
struct WalkFailure {
    WalkFailure() = default;
    WalkFailure(std::string path_, int error_, Msg key_ = Msg::unreadable_folder, std::string reason_ = {})
        : path(std::move(path_)), error(error_), key(key_), reason(std::move(reason_)) {}

    std::string path;
    int error = 0;
    Msg key = Msg::unreadable_folder;
    std::string reason;
};

// The error for the failure, naming its folder or file.
[[noreturn]] void throw_walk_failure(const WalkFailure& failure);
// Its text as the person reads it in `lng`: for a part of a medium that was not read, the rest being read.
QString walk_failure_text(const WalkFailure& failure, Language lng);

} // namespace ktb
