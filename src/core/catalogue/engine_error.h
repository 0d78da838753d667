#pragma once
// Any failure of the catalogue engine, with the file it concerns; its text is what the person reads in the
// error box.
#include "core/texts/localized_error.h"

namespace ktb {

class EngineError : public LocalizedError {
public:
    using LocalizedError::LocalizedError;
};

} // namespace ktb
